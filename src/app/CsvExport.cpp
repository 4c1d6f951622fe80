/*
 * Reads the remembered folder and byte-order-mark choice from the settings store, then shows Qt's
 * own save dialog with a checkbox for that choice added beneath it. Once the user accepts, it
 * records any changed choice through remember(), has CsvWriter render and write the table, and
 * shows a failed write in a message box. defaultFileName builds the suggested name from DumpFile's
 * naming.
 */
#include "CsvExport.h"

#include "CsvWriter.h"
#include "DumpFile.h"
#include "MessageBox.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QStringEncoder>

namespace {

const QString Hardware = QStringLiteral("Hardware");
const QString Caption = QStringLiteral("Экспорт в CSV");
const QString Filter = QStringLiteral("Таблица CSV (*.csv)");
const QString Suffix = QStringLiteral("csv");
const QString ByteOrderMark = QStringLiteral("С меткой порядка байтов (BOM): для Excel в Windows");
const QString DefaultName = QStringLiteral("data.csv");
const QLatin1StringView DumpExtension(DumpFile::Extension);
constexpr auto SettingsCodec = "windows-1251";

// Settings.ini is Windows-1251 and line based: a folder it cannot hold is not remembered.
bool storable(const QString& text)
{
    if (text.contains(u'\r') || text.contains(u'\n'))
        return false;
    // Only whether encoding failed matters: a folder containing a character with no Windows-1251
    // form is not stored, and the encoded bytes are discarded.
    QStringEncoder encoder(SettingsCodec);
    const QByteArray bytes = encoder.encode(text);
    Q_UNUSED(bytes);
    return !encoder.hasError();
}

} // namespace

CsvExport::CsvExport(QWidget* parent, SettingsStore& store, const QString& programDir)
    : m_parent(parent)
    , m_store(store)
    , m_programDir(programDir)
{
}

QString CsvExport::defaultFileName(const QString& deviceLabel) const
{
    // With no device label, the fixed name data.csv is offered.
    if (deviceLabel.isEmpty())
        return DefaultName;
    QString name = DumpFile::fileName(deviceLabel, QDateTime::currentDateTime());
    // Removes as many characters as the dump extension has, then appends ".csv", so the label and
    // timestamp part of the dump-style name stays.
    name.chop(DumpExtension.size());
    return name + QLatin1Char('.') + Suffix;
}

void CsvExport::run(const StatsTableModel& table, const QString& title1, const QString& title2,
                    const QString& deviceLabel)
{
    const QString folder = m_store.readText(Hardware, QLatin1String(FolderKey), m_programDir);
    const bool withBom = m_store.readBool(Hardware, QLatin1String(ByteOrderMarkKey), DefaultByteOrderMark);

    // A stored folder that no longer exists falls back to the program folder, as a missing setting
    // already does.
    QFileDialog dialog(m_parent, Caption, QDir(folder).exists() ? folder : m_programDir, Filter);
    dialog.setObjectName(QStringLiteral("CsvExportDialog"));
    // The checkbox is added through the dialog's grid layout, which only Qt's own dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Suffix);
    dialog.selectFile(defaultFileName(deviceLabel));
    auto* bomBox = new QCheckBox(ByteOrderMark, &dialog);
    bomBox->setObjectName(QStringLiteral("ChB_CsvBom"));
    bomBox->setAccessibleName(ByteOrderMark);
    bomBox->setAccessibleDescription(bomBox->objectName());
    bomBox->setChecked(withBom);
    // Qt's own file dialog lays itself out on a grid; the choice goes below it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(bomBox, grid->rowCount(), 0, 1, grid->columnCount());
    // A cancelled dialog, or one with no file chosen, neither stores anything nor writes anything.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    const QString path = dialog.selectedFiles().constFirst();
    // Compared against the values read at the start, so only changed choices are stored; this
    // happens before the file is written, so the choices are kept even when the write then fails.
    remember(folder, QFileInfo(path).absolutePath(), withBom, bomBox->isChecked());
    const QByteArray bytes = CsvWriter::render(table, title1, title2,
                                               bomBox->isChecked() ? CsvWriter::ByteOrderMark::With
                                                                   : CsvWriter::ByteOrderMark::Without);
    QString error;
    if (!CsvWriter::writeFile(path, bytes, &error))
        MessageBox::error(m_parent, error);
}

// Only what changed is written, and a refused write is reported once.
void CsvExport::remember(const QString& storedFolder, const QString& folder, bool storedBom, bool byteOrderMark)
{
    // A folder that cannot be stored is skipped silently and the byte-order-mark choice is still
    // saved; a failed folder write returns before the byte-order-mark key is tried.
    if (folder != storedFolder && storable(folder)
        && !m_store.writeText(Hardware, QLatin1String(FolderKey), folder))
        return;
    if (byteOrderMark != storedBom)
        m_store.writeBool(Hardware, QLatin1String(ByteOrderMarkKey), byteOrderMark);
}

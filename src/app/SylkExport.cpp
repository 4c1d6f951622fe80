#include "SylkExport.h"

#include "MessageBox.h"
#include "StatsTableModel.h"
#include "SylkWriter.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

const QString ExportNotOpened =
    QStringLiteral("Данные сохранены в файл\r%1\rОткрыть его не удалось: в системе нет программы для таких файлов. "
                   "Откройте его в программе электронных таблиц, например LibreOffice Calc.");

} // namespace

void SylkExport::run(QWidget* parent, const StatsTableModel& table, const QString& title1, const QString& title2,
                     const QString& programDir, const FileOpener& opener)
{
    const SylkInput input {title1, title2, table.columnCountTotal(), table.tableRowCount(),
                           [&table](int column, int row) { return table.cell(column, row); }};
    const QString path = programDir + QLatin1String(FileName);
    QString error;
    if (!SylkWriter::writeFile(path, SylkWriter::render(input, SylkWriter::localeCharset()), &error)) {
        MessageBox::error(parent, error);
        return;
    }
    // On a desktop without an application for the file (or without the tools
    // that tell its type) nothing opens: the user is told where the file is.
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        MessageBox::show(parent, ExportNotOpened.arg(path), MessageBox::Icon::Information);
}

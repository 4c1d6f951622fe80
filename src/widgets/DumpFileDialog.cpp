/*
 * Runs Qt's own, non-native open dialog, filtered to .zls files, and returns one file that must
 * already exist.
 */
#include "DumpFileDialog.h"

#include <QFileDialog>

namespace {
const QString DumpFilter = QStringLiteral("Статистика ЗУЛАН (*.zls)");
const QString DumpSuffix = QStringLiteral("zls");
} // namespace

QString DumpFileDialog::choose(QWidget* parent, const QString& initialFolder)
{
    QFileDialog dialog(parent, QString(), initialFolder, DumpFilter);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(DumpSuffix);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

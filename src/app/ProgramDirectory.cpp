#include "ProgramDirectory.h"

#include <QDir>

QString ProgramDirectory::of(const QString& executableDir)
{
    QString dir = QDir::cleanPath(QDir(executableDir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

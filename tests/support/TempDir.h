#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away program directory: the tests run the program's code as if the
// executable lived here, so Settings.ini, Data/ and data.slk land inside it.
class TempDir
{
public:
    TempDir();

    // The directory with a trailing '/', as the program's ProgramDir.
    QString programDir() const;
    QString filePath(const QString& name) const;

    // Writes raw bytes to a file below the directory, creating folders on the way.
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    bool exists(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

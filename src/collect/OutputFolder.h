#pragma once

#include <QString>
#include <QStringList>

// The --out folder of a run. What the run had to create for it (the folder and
// any missing parents) is removed again when the run ends, as far as the run
// left it empty: a failed or interrupted run leaves no empty folder behind.
class OutputFolder
{
public:
    explicit OutputFolder(const QString& path);
    ~OutputFolder();

    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    bool exists() const { return m_exists; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QStringList m_created; // deepest first
    bool m_exists = false;
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The program's one INI file (Settings.ini, Windows-1251). Nothing is cached:
// every read goes to the file, every write rewrites it at once.
class SettingsStore : public QObject
{
    Q_OBJECT
public:
    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);

    QString filePath() const;

    QString readText(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each returns false, after emitting writeFailed, when the value did not reach the disk.
    bool writeText(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Key names of a section in file order; empty for an absent section.
    QStringList keys(const QString& section) const;
    void deleteKey(const QString& section, const QString& key);
    void flush();

signals:
    // "Unable to write to <full path>"
    void writeFailed(const QString& message);

private:
    bool refuse();

    QString m_filePath;
};

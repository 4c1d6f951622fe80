#pragma once

#include <QString>

class QWidget;
class SettingsStore;
class StatsTableModel;

// "Экспорт в CSV...": asks where to save the table as CSV, with or without a
// byte order mark, and writes it. The folder and the choice are remembered in
// Settings.ini, section Hardware.
class CsvExport
{
public:
    static constexpr const char* FolderKey = "CsvFolder";
    static constexpr const char* ByteOrderMarkKey = "CsvBom";
    static constexpr bool DefaultByteOrderMark = true;

    CsvExport(QWidget* parent, SettingsStore& store, const QString& programDir);

    // deviceLabel names the default file ("№00012345-2008-04-22@14-05.csv").
    void run(const StatsTableModel& table, const QString& title1, const QString& title2,
             const QString& deviceLabel);

private:
    QString defaultFileName(const QString& deviceLabel) const;
    void remember(const QString& storedFolder, const QString& folder, bool storedBom, bool byteOrderMark);

    QWidget* m_parent;
    SettingsStore& m_store;
    QString m_programDir;
};

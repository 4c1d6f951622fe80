#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;
class StatsTableModel;

// "Экспорт статистики в MS Excel": the table as data.slk in the program's
// folder, opened at once with the application registered for it.
class SylkExport
{
public:
    static constexpr const char* FileName = "data.slk";

    // What asks the desktop to open the exported file; true when something took it.
    using FileOpener = std::function<bool(const QUrl&)>;

    // opener may be empty: the desktop's own is asked then.
    static void run(QWidget* parent, const StatsTableModel& table, const QString& title1, const QString& title2,
                    const QString& programDir, const FileOpener& opener);
};

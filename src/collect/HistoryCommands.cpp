/*
 * Runs the history commands that need no link: importing dump files into the history, and
 * exporting one controller's entries as a CSV file. Both find the history through location(),
 * report failures on stderr through report(), and return a CollectExitCode value. When a query
 * fails, they pass on the database's own error text.
 */
#include "HistoryCommands.h"

#include "CollectExitCode.h"
#include "ConsoleProgress.h"
#include "CsvWriter.h"
#include "HistoryDatabase.h"
#include "HistoryFeed.h"
#include "HistoryQuery.h"
#include "HistoryTable.h"
#include "StatsTableModel.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

void report(const QString& text)
{
    // Carriage returns in the text become line breaks and a final newline is added; stderr is
    // flushed at once.
    std::fputs((QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8().constData(),
               stderr);
    std::fflush(stderr);
}

} // namespace

HistoryLocation HistoryCommands::location(const CollectOptions& options, const QString& programDir)
{
    // An empty --history falls back to the setting beside the program; a given one resolves
    // against the working folder, with a slash appended as the base.
    if (options.history.isEmpty())
        return HistoryFeed::configured(programDir);
    return HistoryLocation::fromSetting(options.history, QDir::currentPath() + QLatin1Char('/'));
}

int HistoryCommands::importDumps(const CollectOptions& options, const QString& programDir, ConsoleProgress& progress)
{
    const HistoryFeed::ImportSummary summary = HistoryFeed(location(options, programDir))
        .importDumps(options.importPaths, [&](int position, int count, const QString& path) {
            // For the second of five paths this shows "Импорт 2 из 5: a.dump"; the callback
            // answers true for every file.
            progress.setStage(QStringLiteral("Импорт %1 из %2: %3").arg(position).arg(count).arg(QFileInfo(path).fileName()));
            return true;
        });
    progress.finish();
    report(HistoryFeed::summaryText(summary));
    // Any error in the summary yields HistoryError, even when other dumps were imported.
    return summary.errors.isEmpty() ? CollectExitCode::Success : CollectExitCode::HistoryError;
}

int HistoryCommands::historyCsv(const CollectOptions& options, const QString& programDir)
{
    HistoryDatabase database(location(options, programDir));
    HistoryQuery query(database);
    const std::optional<HistoryController> controller = query.controller(options.historyDevice);
    // An empty result means the lookup itself failed; a controller that is not found comes back
    // with id 0 instead.
    if (!controller) {
        report(database.errorText());
        return CollectExitCode::HistoryError;
    }
    if (controller->id == 0) {
        report(QStringLiteral("В истории %1 нет прибора №%2.")
                   .arg(database.location().describe(), options.historyDevice));
        return CollectExitCode::HistoryError;
    }
    const bool whole = options.interval.wholeArchive;
    // For the whole archive both days are passed as invalid dates, with the flag set.
    const auto entries = query.entries(controller->id, whole ? QDate() : options.interval.startDay,
                                       whole ? QDate() : options.interval.endDay, whole);
    if (!entries) {
        report(database.errorText());
        return CollectExitCode::HistoryError;
    }
    StatsTableModel table;
    HistoryTable::fill(table, *entries);
    const QByteArray bytes = CsvWriter::render(table, controller->title1, controller->title2,
                                               options.csvByteOrderMark ? CsvWriter::ByteOrderMark::With
                                                                        : CsvWriter::ByteOrderMark::Without);
    QString error;
    // Here outDir is the CSV file's own path, made absolute against the working folder.
    const QString path = QFileInfo(options.outDir).absoluteFilePath();
    if (!CsvWriter::writeFile(path, bytes, &error)) {
        report(error);
        return CollectExitCode::OutputError;
    }
    // On success the file's path, with native separators, is the one line written to stdout.
    std::printf("%s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return CollectExitCode::Success;
}

/*
 * Console entry point: the command line is parsed once, and its outcome picks one path, from help,
 * version and port listing, through history and site commands, to a due-site run or a single
 * collection. Each path's return value becomes the exit code.
 */
#include "CollectExitCode.h"
#include "CollectOptions.h"
#include "Collector.h"
#include "DueRun.h"
#include "ConsoleProgress.h"
#include "HistoryCommands.h"
#include "InterruptRequest.h"
#include "PortListing.h"
#include "SiteCommands.h"
#include "ProgramDirectory.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Converted to UTF-8 and flushed at once, so each piece reaches a pipe or console immediately.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

// zulan-collect: the statistics read without windows, for scripts and scheduled jobs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const CollectCommandLine command = CollectCommandLine::parse(QCoreApplication::arguments());
    // Help and version go to stdout and succeed; a parse error goes to stderr with a pointer to
    // the help and exits with Usage.
    if (command.outcome == CollectCommandLine::Outcome::Help) {
        print(stdout, CollectCommandLine::helpText());
        return CollectExitCode::Success;
    }
    if (command.outcome == CollectCommandLine::Outcome::Version) {
        print(stdout, CollectCommandLine::versionText());
        return CollectExitCode::Success;
    }
    if (command.outcome == CollectCommandLine::Outcome::Error) {
        print(stderr, command.error + QStringLiteral("\nСправка: zulan-collect --help\n"));
        return CollectExitCode::Usage;
    }

    // Settings.ini and ports/ are the windowed program's, found the same way.
    const QString programDir = ProgramDirectory::of(QCoreApplication::applicationDirPath());
    if (command.outcome == CollectCommandLine::Outcome::ListPorts) {
        print(stdout, PortListing::text(programDir));
        return CollectExitCode::Success;
    }
    // Progress goes to stderr, leaving stdout for the commands' own output.
    ConsoleProgress progress(stderr);
    if (command.outcome == CollectCommandLine::Outcome::Import)
        return HistoryCommands::importDumps(command.options, programDir, progress);
    if (command.outcome == CollectCommandLine::Outcome::HistoryCsv)
        return HistoryCommands::historyCsv(command.options, programDir);
    // The site commands take no progress reporter.
    switch (command.outcome) {
    case CollectCommandLine::Outcome::SiteAdd:
        return SiteCommands::add(command.options, programDir);
    case CollectCommandLine::Outcome::SiteRemove:
        return SiteCommands::remove(command.options, programDir);
    case CollectCommandLine::Outcome::SiteList:
        return SiteCommands::list(command.options, programDir);
    case CollectCommandLine::Outcome::SiteImport:
        return SiteCommands::import(command.options, programDir);
    default:
        break;
    }
    // Installed only after every other command has already returned, so only the due run and the
    // collection run with it in place.
    InterruptRequest::install();
    if (command.outcome == CollectCommandLine::Outcome::Due)
        return DueRun(command.options, programDir).run();
    // Any outcome not handled above ends in a plain collection.
    return Collector(command.options, programDir, progress).run();
}

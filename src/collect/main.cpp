#include "CollectExitCode.h"
#include "CollectOptions.h"
#include "Collector.h"
#include "ConsoleProgress.h"
#include "InterruptRequest.h"
#include "PortListing.h"
#include "ProgramDirectory.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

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
    InterruptRequest::install();
    ConsoleProgress progress(stderr);
    return Collector(command.options, programDir, progress).run();
}

/*
 * Starts the windowed program. Without a graphical session it prints a message to stderr and exits
 * with GraphicalSession::MissingExitCode before any QApplication exists. Otherwise it installs
 * Qt's translations, settles and creates the program directory, builds the windows, shows the main
 * one, and passes the command-line arguments on before entering the event loop.
 */
#include "AppWindows.h"
#include "GraphicalSession.h"
#include "ProgramDirectory.h"
#include "QtTranslations.h"
#include "TMainForm.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (!GraphicalSession::available()) {
        std::fputs(GraphicalSession::missingText().toLocal8Bit().constData(), stderr);
        return GraphicalSession::MissingExitCode;
    }
    QApplication app(argc, argv);
    QtTranslations::install(app);
    const QString programDir = ProgramDirectory::of(QCoreApplication::applicationDirPath());
    // A failure shows where a file cannot be written, with the path.
    ProgramDirectory::create(programDir);
    AppWindows windows(programDir);
    windows.MainForm->show();
    windows.openFromCommandLine(QCoreApplication::arguments());
    return app.exec();
}

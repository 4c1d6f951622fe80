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
    AppWindows windows(ProgramDirectory::of(QCoreApplication::applicationDirPath()));
    windows.MainForm->show();
    return app.exec();
}

#include "AppWindows.h"
#include "ProgramDirectory.h"
#include "QtTranslations.h"
#include "TMainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtTranslations::install(app);
    AppWindows windows(ProgramDirectory::of(QCoreApplication::applicationDirPath()));
    windows.MainForm->show();
    return app.exec();
}

#include "AppWindows.h"
#include "TMainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    AppWindows windows(programDir);
    windows.MainForm->show();
    return app.exec();
}

#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the windows have somewhere to appear. Without a display the toolkit
// would abort with an English line about reinstalling; the program says in
// Russian what is missing and ends with an exit code of its own instead.
class GraphicalSession
{
public:
    // The exit code of a start without a display.
    static constexpr int MissingExitCode = 2;

    // True when a platform is chosen explicitly (QT_QPA_PLATFORM) or an X or
    // Wayland display is named.
    static bool available(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // What the user is told on the terminal when none is.
    static QString missingText();
};

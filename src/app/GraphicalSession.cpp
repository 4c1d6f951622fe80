/*
 * Decides from three environment variables whether any display exists, and supplies the Russian
 * text printed when none does.
 */
#include "GraphicalSession.h"

#include <QStringList>

bool GraphicalSession::available(const QProcessEnvironment& environment)
{
    // Any one non-empty variable is enough; a variable that is set but empty counts as unset.
    const QStringList names{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("WAYLAND_DISPLAY"),
                            QStringLiteral("DISPLAY")};
    for (const QString& name : names) {
        if (!environment.value(name).isEmpty())
            return true;
    }
    return false;
}

QString GraphicalSession::missingText()
{
    // Ends with a newline so the shell prompt starts on a line of its own.
    return QStringLiteral("zulan-stat: нет графического сеанса (не заданы DISPLAY и WAYLAND_DISPLAY), окнам "
                          "программы негде появиться. Запустите её в графическом сеансе, а на машине без "
                          "экрана — через виртуальный дисплей: xvfb-run scripts/start (пакет xvfb). Для чтения "
                          "архива без окон служит zulan-collect.\n");
}

/*
 * Reports Shift from the test override when one is set, else from the live keyboard state.
 */
#include "ShiftKey.h"

#include <QGuiApplication>

std::optional<bool> ShiftKey::s_override;

bool ShiftKey::isDown()
{
    if (s_override)
        return *s_override;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void ShiftKey::setOverride(std::optional<bool> held)
{
    s_override = held;
}

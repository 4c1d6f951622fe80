/*
 * Lets Return or Enter click a focused push button: install puts one filter, owned by the window,
 * on each button found at that moment, and eventFilter clicks.
 */
#include "ReturnKey.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

void ReturnKey::install(QWidget* window)
{
    auto* filter = new ReturnKey(window);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

bool ReturnKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    // Keypad Enter carries KeypadModifier, so that bit is masked out; Shift+Return and the like
    // pass through unhandled.
    const bool plainReturn = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                          && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!button || !plainReturn || !button->isEnabled())
        return QObject::eventFilter(watched, event);
    button->click();
    return true;
}

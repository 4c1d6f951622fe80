#pragma once

#include <QObject>

class QWidget;

// Return or Enter on a focused button presses it, as Space does: the windows'
// buttons are no default buttons (Enter in an edit field must not fire one),
// and without this Enter on a focused button would do nothing at all.
class ReturnKey : public QObject
{
    Q_OBJECT
public:
    // For every button inside window, now and as long as the window lives.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

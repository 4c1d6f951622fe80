#pragma once

#include <QAccessible>
#include <QWidget>

// The name the accessibility bus gives a control: its accessible name, or for
// a label without one the text it shows now.
inline QString accessibleNameOf(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

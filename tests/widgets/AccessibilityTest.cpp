/*
 * Checks what Accessibility::describeControls leaves on the widgets of a window. The expected
 * results are names taken from a label's buddy link or from a button caption, object names used as
 * descriptions, and a name set beforehand kept. A second case checks that IntSpinBox offers a
 * value interface bounded by its range. Every widget is a child of the stack QWidget, so Qt
 * deletes it with the window.
 */
#include "Accessibility.h"
#include "IntSpinBox.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Accessibility, ControlsGetCaptionOrBuddyAsNameAndObjectNameAsDescription)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Сетевой адрес:"), &window);
    label->setObjectName(QStringLiteral("Label2"));
    auto* field = new IntSpinBox(&window);
    field->setObjectName(QStringLiteral("FSEI_BusAddr"));
    // The buddy link is where the spin box's name is expected to come from, colon included.
    label->setBuddy(field);
    auto* button = new QPushButton(QStringLiteral("&Прочитать"), &window);
    button->setObjectName(QStringLiteral("FB_Read"));
    auto* preset = new QPushButton(QStringLiteral("X"), &window);
    preset->setObjectName(QStringLiteral("FB_X"));
    preset->setAccessibleName(QStringLiteral("kept"));

    Accessibility::describeControls(&window);

    EXPECT_EQ(field->accessibleName(), QStringLiteral("Сетевой адрес:"));
    EXPECT_EQ(field->accessibleDescription(), QStringLiteral("FSEI_BusAddr"));
    // The mnemonic ampersand of the caption is expected to be gone from the name.
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Прочитать"));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("FB_Read"));
    EXPECT_EQ(label->accessibleDescription(), QStringLiteral("Label2"));
    // A name set before the call must survive it.
    EXPECT_EQ(preset->accessibleName(), QStringLiteral("kept"));
}

TEST(Accessibility, IntSpinBoxReportsAndTakesItsValueWithinItsBounds)
{
    QWidget window;
    auto* field = new IntSpinBox(&window);
    field->setObjectName(QStringLiteral("FSEI_BusAddr"));
    field->setRange(0, 127);
    field->setValue(42);
    Accessibility::describeControls(&window);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 42);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 127);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("42"));

    // 500 lies above the maximum of 127, so the spin box is expected to stop at its bound.
    value->setCurrentValue(500);
    EXPECT_EQ(field->value(), 127);
}

} // namespace

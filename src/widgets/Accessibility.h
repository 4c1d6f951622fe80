#pragma once

class QWidget;

// Screen readers and desktop automation see a control by its accessible name
// and cannot see its object name. Every window calls describeControls() once
// its controls exist: each named control then gets, where it has none yet,
// its caption (or the text of the label whose buddy it is) as accessible name
// and its object name as accessible description. A label keeps no copy of its
// text as its name: the accessibility bus reads the text it shows now.
namespace Accessibility {

void describeControls(QWidget* window);

// Makes IntSpinBox report its value, minimum and maximum; each IntSpinBox
// installs it before its first accessible interface can be made.
void installFactories();

} // namespace Accessibility

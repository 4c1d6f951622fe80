/*
 * Keeps the value only as the line edit's text. value() parses the text on every call, setValue()
 * writes clamped text, and the validator lets through any sign and up to ten digits. A typed
 * number outside the range therefore stays until editingFinished calls bringIntoRange().
 */
#include "IntSpinBox.h"

#include "Accessibility.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Ten digits cover every 32-bit value; anything longer cannot be a value here.
const QRegularExpression IntegerText(QStringLiteral("^-?\\d{0,10}$"));

bool parseInteger(const QString& text, qint64* value)
{
    bool ok = false;
    // Parsing as 64-bit lets ten digits above INT_MAX parse. Empty text or a lone "-" fails, so
    // value() returns the minimum.
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    if (ok)
        *value = parsed;
    return ok;
}

} // namespace

IntSpinBox::IntSpinBox(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    // Before the first accessible interface of a spin box is made and cached.
    Accessibility::installFactories();
    lineEdit()->setText(QString::number(m_minimum));
    // Fires on every text change, including partial typing and setText from setValue().
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit valueChanged(value()); });
    connect(this, &QAbstractSpinBox::editingFinished, this, &IntSpinBox::bringIntoRange);
}

void IntSpinBox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it. The current value is then clamped into the new
    // range.
    m_maximum = std::max(minimum, maximum);
    setValue(value());
}

int IntSpinBox::value() const
{
    qint64 parsed = 0;
    if (!parseInteger(lineEdit()->text(), &parsed))
        return m_minimum;
    // For example, "9999999999" reads as INT_MAX, and clamped() then brings it into the range.
    return int(std::clamp<qint64>(parsed, INT_MIN, INT_MAX));
}

void IntSpinBox::setValue(int value)
{
    const QString text = QString::number(clamped(value));
    // Writing the same text again would not change it, so no valueChanged is emitted then.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void IntSpinBox::stepBy(int steps)
{
    // 64-bit arithmetic keeps INT_MAX plus a step from overflowing before the clamp.
    setValue(clamped(qint64(value()) + qint64(steps) * m_step));
    selectAll();
}

QValidator::State IntSpinBox::validate(QString& input, int&) const
{
    // Invalid rejects the keystroke outright. A partial text such as "-" is Acceptable and reads
    // as the minimum.
    return IntegerText.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

void IntSpinBox::fixup(QString& input) const
{
    input = QString::number(clamped(value()));
}

QAbstractSpinBox::StepEnabled IntSpinBox::stepEnabled() const
{
    const int current = value();
    StepEnabled enabled = StepNone;
    if (current < m_maximum)
        enabled |= StepUpEnabled;
    if (current > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

int IntSpinBox::clamped(qint64 value) const
{
    return int(std::clamp<qint64>(value, m_minimum, m_maximum));
}

void IntSpinBox::bringIntoRange()
{
    setValue(value());
}

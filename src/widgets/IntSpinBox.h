#pragma once

#include <QAbstractSpinBox>

// Integer field with minimum, maximum and step. A value set from code is
// brought into range at once; a typed value may stand outside the range until
// the field loses focus (callers see it meanwhile); text that is not a number
// reads as the minimum.
class IntSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit IntSpinBox(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setSingleStep(int step) { m_step = step; }
    int singleStep() const { return m_step; }

    int value() const;
    void setValue(int value);

    void stepBy(int steps) override;

    // What leaving the field does: a typed value outside the range is clamped.
    void bringIntoRange();

signals:
    // On every change of the text, typed or set, with value().
    void valueChanged(int value);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    StepEnabled stepEnabled() const override;

private:
    int clamped(qint64 value) const;

    int m_minimum = 0;
    int m_maximum = 99;
    int m_step = 1;
};

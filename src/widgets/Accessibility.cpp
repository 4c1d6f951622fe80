/*
 * Gives widgets accessible names and descriptions, and gives IntSpinBox an accessible value
 * interface through a factory installed once. describeControls() first maps each label's buddy to
 * that label's text. It then walks the window and its children, setting a description from the
 * object name and a name from the buddy label or from the widget's own caption. Fields that are
 * already set are left as they are.
 */
#include "Accessibility.h"

#include "IntSpinBox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>

namespace {

// Reads and sets an IntSpinBox through the value interface, so that assistive
// technology sees the number and its bounds rather than 0/0/0.
class IntSpinBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit IntSpinBoxAccessible(IntSpinBox* box)
        : QAccessibleWidget(box, QAccessible::SpinBox)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Screen readers ask for this interface to read and set the number and its bounds.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(spinBox()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return spinBox()->value(); }
    void setCurrentValue(const QVariant& value) override { spinBox()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return spinBox()->maximum(); }
    QVariant minimumValue() const override { return spinBox()->minimum(); }
    QVariant minimumStepSize() const override { return spinBox()->singleStep(); }

private:
    IntSpinBox* spinBox() const { return static_cast<IntSpinBox*>(widget()); }
};

QAccessibleInterface* intSpinBoxFactory(const QString& className, QObject* object)
{
    // Any other class gets nullptr, so Qt uses its default interface for it.
    if (className == QLatin1String(IntSpinBox::staticMetaObject.className()) && object->isWidgetType())
        return new IntSpinBoxAccessible(static_cast<IntSpinBox*>(object));
    return nullptr;
}

QString captionOf(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text().remove(QLatin1Char('&'));
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return {};
}

} // namespace

namespace Accessibility {

void installFactories()
{
    // A function-local static is initialised only once, so the factory is installed a single time
    // however many spin boxes and windows call this.
    static const bool installed = [] {
        QAccessible::installFactory(intSpinBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void describeControls(QWidget* window)
{
    installFactories();
    QHash<QWidget*, QString> labelled;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy())
            labelled.insert(label->buddy(), label->text().remove(QLatin1Char('&')));
    }
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    // The window itself is described along with its children.
    controls.prepend(window);
    for (QWidget* control : controls) {
        // Widgets without an object name and Qt's internal widgets, named "qt_...", are skipped.
        if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (control->accessibleDescription().isEmpty())
            control->setAccessibleDescription(control->objectName());
        // A label left without a fixed name is named by its text, whatever it
        // says now ("Событий: 1234", a status text); a fixed copy would go stale.
        if (qobject_cast<QLabel*>(control))
            continue;
        if (control->accessibleName().isEmpty()) {
            // The text of a buddy label takes precedence over the control's own caption.
            const QString name = labelled.contains(control) ? labelled.value(control) : captionOf(control);
            if (!name.isEmpty())
                control->setAccessibleName(name);
        }
    }
}

} // namespace Accessibility

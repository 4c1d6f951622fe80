/*
 * Builds the modal timeouts dialog: a grid of four spin boxes holding the retry count and the byte
 * timeout, each for a direct cable and for a modem line, with ranges and step taken from
 * LinkTimeouts. EditTimeouts runs the whole cycle. It clears Applied, loads the four values from
 * the SettingsStore (falling back to the LinkTimeouts defaults), centres the dialog over its
 * parent, runs it modally, and writes the values back only if "Применить" set Applied. "Отменить"
 * and the window's close button both leave Applied false, so nothing is written.
 */
#include "TTimeoutsForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "IntSpinBox.h"
#include "LinkTimeouts.h"
#include "SettingsStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

IntSpinBox* makeField(QWidget* parent, const char* name, int minimum, int maximum, int step)
{
    auto* field = new IntSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(minimum, maximum);
    field->setSingleStep(step);
    // A fixed width keeps all four fields the same size in the grid, whatever number each one
    // holds.
    field->setFixedWidth(90);
    return field;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// CustomizeWindowHint together with only the title and close hints leaves just a title bar and a
// close button. The fixed-size hint matches the layout's SetFixedSize further down.
TTimeoutsForm::TTimeoutsForm(SettingsStore& store, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_store(store)
{
    using namespace LinkTimeouts;
    setObjectName(QStringLiteral("TimeoutsForm"));
    setWindowTitle(QStringLiteral("Настройка таймаутов"));
    setFont(AppFont::verdana());
    setModal(true);

    Label3 = makeLabel(this, "Label3", QStringLiteral("Прямое соединение"), Qt::AlignHCenter);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Модемное соединение"), Qt::AlignHCenter);
    Label3->setWordWrap(true);
    Label4->setWordWrap(true);
    Label1 = makeLabel(this, "Label1", QStringLiteral("Число повторов"), Qt::AlignRight);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Таймаут на приём байта, ms"), Qt::AlignRight);

    FSEI_DirectRepeat = makeField(this, "FSEI_DirectRepeat", MinRepeat, MaxRepeat, 1);
    FSEI_DirectTimeout = makeField(this, "FSEI_DirectTimeout", MinTimeout, MaxTimeout, TimeoutStep);
    FSEI_ModemRepeat = makeField(this, "FSEI_ModemRepeat", MinRepeat, MaxRepeat, 1);
    FSEI_ModemTimeout = makeField(this, "FSEI_ModemTimeout", MinTimeout, MaxTimeout, TimeoutStep);

    FB_Apply = new QPushButton(QStringLiteral("Применить"), this);
    FB_Apply->setObjectName(QStringLiteral("FB_Apply"));
    FB_Cancel = new QPushButton(QStringLiteral("Отменить"), this);
    FB_Cancel->setObjectName(QStringLiteral("FB_Cancel"));
    // With auto-default off and no default button set, Enter pressed in a spin box does not
    // trigger "Применить" or "Отменить".
    FB_Apply->setAutoDefault(false);
    FB_Cancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(Label3, 0, 1);
    grid->addWidget(Label4, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(FSEI_DirectRepeat, 1, 1, Qt::AlignHCenter);
    grid->addWidget(FSEI_ModemRepeat, 1, 2, Qt::AlignHCenter);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(FSEI_DirectTimeout, 2, 1, Qt::AlignHCenter);
    grid->addWidget(FSEI_ModemTimeout, 2, 2, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FB_Apply);
    buttons->addStretch();
    buttons->addWidget(FB_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab moves down the direct column, then down the modem column, then to the two buttons.
    setTabOrder(FSEI_DirectRepeat, FSEI_DirectTimeout);
    setTabOrder(FSEI_DirectTimeout, FSEI_ModemRepeat);
    setTabOrder(FSEI_ModemRepeat, FSEI_ModemTimeout);
    setTabOrder(FSEI_ModemTimeout, FB_Apply);
    setTabOrder(FB_Apply, FB_Cancel);

    // Each field is named by its row and its column heading together.
    const auto nameField = [](IntSpinBox* field, const QLabel* row, const QLabel* column) {
        // For example, the direct retry field is named "Число повторов, Прямое соединение".
        field->setAccessibleName(row->text() + QStringLiteral(", ") + column->text());
    };
    nameField(FSEI_DirectRepeat, Label1, Label3);
    nameField(FSEI_DirectTimeout, Label2, Label3);
    nameField(FSEI_ModemRepeat, Label1, Label4);
    nameField(FSEI_ModemTimeout, Label2, Label4);
    Accessibility::describeControls(this);

    connect(FB_Apply, &QPushButton::clicked, this, &TTimeoutsForm::FB_ApplyClick);
    connect(FB_Cancel, &QPushButton::clicked, this, &TTimeoutsForm::FB_CancelClick);
}

void TTimeoutsForm::EditTimeouts()
{
    // The same dialog object is reused for each edit. Without this reset, an earlier "Применить"
    // would make a later cancelled edit store its fields.
    Applied = false;
    loadFields();
    // adjustSize runs first so that rect() has the final size. The move then puts the dialog's
    // centre on the centre of the parent's geometry.
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    // exec's return value is not used; whether to store depends only on Applied.
    exec();
    if (Applied)
        storeFields();
}

void TTimeoutsForm::FB_ApplyClick()
{
    Applied = true;
    // Closing a modal dialog ends its exec, so EditTimeouts continues and finds Applied set.
    close();
}

void TTimeoutsForm::FB_CancelClick()
{
    close();
}

void TTimeoutsForm::loadFields()
{
    using namespace LinkTimeouts;
    FSEI_DirectRepeat->setValue(m_store.readInteger(Section, DirectRepeat, DefaultDirectRepeat));
    FSEI_DirectTimeout->setValue(m_store.readInteger(Section, DirectTimeout, DefaultDirectTimeout));
    FSEI_ModemRepeat->setValue(m_store.readInteger(Section, ModemRepeat, DefaultModemRepeat));
    FSEI_ModemTimeout->setValue(m_store.readInteger(Section, ModemTimeout, DefaultModemTimeout));
}

void TTimeoutsForm::storeFields()
{
    using namespace LinkTimeouts;
    // All four fields are brought into range before any value is read, so each write sees a value
    // within its field's range.
    for (IntSpinBox* field : {FSEI_DirectRepeat, FSEI_DirectTimeout, FSEI_ModemRepeat, FSEI_ModemTimeout})
        field->bringIntoRange();
    // A refused write has been reported by the store; the rest are not attempted.
    m_store.writeInteger(Section, DirectRepeat, FSEI_DirectRepeat->value())
        && m_store.writeInteger(Section, DirectTimeout, FSEI_DirectTimeout->value())
        && m_store.writeInteger(Section, ModemRepeat, FSEI_ModemRepeat->value())
        && m_store.writeInteger(Section, ModemTimeout, FSEI_ModemTimeout->value());
}

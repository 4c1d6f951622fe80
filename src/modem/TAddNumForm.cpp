/*
 * A modal dialog that collects a phone number and description and keeps the user in it until
 * PhoneBook::refusal() accepts them. Execute() clears Added, shows the dialog, whose showing
 * empties both fields, and returns Added, which only FB_AddClick sets. The caller then reads the
 * fields itself, since nothing is stored here.
 */
#include "TAddNumForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "MessageBox.h"
#include "PhoneBook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int FieldWidth = 170;
const QString RefusalCaption = QStringLiteral("Внимание");

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TAddNumForm::TAddNumForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("AddNumForm"));
    setWindowTitle(QStringLiteral("Добавить номер"));
    setFont(AppFont::verdana());
    setModal(true);

    Label1 = named(new QLabel(QStringLiteral("Номер телефона:"), this), "Label1");
    E_Num = named(new QLineEdit(this), "E_Num");
    Label2 = named(new QLabel(QStringLiteral("Краткое описание:"), this), "Label2");
    E_Description = named(new QLineEdit(this), "E_Description");
    E_Num->setFixedWidth(FieldWidth);
    E_Description->setFixedWidth(FieldWidth);
    Label1->setBuddy(E_Num);
    Label2->setBuddy(E_Description);

    FB_Add = named(new QPushButton(QStringLiteral("Добавить"), this), "FB_Add");
    FlatButton1 = named(new QPushButton(QStringLiteral("Отмена"), this), "FlatButton1");
    // Without auto-default neither button becomes the dialog's default when focused, so Enter in a
    // field does not press one through QDialog's default-button handling.
    FB_Add->setAutoDefault(false);
    FlatButton1->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(E_Num, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(E_Description, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FB_Add);
    buttons->addStretch();
    buttons->addWidget(FlatButton1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(E_Num, E_Description);
    setTabOrder(E_Description, FB_Add);
    setTabOrder(FB_Add, FlatButton1);

    connect(FB_Add, &QPushButton::clicked, this, &TAddNumForm::FB_AddClick);
    connect(FlatButton1, &QPushButton::clicked, this, &TAddNumForm::FlatButton1Click);

    Accessibility::describeControls(this);
}

bool TAddNumForm::Execute()
{
    // Reset first, so a close by Cancel, the title bar or Escape returns false.
    Added = false;
    if (parentWidget()) {
        // Sized before it is first shown, so rect() is the real size and the dialog centers on the
        // main window.
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    exec();
    return Added;
}

void TAddNumForm::showEvent(QShowEvent* event)
{
    // Only shows the program makes, not ones the window system reports, empty the fields.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TAddNumForm::FormShow()
{
    E_Num->clear();
    E_Description->clear();
    E_Num->setFocus();
}

// A number the book could not give back exactly as typed is refused here,
// while the user can still correct it.
void TAddNumForm::FB_AddClick()
{
    const QString refusal = PhoneBook::refusal(E_Num->text(), E_Description->text());
    if (!refusal.isEmpty()) {
        MessageBox::show(this, refusal, MessageBox::Icon::Warning, RefusalCaption);
        // Rechecked with an empty description, which passes both description checks: a nonempty
        // answer means the number is at fault. For example, "1=2" focuses E_Num, while a good
        // number with a description holding characters Windows-1251 lacks focuses E_Description.
        const bool numberAtFault = !PhoneBook::refusal(E_Num->text(), QString()).isEmpty();
        (numberAtFault ? E_Num : E_Description)->setFocus();
        return;
    }
    Added = true;
    // close() ends exec(); Execute() returns Added, not the dialog's result code.
    close();
}

void TAddNumForm::FlatButton1Click()
{
    close();
}

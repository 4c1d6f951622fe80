/*
 * Runs the modem window: a phone list fed by PhoneBook, the dial settings, and Dial and Hang-up
 * buttons that hand the work to ModemDial. The form is the ModemDialHost of that ModemDial, so the
 * dial reads the selected entry, dialing method and init string straight from the controls, and
 * drives the buttons, the port-list signal and the message boxes back through this form. The
 * host's pause() runs a nested event loop, so the user can act during a dial; done() holds a close
 * back until dial() returns, and FB_DialClick then finishes it. A timer asks the dial to check the
 * line every LineWatchIntervalMs.
 */
#include "TModemForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "MessageBox.h"
#include "ModemDial.h"
#include "ModemKeys.h"
#include "ReturnKey.h"
#include "SettingsStore.h"
#include "TAddNumForm.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int SmallButtonSize = 21;
constexpr int PhoneListWidth = 260;
constexpr int PhoneListMinimumCharacters = 24;
const QString DeleteQuestion = QStringLiteral("Удалить номер: ");
const QString DeleteQuestionEnd = QStringLiteral("?     ");
const QString DeleteCaption = QStringLiteral("Внимание");

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = named(new QPushButton(caption, parent), name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* makeSmallBoldButton(QWidget* parent, const char* name, const QString& caption)
{
    QPushButton* button = makeButton(parent, name, caption);
    button->setFixedSize(SmallButtonSize, SmallButtonSize);
    button->setFont(AppFont::verdana(AppFont::NormalPixelSize, true));
    return button;
}

} // namespace

TModemForm::TModemForm(LinkSetup& setup, SettingsStore& store, TAddNumForm& addNumForm, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_store(store)
    , m_addNumForm(addNumForm)
    , m_phoneBook(store)
    , m_dial(std::make_unique<ModemDial>(setup, static_cast<ModemDialHost&>(*this)))
{
    setObjectName(QStringLiteral("ModemForm"));
    setWindowTitle(QStringLiteral("Модем"));
    setFont(AppFont::verdana());
    setModal(true);

    createControls();
    layOut();
    FormCreate();
    Accessibility::describeControls(this);
}

TModemForm::~TModemForm() = default;

void TModemForm::createControls()
{
    Label1 = named(new QLabel(QStringLiteral("Номер телефона (Описание):"), this), "Label1");
    FB_AddNum = makeSmallBoldButton(this, "FB_AddNum", QStringLiteral("+"));
    FB_DelNum = makeSmallBoldButton(this, "FB_DelNum", QStringLiteral("-"));
    FCB_PhoneNums = named(new QComboBox(this), "FCB_PhoneNums");
    FCB_PhoneNums->setEditable(false);
    FCB_PhoneNums->setFixedWidth(PhoneListWidth);
    // Long entries must not widen a fixed-size window.
    FCB_PhoneNums->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width then rests on 24 characters, not on the longest entry.
    FCB_PhoneNums->setMinimumContentsLength(PhoneListMinimumCharacters);
    Label1->setBuddy(FCB_PhoneNums);

    FlatGroupBox1 = named(new QGroupBox(QStringLiteral("Тип набора"), this), "FlatGroupBox1");
    FRB_Pulse = named(new QRadioButton(QStringLiteral("Импульсный"), FlatGroupBox1), "FRB_Pulse");
    FRB_Tone = named(new QRadioButton(QStringLiteral("Тоновый"), FlatGroupBox1), "FRB_Tone");

    Label2 = named(new QLabel(QStringLiteral("Строка инициализации:"), this), "Label2");
    FE_InitString = named(new QLineEdit(this), "FE_InitString");
    Label2->setBuddy(FE_InitString);

    FB_Dial = makeButton(this, "FB_Dial", QStringLiteral("Звонить"));
    FB_HangUp = makeButton(this, "FB_HangUp", QStringLiteral("Положить трубку"));
    FB_SaveSettings = makeButton(this, "FB_SaveSettings", QStringLiteral("Сохранить настройки"));
    FB_Close = makeButton(this, "FB_Close", QStringLiteral("Закрыть"));
    // No line stands at start-up, and lineInUse() reads this button.
    FB_HangUp->setEnabled(false);

    connect(FB_AddNum, &QPushButton::clicked, this, &TModemForm::FB_AddNumClick);
    connect(FB_DelNum, &QPushButton::clicked, this, &TModemForm::FB_DelNumClick);
    // activated fires only on the user's pick, not on setCurrentIndex(), so refilling the list
    // never overwrites the remembered position.
    connect(FCB_PhoneNums, &QComboBox::activated, this, &TModemForm::FCB_PhoneNumsChange);
    connect(FB_Dial, &QPushButton::clicked, this, &TModemForm::FB_DialClick);
    connect(FB_HangUp, &QPushButton::clicked, this, &TModemForm::FB_HangUpClick);
    connect(FB_SaveSettings, &QPushButton::clicked, this, &TModemForm::FB_SaveSettingsClick);
    connect(FB_Close, &QPushButton::clicked, this, &TModemForm::FB_CloseClick);
}

void TModemForm::layOut()
{
    auto* phoneRow = new QHBoxLayout;
    // The label's stretch pushes "+" and "-" to the right edge.
    phoneRow->addWidget(Label1, 1);
    phoneRow->addWidget(FB_AddNum);
    phoneRow->addWidget(FB_DelNum);

    auto* methods = new QHBoxLayout(FlatGroupBox1);
    methods->addWidget(FRB_Pulse);
    methods->addWidget(FRB_Tone);

    auto* dialRow = new QHBoxLayout;
    dialRow->addWidget(FB_Dial, 1);
    dialRow->addWidget(FB_HangUp, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(phoneRow);
    layout->addWidget(FCB_PhoneNums);
    layout->addWidget(FlatGroupBox1);
    layout->addWidget(Label2);
    layout->addWidget(FE_InitString);
    layout->addLayout(dialRow);
    layout->addWidget(FB_SaveSettings);
    layout->addWidget(FB_Close);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(FB_Dial, FB_HangUp);
    setTabOrder(FB_HangUp, FB_SaveSettings);
    setTabOrder(FB_SaveSettings, FRB_Pulse);
    setTabOrder(FRB_Pulse, FRB_Tone);
    setTabOrder(FRB_Tone, FE_InitString);
    setTabOrder(FE_InitString, FB_Close);
    setTabOrder(FB_Close, FCB_PhoneNums);
    setTabOrder(FCB_PhoneNums, FB_AddNum);
    setTabOrder(FB_AddNum, FB_DelNum);
}

void TModemForm::FormCreate()
{
    HangUpRequested = false;
    ReturnKey::install(this);
    // A connection can drop at any time; it is noticed between the user's actions.
    m_lineWatch = new QTimer(this);
    // The timer runs for the form's whole life, also while it is hidden.
    m_lineWatch->setInterval(LineWatchIntervalMs);
    connect(m_lineWatch, &QTimer::timeout, this, &TModemForm::watchLine);
    m_lineWatch->start();
}

void TModemForm::ShowModal()
{
    if (parentWidget()) {
        adjustSize();
        // Centered on the main window after adjustSize(), so rect() has the laid-out size.
        move(parentWidget()->geometry().center() - rect().center());
    }
    exec();
}

bool TModemForm::lineInUse() const
{
    // The dial enables the button through setHangUpEnabled(), so the button doubles as the
    // program's line state.
    return FB_HangUp->isEnabled();
}

void TModemForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TModemForm::FormShow()
{
    // Reread from the file on each showing, so edits not saved with FB_SaveSettings are dropped
    // when the window reopens.
    FE_InitString->setText(m_store.readText(ModemKeys::Section, ModemKeys::InitString, QString()));
    const bool pulse = m_store.readBool(ModemKeys::Section, ModemKeys::PulseDial, ModemKeys::DefaultPulseDial);
    (pulse ? FRB_Pulse : FRB_Tone)->setChecked(true);
    FillPhoneList();
    // The first in the tab order, so that Enter dials at once.
    FB_Dial->setFocus();
}

void TModemForm::FillPhoneList()
{
    FCB_PhoneNums->clear();
    for (const PhoneBook::Entry& entry : m_phoneBook.entries())
        FCB_PhoneNums->addItem(PhoneBook::displayText(entry));
    FCB_PhoneNums->setCurrentIndex(m_phoneBook.selectionFor(FCB_PhoneNums->count()));
}

void TModemForm::FB_AddNumClick()
{
    // False when the user cancelled or closed the dialog.
    if (!m_addNumForm.Execute())
        return;
    // The dialog's fields keep their text after it closes and until its next showing.
    const QString description = m_addNumForm.E_Description->text();
    const QString number = m_addNumForm.E_Num->text();
    // A refused write has been reported by the store; the list stays as it is.
    if (m_phoneBook.add(number, description))
        FillPhoneList();
}

void TModemForm::FB_DelNumClick()
{
    // Also -1 when the list is empty or selectionFor() gave NoSelection.
    if (FCB_PhoneNums->currentIndex() < 0)
        return;
    const QString entry = FCB_PhoneNums->currentText();
    if (!MessageBox::ask(this, DeleteQuestion + entry + DeleteQuestionEnd, DeleteCaption))
        return;
    // The shown text is "number (description)"; numberOf() cuts it back to the key.
    m_phoneBook.remove(PhoneBook::numberOf(entry));
    FillPhoneList();
}

void TModemForm::FCB_PhoneNumsChange()
{
    // An index, so it refers to whatever entry later holds that place.
    m_phoneBook.rememberChoice(FCB_PhoneNums->currentIndex());
}

void TModemForm::FB_DialClick()
{
    // If dial() waits through pause() or processEvents(), the user's events run meanwhile, and a
    // close then only sets m_closePending in done().
    m_dial->dial();
    if (m_closePending) {
        m_closePending = false;
        // Called straight on the base once dial() has returned, with Rejected as a plain close
        // gives.
        QDialog::done(QDialog::Rejected);
    }
}

void TModemForm::FB_HangUpClick()
{
    m_dial->hangUp();
}

void TModemForm::FB_SaveSettingsClick()
{
    // A refused write has been reported by the store; the next key is not tried.
    m_store.writeText(ModemKeys::Section, ModemKeys::InitString, FE_InitString->text())
        && m_store.writeBool(ModemKeys::Section, ModemKeys::PulseDial, FRB_Pulse->isChecked());
}

void TModemForm::FB_CloseClick()
{
    close();
}

void TModemForm::done(int result)
{
    // Close button, title bar, Escape and closeWindow() all end here through close() or reject();
    // while dialing the window stays open.
    if (m_dial->isDialing()) {
        m_closePending = true;
        return;
    }
    QDialog::done(result);
}

// Not while a message box is up: an exchange that failed on the dropped line
// is telling its own result, and the loss is told after it.
void TModemForm::watchLine()
{
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return;
    m_dial->checkLine();
}

std::optional<QString> TModemForm::selectedPhoneEntry() const
{
    if (FCB_PhoneNums->currentIndex() < 0)
        return std::nullopt;
    // The whole display text, with its description, not the bare number.
    return FCB_PhoneNums->currentText();
}

bool TModemForm::pulseDialing() const
{
    // The checked button, not the stored setting, so an unsaved choice is dialed.
    return FRB_Pulse->isChecked();
}

QString TModemForm::initString() const
{
    return FE_InitString->text();
}

bool TModemForm::hangUpRequested() const
{
    return HangUpRequested;
}

void TModemForm::setHangUpRequested(bool requested)
{
    HangUpRequested = requested;
}

bool TModemForm::hangUpEnabled() const
{
    return FB_HangUp->isEnabled();
}

void TModemForm::setHangUpEnabled(bool enabled)
{
    FB_HangUp->setEnabled(enabled);
}

void TModemForm::setDialEnabled(bool enabled)
{
    FB_Dial->setEnabled(enabled);
}

void TModemForm::setComPortEnabled(bool enabled)
{
    // Passed on as a signal, so the main window decides what to enable.
    emit comPortSelectable(enabled);
}

// The window repaints and its buttons work while the modem is given time.
void TModemForm::pause(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    // The timer's context is the loop, so the quit is dropped if the loop is gone and cannot end a
    // later loop.
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    // Returns after the duration; user events, including a close that sets m_closePending, run
    // meanwhile.
    loop.exec();
}

void TModemForm::processEvents()
{
    QCoreApplication::processEvents();
}

void TModemForm::showMessage(const QString& text, const QString& caption, MessageKind kind)
{
    // Any kind other than Error gets the information icon.
    MessageBox::show(this, text, kind == MessageKind::Error ? MessageBox::Icon::Error : MessageBox::Icon::Information,
                     caption);
}

void TModemForm::closeWindow()
{
    // Goes through done(), so while a dial runs the close is deferred like the user's.
    close();
}

/*
 * Drives the modem window and its add-number dialog the way a user would, and checks what they
 * show, what they write to Settings.ini and what they send to a virtual modem. Each test builds
 * fresh windows through the fixture's openWindows, so state carries over only through the file on
 * disk. Dialogs run modally, so their handler is registered with ModalDriver::whenModal before the
 * click that opens them, and runs inside that click. The phone book behaviour is a table of
 * BookCase rows fed to one parameterized test, each row a list of Steps followed by the expected
 * list, selection, file keys and questions.
 */
#include "AccessibleName.h"
#include "ModemWindowsFixture.h"
#include "SettingsStore.h"
#include "TAddNumForm.h"
#include "TReadForm.h"
#include "TTimeoutsForm.h"
#include "Tmcf.h"
#include "WaitFor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The connect message starts with this text, and the modem's own answer follows it, as the dial
// test checks with "CONNECT 9600".
const QString Connected = "Соединение установлено.     \r";

// Texts in list order; an empty combo box gives an empty list.
QStringList items(const QComboBox* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->itemText(i);
    return result;
}

// Object names in the order Tab visits them, from `first` on.
QStringList tabOrder(QWidget* first, const QStringList& among)
{
    // Walks the focus chain once round, from `first` until it comes back to it, keeping only the
    // names in `among` and each name only the first time it is met, so widgets outside `among` do
    // not affect the result.
    QStringList order;
    QWidget* w = first;
    do {
        if (among.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first);
    return order;
}

// Adds a reader for the settings file and the two phone book gestures that need a popup or a modal
// dialog.
class ModemFormTest : public ModemWindowsFixture
{
protected:
    // A new store on each call, so it reads what the window has written to the file by then.
    SettingsStore store() const { return SettingsStore(dir.filePath("Settings.ini")); }

    // "+" and the add dialog, filled in and confirmed.
    void addNumber(const QString& number, const QString& description)
    {
        // Registered before the "+" click because that click does not return until the dialog
        // closes. Any other modal is failed and closed so the test cannot hang on it.
        ModalDriver::whenModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<TAddNumForm*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "not the add dialog";
                modal->close();
                return;
            }
            dialog->E_Num->setText(number);
            dialog->E_Description->setText(description);
            // The entry goes through the dialog's own checks, as it would for a typed entry.
            dialog->FB_Add->click();
        });
        modemForm->FB_AddNum->click();
    }

    // The user picks an entry in the open list.
    void pick(int position)
    {
        QComboBox* list = modemForm->FCB_PhoneNums;
        // Opens the popup and confirms with Return in its view, so the choice arrives as a user's
        // pick rather than a programmatic setCurrentIndex on the combo box.
        list->showPopup();
        list->view()->setCurrentIndex(list->model()->index(position, 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
    }
};

TEST_F(ModemFormTest, WindowsHaveTheirControlsCaptionsTabOrderAndNames)
{
    openWindows();
    TModemForm* m = modemForm;
    EXPECT_EQ(m->objectName(), "ModemForm");
    EXPECT_EQ(m->windowTitle(), "Модем");
    // Each label and the field after it share one accessible name, the label's caption.
    const std::pair<QWidget*, const char*> modemControls[] = {
        {m->Label1, "Номер телефона (Описание):"}, {m->FB_AddNum, "+"}, {m->FB_DelNum, "-"},
        {m->FCB_PhoneNums, "Номер телефона (Описание):"}, {m->FlatGroupBox1, "Тип набора"},
        {m->FRB_Pulse, "Импульсный"}, {m->FRB_Tone, "Тоновый"}, {m->Label2, "Строка инициализации:"},
        {m->FE_InitString, "Строка инициализации:"}, {m->FB_Dial, "Звонить"},
        {m->FB_HangUp, "Положить трубку"}, {m->FB_SaveSettings, "Сохранить настройки"}, {m->FB_Close, "Закрыть"},
    };
    // Read with the same index as modemControls, so both arrays must keep the same length and
    // order.
    const char* modemNames[] = {"Label1", "FB_AddNum", "FB_DelNum", "FCB_PhoneNums", "FlatGroupBox1", "FRB_Pulse",
                                "FRB_Tone", "Label2", "FE_InitString", "FB_Dial", "FB_HangUp", "FB_SaveSettings",
                                "FB_Close"};
    for (std::size_t i = 0; i < std::size(modemControls); ++i) {
        const auto [control, name] = modemControls[i];
        SCOPED_TRACE(modemNames[i]);
        EXPECT_EQ(control->objectName(), modemNames[i]);
        EXPECT_EQ(accessibleNameOf(control), QString::fromUtf8(name));
        // Every control carries its object name as its accessible description.
        EXPECT_EQ(control->accessibleDescription(), modemNames[i]);
    }
    EXPECT_TRUE(m->FB_AddNum->font().bold());
    EXPECT_TRUE(m->FB_DelNum->font().bold());
    EXPECT_FALSE(m->FCB_PhoneNums->isEditable());
    EXPECT_TRUE(m->FB_Dial->isEnabled());
    EXPECT_FALSE(m->FB_HangUp->isEnabled());
    EXPECT_FALSE(m->lineInUse());
    EXPECT_FALSE(m->HangUpRequested);
    // The names passed and the names expected are the same list, so this checks that Tab visits
    // them in exactly this order, starting at "Звонить".
    EXPECT_EQ(tabOrder(m->FB_Dial, {"FB_Dial", "FB_HangUp", "FB_SaveSettings", "FRB_Pulse", "FRB_Tone",
                                    "FE_InitString", "FB_Close", "FCB_PhoneNums", "FB_AddNum", "FB_DelNum"}),
              QStringList({"FB_Dial", "FB_HangUp", "FB_SaveSettings", "FRB_Pulse", "FRB_Tone", "FE_InitString",
                           "FB_Close", "FCB_PhoneNums", "FB_AddNum", "FB_DelNum"}));

    TAddNumForm* a = windows->AddNumForm;
    EXPECT_EQ(a->objectName(), "AddNumForm");
    EXPECT_EQ(a->windowTitle(), "Добавить номер");
    const std::pair<QWidget*, const char*> addControls[] = {
        {a->Label1, "Номер телефона:"}, {a->E_Num, "Номер телефона:"}, {a->Label2, "Краткое описание:"},
        {a->E_Description, "Краткое описание:"}, {a->FB_Add, "Добавить"}, {a->FlatButton1, "Отмена"},
    };
    const char* addNames[] = {"Label1", "E_Num", "Label2", "E_Description", "FB_Add", "FlatButton1"};
    for (std::size_t i = 0; i < std::size(addControls); ++i) {
        const auto [control, name] = addControls[i];
        SCOPED_TRACE(addNames[i]);
        EXPECT_EQ(control->objectName(), addNames[i]);
        EXPECT_EQ(accessibleNameOf(control), QString::fromUtf8(name));
        EXPECT_EQ(control->accessibleDescription(), addNames[i]);
    }
    EXPECT_EQ(tabOrder(a->E_Num, {"E_Num", "E_Description", "FB_Add", "FlatButton1"}),
              QStringList({"E_Num", "E_Description", "FB_Add", "FlatButton1"}));

    // Both fixed in size, and created after the main window in the program's order.
    for (QDialog* dialog : {static_cast<QDialog*>(m), static_cast<QDialog*>(a)}) {
        dialog->show();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << dialog->objectName().toStdString();
        dialog->hide();
    }
    // Direct children in the order they were added to the main window; the chain of checks below
    // needs AddNumForm, ModemForm, ReadForm, TimeoutsForm in that order.
    const QList<QDialog*> dialogs = main->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    EXPECT_LT(dialogs.indexOf(windows->AddNumForm), dialogs.indexOf(windows->ModemForm));
    EXPECT_LT(dialogs.indexOf(windows->ModemForm), dialogs.indexOf(windows->ReadForm));
    EXPECT_LT(dialogs.indexOf(windows->ReadForm), dialogs.indexOf(windows->TimeoutsForm));
}

TEST_F(ModemFormTest, ShowingLoadsTheModemKeysAndSavingWritesThem)
{
    // With no file, the window shows an empty init string and pulse dialing; a PulseDial value
    // that is not a number also falls back to pulse.
    struct Case { QByteArray ini; const char* init; bool pulse; };
    const Case cases[] = {
        {"", "", true},
        {"[Modem]\r\nInitString=ATE0 M1\r\nPulseDial=0\r\n", "ATE0 M1", false},
        {"[Modem]\r\nPulseDial=x\r\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        dir.writeFile("Settings.ini", c.ini);
        openWindows();
        modemForm->show();
        EXPECT_EQ(modemForm->FE_InitString->text(), c.init);
        EXPECT_EQ(modemForm->FRB_Pulse->isChecked(), c.pulse);
        EXPECT_EQ(modemForm->FRB_Tone->isChecked(), !c.pulse);

        modemForm->FE_InitString->setText("AT&F");
        (c.pulse ? modemForm->FRB_Tone : modemForm->FRB_Pulse)->click();
        modemForm->FB_SaveSettings->click();
        // "absent" as the default tells a missing key apart from an empty one.
        EXPECT_EQ(store().readText("Modem", "InitString", "absent"), "AT&F");
        EXPECT_EQ(store().readText("Modem", "PulseDial", "absent"), c.pulse ? "0" : "1");
        EXPECT_TRUE(messages.shown().empty());

        // Edits that were not saved are gone the next time the window opens.
        modemForm->FE_InitString->setText("ATX");
        (c.pulse ? modemForm->FRB_Pulse : modemForm->FRB_Tone)->click();
        // Closing without saving and showing again reloads from the file, so the unsaved "ATX" and
        // the radio change are lost.
        modemForm->FB_Close->click();
        modemForm->show();
        EXPECT_EQ(modemForm->FE_InitString->text(), "AT&F");
        EXPECT_EQ(modemForm->FRB_Pulse->isChecked(), !c.pulse);
        modemForm->hide();
    }
}

// One user action; Add uses number and description, Pick uses position, Delete and Restart use
// neither.
struct Step
{
    enum Kind { Add, Delete, Pick, Restart } kind;
    const char* number = "";
    const char* description = "";
    int position = 0;
};

// One phone book scenario and everything it must leave behind.
struct BookCase
{
    const char* name;
    QByteArray ini;
    // MessageCapture gives this answer to every question box.
    bool answer; // to the delete question
    std::vector<Step> steps;
    QStringList items;
    // Expected current index of the list, -1 when nothing is selected.
    int selected;
    QStringList numbers; // the Phones keys in the file, in order
    // Expected text of the LastNumIndex key, or "absent" when the file has no such key.
    const char* lastNumIndex;
    QStringList questions;
};

// Three entries whose file order is also the list order.
const char Three[] = "[Phones]\r\n111=a\r\n222=b\r\n333=c\r\n";

// Example: in DeletingTheLastEntryPointedAtSelectsTheFirst, LastNumIndex=2 selects "333 (c)", so
// minus asks about it and removes it; position 2 is now beyond the two left, so the first is
// selected, while the key itself stays "2". The Restart in the last row shows that a pick is
// written to LastNumIndex at once.
const BookCase BookCases[] = {
    {"EmptyBookSelectsNothingAndMinusDoesNothing", "", true, {{Step::Delete}}, {}, -1, {}, "absent", {}},
    {"FirstAddIsSelectedWhateverTheRememberedPosition", "[Modem]\r\nLastNumIndex=2\r\n", true,
     {{Step::Add, "5551234", "Котельная"}}, {"5551234 (Котельная)"}, 0, {"5551234"}, "2", {}},
    {"AddingAFourthKeepsTheSecondSelected", QByteArray(Three) + "[Modem]\r\nLastNumIndex=1\r\n", true,
     {{Step::Add, "444", "d"}}, {"111 (a)", "222 (b)", "333 (c)", "444 (d)"}, 1, {"111", "222", "333", "444"}, "1",
     {}},
    {"ReaddingReplacesTheDescriptionInPlace", Three, true, {{Step::Add, "222", "Склад"}},
     {"111 (a)", "222 (Склад)", "333 (c)"}, 0, {"111", "222", "333"}, "absent", {}},
    {"EmptyDescriptionAndParenthesesAreShownAndDeletedByTheNumber", "", true,
     {{Step::Add, "777", ""}, {Step::Add, "888", "x (y) z)"}, {Step::Pick, "", "", 1}, {Step::Delete}},
     {"777 ()"}, 0, {"777"}, "1", {"Удалить номер: 888 (x (y) z))?     "}},
    {"DeletingTheLastEntryPointedAtSelectsTheFirst", QByteArray(Three) + "[Modem]\r\nLastNumIndex=2\r\n", true,
     {{Step::Delete}}, {"111 (a)", "222 (b)"}, 0, {"111", "222"}, "2", {"Удалить номер: 333 (c)?     "}},
    {"NoLeavesTheFileAndTheList", QByteArray(Three) + "[Modem]\r\nLastNumIndex=1\r\n", false, {{Step::Delete}},
     {"111 (a)", "222 (b)", "333 (c)"}, 1, {"111", "222", "333"}, "1", {"Удалить номер: 222 (b)?     "}},
    {"ThePickSurvivesARestart", Three, true, {{Step::Pick, "", "", 2}, {Step::Restart}},
     {"111 (a)", "222 (b)", "333 (c)"}, 2, {"111", "222", "333"}, "2", {}},
};

// The window opens with the focus on "Звонить", the first in its tab order,
// and Enter there dials (with an empty book: the message that a number is needed).
TEST_F(ModemFormTest, OpensOnDialAndEnterDials)
{
    // Answers yes to any question and records every message text.
    MessageCapture answers(true);
    openWindows();
    modemForm->show();
    modemForm->activateWindow();
    // Focus is only defined once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(modemForm));
    EXPECT_EQ(QApplication::focusWidget(), modemForm->FB_Dial);
    QTest::keyClick(modemForm->FB_Dial, Qt::Key_Return);
    // The empty book stops the dial before the port is touched.
    EXPECT_EQ(answers.texts(), QStringList{"Требуется добавить хотя бы один номер.     \r"});
}

// A case shows as its name, not as a dump of its bytes.
void PrintTo(const BookCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs one test body per BookCases row.
class PhoneBookCases : public ModemFormTest, public ::testing::WithParamInterface<BookCase>
{
};

TEST_P(PhoneBookCases, ListFileAndSelectionFollowTheUser)
{
    const BookCase& c = GetParam();
    // An empty ini means no file at all, which is not the same as an empty file.
    if (!c.ini.isEmpty())
        dir.writeFile("Settings.ini", c.ini); // plain ASCII
    MessageCapture answers(c.answer);
    openWindows();
    modemForm->show();
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Add: addNumber(QString::fromUtf8(step.number), QString::fromUtf8(step.description)); break;
        case Step::Delete: modemForm->FB_DelNum->click(); break;
        case Step::Pick: pick(step.position); break;
        // New windows that know only what is in the file.
        case Step::Restart:
            openWindows();
            modemForm->show();
            break;
        }
    }
    EXPECT_EQ(items(modemForm->FCB_PhoneNums), c.items);
    EXPECT_EQ(modemForm->FCB_PhoneNums->currentIndex(), c.selected);
    EXPECT_EQ(store().keys("Phones"), c.numbers);
    EXPECT_EQ(store().readText("Modem", "LastNumIndex", "absent"), c.lastNumIndex);
    EXPECT_EQ(answers.texts(), c.questions);
    for (const MessageBox::Shown& shown : answers.shown()) {
        EXPECT_EQ(shown.caption, "Внимание");
        EXPECT_EQ(shown.icon, MessageBox::Icon::Question);
    }
    // On "No", the file must match what was written byte for byte; every row that answers no has a
    // non-empty ini.
    if (!c.answer) {
        EXPECT_EQ(dir.readFile("Settings.ini"), c.ini);
    }
}

// Each row's name becomes the test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Table, PhoneBookCases, ::testing::ValuesIn(BookCases),
                         [](const ::testing::TestParamInfo<BookCase>& param) { return std::string(param.param.name); });

TEST_F(ModemFormTest, TheAddDialogRefusesNumbersTheBookCouldNotGiveBack)
{
    // Each refused entry gives one warning and leaves the dialog open, so nothing reaches the
    // book.
    struct Case { const char* number; const char* description; const char* message; };
    const Case cases[] = {
        {"", "", "Введите номер телефона."},
        {"12=34", "Котельная", "Номер телефона не может содержать знак \"=\"."},
        {"8 (495) 1234567", "", "Номер телефона не может содержать пробел перед скобкой \" (\"."},
        {" 5551234", "", "Номер телефона не может начинаться или заканчиваться пробелом."},
        {"5551234", "Котельная\r\n[Hardware]\r\nComPort=5", "Описание не может содержать перевод строки."},
    };
    openWindows();
    modemForm->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        bool stayedOpen = false;
        ModalDriver::whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TAddNumForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->E_Num->setText(QString::fromUtf8(c.number));
            dialog->E_Description->setText(QString::fromUtf8(c.description));
            dialog->FB_Add->click();
            // Read right after "Добавить": a refusal keeps the dialog up, and "Отмена" then closes
            // it.
            stayedOpen = dialog->isVisible();
            dialog->FlatButton1->click();
        });
        // Counted before the click, so each case must add exactly one message.
        const std::size_t before = messages.shown().size();
        modemForm->FB_AddNum->click();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages.shown().size(), before + 1);
        EXPECT_EQ(messages.shown().back().text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.shown().back().caption, "Внимание");
        EXPECT_EQ(messages.shown().back().icon, MessageBox::Icon::Warning);
    }
    EXPECT_EQ(modemForm->FCB_PhoneNums->count(), 0);
    // No refusal created the settings file.
    EXPECT_FALSE(dir.exists("Settings.ini"));
}

TEST_F(ModemFormTest, DialFromTheMainMenuConnectsAndTheLineStandsUntilHangUp)
{
    writeSettings("[Phones]\r\n5551234=Котельная\r\n");
    // The virtual modem answers "CONNECT 9600" 200 ms after the dial command.
    startController(modem("CONNECT 9600", 200));
    openWindows();
    bool closedByTheDial = false;
    throughMenu([&](TModemForm* form) {
        form->FB_Dial->click();
        // A successful dial closes the window by itself.
        closedByTheDial = !form->isVisible();
    });
    EXPECT_TRUE(closedByTheDial);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown().front().text, Connected + "CONNECT 9600     ");
    EXPECT_EQ(messages.shown().front().caption, "Соединение");
    EXPECT_EQ(messages.shown().front().icon, MessageBox::Icon::Information);
    // A line in use keeps the port open and the COM port choice locked.
    EXPECT_TRUE(main->modemLineInUse());
    EXPECT_FALSE(main->CB_ComPort->isEnabled());
    EXPECT_TRUE(main->link().isPortOpen());
    EXPECT_TRUE(controller->modemConnected());

    // The window keeps its state between showings; its hang-up ends the line.
    throughMenu([&](TModemForm* form) {
        EXPECT_FALSE(form->FB_Dial->isEnabled());
        EXPECT_TRUE(form->FB_HangUp->isEnabled());
        form->FB_HangUp->click();
        EXPECT_TRUE(form->FB_Dial->isEnabled());
        EXPECT_FALSE(form->FB_HangUp->isEnabled());
    });
    EXPECT_FALSE(main->modemLineInUse());
    EXPECT_TRUE(main->CB_ComPort->isEnabled());
    EXPECT_FALSE(main->link().isPortOpen());
    // Waited for because the bytes arrive asynchronously. With no PulseDial key the dial is pulse,
    // so "ATDP", and the hang-up sends "+++" then "ATZ".
    EXPECT_TRUE(waitFor([&] { return controller->receivedBytes().endsWith("ATDP5551234\r+++ATZ\r"); }));
    // Hanging up adds no message.
    EXPECT_EQ(messages.shown().size(), 1u);
}

// The menu hang-up acts only on a dialed line: a port opened any other way stays open and the
// modem receives nothing.
TEST_F(ModemFormTest, MenuHangUpWithoutALineLeavesEvenAnOpenPortAlone)
{
    startController(modem("CONNECT 9600", 200));
    openWindows();
    main->link().OpenPort(1, 9600); // as a read cancelled at its interval dialog leaves it
    ASSERT_TRUE(main->link().isPortOpen());
    main->MenuModemHangup->trigger();
    EXPECT_TRUE(main->link().isPortOpen());
    EXPECT_TRUE(controller->receivedBytes().isEmpty());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ModemFormTest, TheWindowWorksWhileTheDialWaitsAndClosesOnlyWhenItEnds)
{
    writeSettings("[Phones]\r\n5551234=Котельная\r\n");
    // The modem never answers, so the dial waits until it is cancelled.
    startController(modem("CONNECT 9600", NeverMs));
    openWindows();
    bool stayedOpenOnClose = false;
    bool closedAfterTheDial = false;
    QElapsedTimer sinceHangUp;
    QStringList phonesWhileWaiting;
    throughMenu([&](TModemForm* form) {
        QTimer user;
        // Every 10 ms, acting only once the dial is under way: hang-up enabled and the dial
        // command received.
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!form->FB_HangUp->isEnabled() || !controller->receivedBytes().contains("ATDP5551234\r"))
                return;
            user.stop();
            // The phone book buttons work: add a number through the dialog.
            QTimer::singleShot(0, [] {
                auto* dialog = qobject_cast<TAddNumForm*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                dialog->E_Num->setText("999");
                dialog->FB_Add->click();
            });
            form->FB_AddNum->click();
            phonesWhileWaiting = items(form->FCB_PhoneNums);
            // Both "Закрыть" and the close box are ignored while the dial waits.
            form->FB_Close->click();
            form->close(); // the close box
            stayedOpenOnClose = form->isVisible();
            sinceHangUp.start();
            // Ends the waiting dial, which lets the FB_Dial click below return.
            form->FB_HangUp->click();
        });
        user.start(10);
        form->FB_Dial->click();
        closedAfterTheDial = !form->isVisible();
    });
    EXPECT_EQ(phonesWhileWaiting, QStringList({"5551234 (Котельная)", "999 ()"}));
    EXPECT_TRUE(stayedOpenOnClose);
    EXPECT_TRUE(closedAfterTheDial);
    ASSERT_TRUE(sinceHangUp.isValid());
    EXPECT_LT(sinceHangUp.elapsed(), 2000); // one reply wait at most, and the poll after it
    // A dial cancelled by hang-up shows no message.
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(main->modemLineInUse());
    EXPECT_TRUE(modemForm->FB_Dial->isEnabled());
    EXPECT_TRUE(main->CB_ComPort->isEnabled());
    EXPECT_FALSE(main->link().isPortOpen());
}

} // namespace

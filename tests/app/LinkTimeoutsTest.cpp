/*
 * Tests the timeouts dialog opened from menu item N10, which shows the four stored link settings
 * clamped to their ranges and writes them to the Hardware section of Settings.ini only on Apply.
 * It also tests SelectLinkTimeouts, which turns the stored direct or modem values into the link's
 * RetryCount and ByteWaitCount.
 */
#include "AppWindows.h"
#include "IntSpinBox.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "SelectLinkTimeouts.h"
#include "SettingsStore.h"
#include "TMainForm.h"
#include "TTimeoutsForm.h"
#include "TempDir.h"
#include "Tmcf.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TimeoutsFormTest : public ::testing::Test
{
protected:
    TimeoutsFormTest()
        : windows(dir.programDir())
        , form(windows.TimeoutsForm)
    {
    }

    // Opens the window from the menu, lets `edit` work on the shown fields, then
    // presses `button` the way a user would (the button takes the focus).
    QList<int> editAndClose(const std::function<void()>& edit, QPushButton* button)
    {
        QList<int> shown;
        // The dialog is modal, so the fields are read and edited and the button is pressed from
        // this callback, which runs once the dialog shows.
        ModalDriver::whenModal([&](QWidget*) {
            for (IntSpinBox* f : fields())
                shown << f->value();
            edit();
            // Focus moves to the button first, as a real click would, so the edited field loses
            // focus before the press.
            button->setFocus();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        windows.MainForm->N10->trigger();
        return shown;
    }

    QList<IntSpinBox*> fields() const
    {
        return {form->FSEI_DirectRepeat, form->FSEI_DirectTimeout, form->FSEI_ModemRepeat, form->FSEI_ModemTimeout};
    }

    static void typeInto(IntSpinBox* field, const QString& text)
    {
        field->setFocus();
        field->findChild<QLineEdit*>()->setText(text);
    }

    TempDir dir;
    MessageCapture messages;
    AppWindows windows;
    TTimeoutsForm* form;
};

TEST_F(TimeoutsFormTest, ShowsDefaultsAndCancelWritesNothing)
{
    // Defaults with no Settings.ini: 3, 50, 5 and 500.
    EXPECT_EQ(editAndClose([] {}, form->FB_Cancel), QList<int>({3, 50, 5, 500}));
    EXPECT_FALSE(form->Applied);
    EXPECT_FALSE(dir.exists("Settings.ini"));
    EXPECT_EQ(form->windowTitle(), "Настройка таймаутов");
}

TEST_F(TimeoutsFormTest, ApplyWritesAllFourKeysInOrder)
{
    // The existing key stays first and the four follow in the dialog's order.
    dir.writeFile("Settings.ini", "[Hardware]\r\nComPort=2\r\n");
    editAndClose([] {}, form->FB_Apply);
    EXPECT_TRUE(form->Applied);
    EXPECT_EQ(SettingsStore(dir.filePath("Settings.ini")).keys("Hardware"),
              QStringList({"ComPort", "DirectRepeat", "DirectTimeout", "ModemRepeat", "ModemTimeout"}));
    EXPECT_EQ(dir.readFile("Settings.ini"),
              "[Hardware]\r\nComPort=2\r\nDirectRepeat=3\r\nDirectTimeout=50\r\nModemRepeat=5\r\nModemTimeout=500\r\n");
}

TEST_F(TimeoutsFormTest, FieldsAreClampedOnShowAndOnApply)
{
    dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=0\r\nDirectTimeout=15\r\nModemRepeat=77\r\nModemTimeout=20000\r\n");
    const QList<int> shown = editAndClose([&] {
        typeInto(form->FSEI_DirectRepeat, "abc");
        typeInto(form->FSEI_DirectTimeout, "");
        typeInto(form->FSEI_ModemRepeat, "42");
        typeInto(form->FSEI_ModemTimeout, "-7");
    }, form->FB_Apply);
    // Stored 0, 15, 77 and 20000 show as 1, 20, 10 and 10000, so DirectRepeat starts at 1,
    // DirectTimeout at 20, ModemRepeat ends at 10 and ModemTimeout at 10000.
    EXPECT_EQ(shown, QList<int>({1, 20, 10, 10000}));

    SettingsStore store(dir.filePath("Settings.ini"));
    // Typed text is clamped on Apply too: abc gives 1, empty gives 20, 42 gives 10 and −7 gives
    // 20.
    EXPECT_EQ(store.readInteger("Hardware", "DirectRepeat", -1), 1);
    EXPECT_EQ(store.readInteger("Hardware", "DirectTimeout", -1), 20);
    EXPECT_EQ(store.readInteger("Hardware", "ModemRepeat", -1), 10);
    EXPECT_EQ(store.readInteger("Hardware", "ModemTimeout", -1), 20);
}

TEST_F(TimeoutsFormTest, CancelledChangesAreNotSeenAgain)
{
    editAndClose([&] { typeInto(form->FSEI_DirectRepeat, "9"); }, form->FB_Cancel);
    EXPECT_EQ(editAndClose([] {}, form->FB_Cancel), QList<int>({3, 50, 5, 500}));
}

TEST(SelectLinkTimeouts, TurnsStoredValuesIntoAttemptsAndPolls)
{
    struct Case { const char* file; bool modem; std::uint32_t retries; std::uint32_t polls; };
    // Polls are the timeout divided by ten, at least 2, and retries are at least 2. So 50 gives 5,
    // 15 gives 2, 99 gives 9, and 20000 gives 2000 with no upper cap. 0x32 is not read as a
    // number, so the default 50 applies. The modem flag picks which pair of keys counts.
    const Case cases[] = {
        {"", false, 3, 5},
        {"", true, 5, 50},
        {"DirectRepeat=1\r\nDirectTimeout=15\r\n", false, 2, 2},
        {"DirectRepeat=7\r\nDirectTimeout=99\r\n", false, 7, 9},
        {"DirectRepeat=-3\r\nDirectTimeout=-100\r\n", false, 2, 2},
        {"DirectTimeout=0x32\r\n", false, 3, 5},
        {"ModemRepeat=1\r\nModemTimeout=20000\r\n", true, 2, 2000},
        {"ModemRepeat=9\r\nDirectRepeat=4\r\n", false, 4, 5},
        {"ModemRepeat=9\r\nDirectRepeat=4\r\n", true, 9, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.modem ? " modem" : " direct"));
        TempDir dir;
        dir.writeFile("Settings.ini", QByteArray("[Hardware]\r\n") + c.file);
        SettingsStore store(dir.filePath("Settings.ini"));
        Tmcf link(dir.programDir());
        SelectLinkTimeouts(link, store, c.modem);
        EXPECT_EQ(link.RetryCount, c.retries);
        EXPECT_EQ(link.ByteWaitCount, c.polls);
    }
}

TEST(SelectLinkTimeouts, FollowsTheModemLineState)
{
    TempDir dir;
    AppWindows windows(dir.programDir());
    TMainForm* form = windows.MainForm;
    bool lineUp = false;
    // The line state callback decides between the direct and the modem pair: down gives 5 polls,
    // up gives 50.
    form->setModemLineState([&] { return lineUp; });
    form->selectLinkTimeouts();
    EXPECT_EQ(form->link().ByteWaitCount, 5u);
    lineUp = true;
    form->selectLinkTimeouts();
    EXPECT_EQ(form->link().ByteWaitCount, 50u);
    lineUp = false;
    form->selectLinkTimeouts();
    // Back to the direct pair, so retries return to 3.
    EXPECT_EQ(form->link().RetryCount, 3u);
}

} // namespace

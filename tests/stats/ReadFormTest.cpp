/*
 * Drives the read-interval dialog through its modal loop. Each test hands execute() a closure that
 * ModalDriver runs once the dialog is up. The closure clicks or sets widgets, and the test then
 * checks the fields the form exposes after Execute() returns. One form object serves every
 * execution within a test, which is how the kept choices and the refused end-before-start interval
 * are observed. MessageCapture collects warning texts instead of showing them.
 */
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "TReadForm.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Expected warning text, compared whole against the captured messages in the refusal test.
const QString Warning = "ВНИМАНИЕ: Конечная дата не должна быть меньше начальной.";

class ReadFormTest : public ::testing::Test
{
protected:
    // Runs Execute() while `answer` works on the shown dialog.
    bool execute(const std::function<void()>& answer)
    {
        // Registered before Execute() because Execute() blocks in the modal loop and only returns
        // once the closure has answered the dialog.
        ModalDriver::whenModal([&](QWidget*) { answer(); });
        return form.Execute();
    }

    MessageCapture messages;
    QWidget mainWindow;
    // Declared after mainWindow, so it is built after its parent and destroyed before it.
    TReadForm form {&mainWindow};
};

TEST_F(ReadFormTest, FirstUseOffersTheWholeArchiveAndTheLastThirtyDays)
{
    bool pickersEnabled = true;
    EXPECT_TRUE(execute([&] {
        // Sampled while the dialog is shown: with the whole-archive choice as the default, neither
        // picker may be enabled.
        pickersEnabled = form.mxFDTP_StartDate->isEnabled() || form.mxFDTP_EndDate->isEnabled();
        form.FB_Continue->click();
    }));
    EXPECT_FALSE(pickersEnabled);
    EXPECT_TRUE(form.WholeArchive);
    EXPECT_EQ(form.EndDay, QDate::currentDate());
    // Default interval runs thirty days back from today; opened on 31 March it would start on 1
    // March.
    EXPECT_EQ(form.StartDay, QDate::currentDate().addDays(-30));
    EXPECT_EQ(form.windowTitle(), "Прочитать статистику");
    EXPECT_EQ(form.mxFCB_ReadAll->text(), "Прочитать всю статистику");
    EXPECT_EQ(form.mxFRB_ReadInterval->text(), "Прочитать статистику за интервал");
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ReadFormTest, EndBeforeStartIsRefusedWhicheverChoiceIsMade)
{
    const QDate day(2008, 3, 1);
    bool stayedOpen = false;
    bool pickersEnabled = false;
    EXPECT_TRUE(execute([&] {
        form.mxFDTP_StartDate->setDate(day.addDays(1));
        form.mxFDTP_EndDate->setDate(day);
        form.FB_Continue->click(); // whole archive is still checked
        // The first Continue must be refused even though the whole archive is checked: the dialog
        // stays visible and Confirmed keeps -1.
        stayedOpen = form.isVisible() && form.Confirmed == -1;
        // A real mouse press at a point inside the radio button, taking the same route a user's
        // click does.
        QTest::mouseClick(form.mxFRB_ReadInterval, Qt::LeftButton, {}, QPoint(5, 8));
        pickersEnabled = form.mxFDTP_StartDate->isEnabled() && form.mxFDTP_EndDate->isEnabled();
        // Start equal to end gives a one-day interval, which must be accepted.
        form.mxFDTP_StartDate->setDate(day);
        form.FB_Continue->click(); // one day, both ends included
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(pickersEnabled);
    // Exactly one warning: the second, valid Continue adds none.
    EXPECT_EQ(messages.texts(), QStringList({Warning}));
    EXPECT_FALSE(form.WholeArchive);
    EXPECT_EQ(form.StartDay, day);
    EXPECT_EQ(form.EndDay, day);
}

TEST_F(ReadFormTest, CancelAndCloseBoxReturnFalse)
{
    EXPECT_FALSE(execute([&] { form.FB_Cancel->click(); }));
    // The window's close box must end Execute() the same way as Cancel.
    EXPECT_FALSE(execute([&] { form.close(); }));
    EXPECT_EQ(form.Confirmed, -1);
}

TEST_F(ReadFormTest, ChoicesPersistBetweenReads)
{
    const QDate start(2008, 1, 10), end(2008, 2, 20);
    // Cancelled, yet the picks stay in the widgets and the next execution starts from them.
    execute([&] {
        form.mxFRB_ReadInterval->click();
        form.mxFDTP_StartDate->setDate(start);
        form.mxFDTP_EndDate->setDate(end);
        form.FB_Cancel->click();
    });
    bool interval = false;
    EXPECT_TRUE(execute([&] {
        interval = form.mxFRB_ReadInterval->isChecked() && form.mxFDTP_StartDate->isEnabled();
        form.FB_Continue->click();
    }));
    EXPECT_TRUE(interval);
    EXPECT_FALSE(form.WholeArchive);
    EXPECT_EQ(form.StartDay, start);
    EXPECT_EQ(form.EndDay, end);
}

} // namespace

/*
 * Drives the main window through AppWindows in a temporary program folder and checks its captions,
 * menus, stored hardware settings, status panel layout, table sorting, accessibility names and
 * exit code. Each test builds a fresh window set with open(), which reads Settings.ini from the
 * given folder; openAndShow() also shows the window and waits until it is exposed, which the focus
 * and key-click tests need. MessageCapture collects the boxes the form raises, and storedInteger
 * reads values back from the file, so the tests check what was written rather than what the form
 * holds.
 */
#include "AppWindows.h"
#include "BusyAnimation.h"
#include "ColumnGroupBand.h"
#include "IntSpinBox.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "SettingsStore.h"
#include "StatsGrid.h"
#include "StatsTableModel.h"
#include "StatusPanel.h"
#include "TMainForm.h"
#include "TempDir.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Reads one key of the Hardware section straight from Settings.ini; -999 comes back when the key
// or the file is absent, a value none of these tests expect.
int storedInteger(const TempDir& dir, const char* key)
{
    return SettingsStore(dir.filePath("Settings.ini")).readInteger("Hardware", key, -999);
}

class MainFormTest : public ::testing::Test
{
protected:
    // Assigning a new window set replaces the previous one, so each case in
    // StoredPortAndAddressAreBroughtIntoRange gets a form that has read the newly written file;
    // form is taken from the new set each time.
    void open(const QString& programDir)
    {
        windows = std::make_unique<AppWindows>(programDir);
        form = windows->MainForm;
    }
    // Focus changes and key clicks only reach a window once it is exposed, hence the wait; an
    // ASSERT failing in this helper returns only from the helper, not from the test.
    void openAndShow()
    {
        open(dir.programDir());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    // programDir() ends with a slash, which the "missing/" suffix in the refused-write tests
    // relies on.
    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<AppWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(MainFormTest, FirstStartShowsDefaultsAndWritesNothing)
{
    openAndShow();
    EXPECT_EQ(form->windowTitle(), "Программа Считывания Статистики ЗУЛАН v2.41 [22.04.2008]");
    EXPECT_EQ(form->CB_ComPort->currentText(), "COM1");
    EXPECT_EQ(form->CB_ComPort->count(), 16);
    EXPECT_EQ(form->FSEI_BusAddr->value(), 0);
    // Starting with defaults saves nothing: the file only appears once a value is changed.
    EXPECT_FALSE(dir.exists("Settings.ini"));

    EXPECT_EQ(form->FB_Read->text(), "Прочитать статистику");
    EXPECT_EQ(form->FB_Stop->text(), "Остановить");
    EXPECT_EQ(form->FB_Sort->text(), "Сортировать записи по возрастанию даты");
    EXPECT_EQ(form->FB_Export->text(), "Экспорт данных в MS Excel");
    EXPECT_EQ(form->L_Title1->text(), "Контур 1");
    EXPECT_EQ(form->L_Title2->text(), "Контур 2");
    EXPECT_TRUE(form->L_DevNum->text().isEmpty());
    // The status panel is hidden while idle, even though its animation is already running.
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_TRUE(form->Anima1->isRunning());
    EXPECT_EQ(form->Label1->text(), "Чтение Статистики");

    QStringList menus;
    // Top-level menu titles in bar order; both the texts and their order must match.
    for (QAction* action : form->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({"Файл", "Модем", "Статистика", "Настройка"}));
    EXPECT_EQ(form->MSExcel1->text(), "Экспорт статистики в MS Excel");
    EXPECT_EQ(form->N5->text(), "Выход");
    EXPECT_EQ(form->MenuModemDial->text(), "Звонить");
    EXPECT_EQ(form->MenuModemHangup->text(), "Положить трубку");
    EXPECT_EQ(form->N6->text(), "Прочитать");
    EXPECT_EQ(form->N7->text(), "Сортировать по дате");
    EXPECT_EQ(form->N8->text(), "Настройка ЗУЛАН");
    EXPECT_EQ(form->N10->text(), "Настройка таймаутов");

    // Neither the stop button nor the hang-up menu does anything visible when idle.
    form->FB_Stop->click();
    form->MenuModemHangup->trigger();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(dir.exists("Settings.ini"));
}

TEST_F(MainFormTest, StoredPortAndAddressAreBroughtIntoRange)
{
    // expectedIndex is the combo-box row, -1 meaning no row is selected; comPortNumber() must be
    // that row plus one, so 0 when nothing is selected.
    struct Case { const char* comPort; int expectedIndex; const char* busAddr; int expectedAddress; };
    // Port numbers outside 1..16 leave no port selected, while a bus address outside 0..127 is
    // clamped (300 to 127, -5 to 0); hexadecimal text is read for both (0x3 gives row 2, 0x10
    // gives 16), and text that is no number gives row 0 and address 0.
    const Case cases[] = {
        {"5", 4, "17", 17},
        {"16", 15, "127", 127},
        {"0", -1, "300", 127},
        {"17", -1, "-5", 0},
        {"0x3", 2, "0x10", 16},
        {"COM2", 0, "abc", 0},
        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comPort) + " / " + c.busAddr);
        // The file is rewritten with CRLF line ends before every case and the window set rebuilt,
        // so each case starts from that file alone.
        dir.writeFile("Settings.ini",
                      QByteArray("[Hardware]\r\nComPort=") + c.comPort + "\r\nBusAddr=" + c.busAddr + "\r\n");
        open(dir.programDir());
        EXPECT_EQ(form->CB_ComPort->currentIndex(), c.expectedIndex);
        EXPECT_EQ(form->FSEI_BusAddr->value(), c.expectedAddress);
        EXPECT_EQ(form->comPortNumber(), c.expectedIndex + 1);
    }
}

TEST_F(MainFormTest, PickingAPortStoresIt)
{
    openAndShow();
    form->CB_ComPort->setFocus();
    QTest::keyClick(form->CB_ComPort, Qt::Key_Down);
    QTest::keyClick(form->CB_ComPort, Qt::Key_Down);
    EXPECT_EQ(form->CB_ComPort->currentText(), "COM3");
    // Two Down keys from COM1 reach COM3, and the file gets the number 3, not the text.
    EXPECT_EQ(storedInteger(dir, "ComPort"), 3);
}

TEST_F(MainFormTest, TypingTheBusAddressStoresEveryValueAndClampsOnLeaving)
{
    openAndShow();
    QApplication::setActiveWindow(form);
    form->FSEI_BusAddr->setFocus();
    // Ctrl+A selects the whole field so Backspace empties it; an empty field is stored as 0.
    QTest::keyClick(form->FSEI_BusAddr, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->FSEI_BusAddr, Qt::Key_Backspace);
    EXPECT_EQ(storedInteger(dir, "BusAddr"), 0);

    QList<int> stored;
    // Each digit is written at once, so the file goes through 2, 20 and 200 even though 200 lies
    // above the 0..127 range.
    for (const char key : QByteArray("200")) {
        QTest::keyClick(form->FSEI_BusAddr, key);
        stored << storedInteger(dir, "BusAddr");
    }
    EXPECT_EQ(stored, QList<int>({2, 20, 200}));
    EXPECT_EQ(form->FSEI_BusAddr->value(), 200);

    // Moving the focus away is what brings 200 into range; processEvents lets the focus-out
    // handling run before the checks.
    form->FB_Read->setFocus(); // leaving the field
    QApplication::processEvents();
    EXPECT_EQ(form->FSEI_BusAddr->value(), 127);
    EXPECT_EQ(storedInteger(dir, "BusAddr"), 127);
}

TEST_F(MainFormTest, RefusedSettingsWriteIsReportedWithThePath)
{
    // Root ignores permission bits: a program folder that does not exist refuses for real.
    const QString missing = dir.programDir() + "missing/";
    open(missing);
    form->show();
    form->CB_ComPort->setFocus();
    QTest::keyClick(form->CB_ComPort, Qt::Key_Down);
    // The single Down key makes one refused write and so exactly one box, naming the full path and
    // carrying the error icon.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().front(), "Unable to write to " + missing + "Settings.ini");
    EXPECT_EQ(messages.shown().front().icon, MessageBox::Icon::Error);
}

// Showing the error box takes the focus from the address field, and leaving the
// field brings 500 into range and writes again: that used to stack a second box.
TEST_F(MainFormTest, OneRefusedWriteRaisesOneBox)
{
    MessageBox::setRecorder({}); // real boxes: the focus they take is the point
    open(dir.programDir() + "missing/");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QApplication::setActiveWindow(form);
    form->FSEI_BusAddr->setFocus();
    QTest::keyClick(form->FSEI_BusAddr, Qt::Key_A, Qt::ControlModifier);

    int boxes = 0;
    // Counts each box, arms the wait for the next one before closing this one, and closing lets
    // the key click that raised it return; the lambda reaches itself through the reference
    // capture, so answer must outlive the loop.
    std::function<void(QWidget*)> answer = [&](QWidget* box) {
        ++boxes;
        ModalDriver::whenModal(answer, 3000);
        box->close();
    };
    // The first wait is armed before any key is typed.
    ModalDriver::whenModal(answer, 3000);
    for (const char key : QByteArray("500")) {
        // Back from the box, the window is active again with the field in focus.
        QApplication::setActiveWindow(form);
        form->FSEI_BusAddr->setFocus();
        // Counting from before each key checks one box per refused write: the digits give 5, 50
        // and 500, and the focus the box takes must not add a second box for the clamped value.
        const int before = boxes;
        QTest::keyClick(form->FSEI_BusAddr, key);
        EXPECT_EQ(boxes - before, 1) << "after typing " << key;
    }
    // The focus taken by the boxes made the field leave, so 500 ended up clamped to 127.
    EXPECT_EQ(form->FSEI_BusAddr->value(), 127);
}

TEST_F(MainFormTest, StatusTextsAreNeverCutOff)
{
    openAndShow();
    // The label must stay at least 5 pixels inside the panel's edges on every side.
    const QRect inside = form->Panel1->rect().adjusted(5, 5, -5, -5);
    const QString texts[] = {"Поиск прибора", "Чтение настроек: 91%", "Чтение статистики", "Сортировка"};
    for (const QString& text : texts) {
        form->setStatusText(text);
        EXPECT_EQ(form->Label1->text(), text);
        // At least as wide as the text rendered in the label's own font, so nothing is cut.
        EXPECT_GE(form->Label1->width(), form->Label1->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        EXPECT_TRUE(inside.contains(form->Label1->geometry())) << text.toStdString();
        EXPECT_EQ(form->Label1->alignment(), Qt::AlignCenter);
    }
}

TEST_F(MainFormTest, StatusPanelStaysCentredAndWindowKeepsItsMinimum)
{
    openAndShow();
    const QWidget* client = form->centralWidget();
    for (const QSize size : {QSize(590, 440), QSize(801, 603), QSize(1000, 333)}) {
        form->resize(size);
        QApplication::processEvents();
        // Integer division centres the fixed-size panel in the client area: for example a client
        // 601 wide and a panel 300 wide give x = 150.
        EXPECT_EQ(form->Panel1->x(), (client->width() - StatusPanel::PanelWidth) / 2);
        EXPECT_EQ(form->Panel1->y(), (client->height() - StatusPanel::PanelHeight) / 2);
        // The grid always spans the full client width.
        EXPECT_EQ(form->Grid1->width(), client->width());
    }
    // Resizing below the minimum is refused: the window stays at least 590 by 300.
    form->resize(100, 100);
    EXPECT_GE(form->width(), 590);
    EXPECT_GE(form->height(), 300);
}

TEST_F(MainFormTest, BandLinesUpWithColumnTwo)
{
    openAndShow();
    // Left edge of column 2 in the grid's parent coordinates: the grid's position, plus the
    // viewport's offset inside the grid's frame, plus the column's offset in the viewport.
    const int columnTwoLeft = form->Grid1->x() + form->Grid1->viewport()->x()
        + form->Grid1->columnViewportPosition(2);
    // The band image starts one pixel left of that edge, and the two contour titles sit above it
    // at fixed places.
    EXPECT_EQ(form->Image1->x() + 1, columnTwoLeft);
    EXPECT_EQ(form->Image1->x(), 127);
    EXPECT_EQ(form->L_Title1->geometry(), QRect(130, 55, 212, 13));
    EXPECT_EQ(form->L_Title2->geometry(), QRect(347, 55, 212, 13));
    // Every visible column fits at the minimum width: no sideways scrolling.
    form->resize(590, 300);
    QApplication::processEvents();
    // A scroll range of 0 means every visible column fits at 590 by 300.
    EXPECT_EQ(form->Grid1->horizontalScrollBar()->maximum(), 0);
}

TEST_F(MainFormTest, SortKeepsRunningNumbersAndRestoresControls)
{
    openAndShow();
    StatsTableModel& table = form->table();
    // Data goes in rows 1 to 4 of a five-row table; column() is expected to give back just those
    // four rows.
    table.setTableRowCount(5);
    // The empty date must sort first, the two equal dates keep their order (v2 before v3), and the
    // date in the later year ends last even though its text would sort first.
    const QStringList dates = {"01.01.08 00:00", "31.12.07 23:30", "31.12.07 23:30", ""};
    for (int r = 1; r <= 4; ++r) {
        table.setCell(0, r, QString::number(r));
        table.setCell(1, r, dates[r - 1]);
        table.setCell(2, r, QString("v%1").arg(r));
    }
    form->FB_Sort->click();

    // Column 0 holds running numbers that stay 1..4 while the rows move.
    EXPECT_EQ(table.column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(table.column(1), QStringList({"", "31.12.07 23:30", "31.12.07 23:30", "01.01.08 00:00"}));
    EXPECT_EQ(table.column(2), QStringList({"v4", "v2", "v3", "v1"}));
    // After sorting the panel is hidden again but keeps its last text, and every button and
    // top-level menu is enabled again.
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_EQ(form->Label1->text(), "Сортировка");
    for (QWidget* w : {form->FB_Read, form->FB_Stop, form->FB_Sort, form->FB_Export})
        EXPECT_TRUE(w->isEnabled());
    for (QMenu* m : {form->N1, form->N2, form->N3, form->N9})
        EXPECT_TRUE(m->menuAction()->isEnabled());
}

// Screen readers and desktop automation find every control of every window by
// its caption or label, and by its object name in the description.
TEST_F(MainFormTest, EveryControlOfEveryWindowIsNamedForAccessibility)
{
    open(dir.programDir());
    // The main form plus every dialog that is its child; at least two dialogs must be found.
    QList<QWidget*> windowList{form};
    for (QDialog* dialog : form->findChildren<QDialog*>())
        windowList.append(dialog);
    ASSERT_GE(windowList.size(), 3);
    for (QWidget* window : windowList) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const QString name = control->objectName();
            // Widgets without a name and Qt's internal qt_ children are skipped.
            if (name.isEmpty() || name.startsWith("qt_"))
                continue;
            EXPECT_EQ(control->accessibleDescription().toStdString(), name.toStdString());
            // Only buttons, combo boxes and spin boxes need a non-empty accessible name; every
            // named control needs the description.
            const bool interactive = qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control)
                                  || qobject_cast<QAbstractSpinBox*>(control);
            if (interactive) {
                EXPECT_FALSE(control->accessibleName().isEmpty()) << name.toStdString();
            }
        }
    }
}

TEST_F(MainFormTest, ExitMenuEndsTheProgramWithCodeZero)
{
    openAndShow();
    // The trigger is queued so it runs inside the event loop exec() starts; exiting must make
    // exec() return 0.
    QTimer::singleShot(0, form->N5, &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace

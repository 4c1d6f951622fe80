/*
 * Runs one end-to-end check of the link log window against a VirtualController that serves an
 * image filled with 0x5A on bus address 1. The log is attached to the main form's Tmcf only while
 * CB_Logging is checked, so the steps alternate. Logging is switched on, blocks are read, and the
 * model and the saved file are compared with LinkEventText. It is switched off, and no further
 * events are logged. Finally a failed port open is logged.
 */
#include "AccessibleName.h"
#include "AppWindows.h"
#include "IntSpinBox.h"
#include "LinkEventText.h"
#include "LinkLogModel.h"
#include "TLinkLogForm.h"
#include "TMainForm.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t Bus = 1;
constexpr int BlocksRead = 3;

TEST(LinkLogForm, ShowsTheLineLiveOnceSwitchedOnAndSavesIt)
{
    TempDir dir;
    VirtualController controller(QByteArray(VirtualController::ImageSize, '\x5A'), Bus);
    ASSERT_TRUE(controller.start());
    // Makes the controller reachable as port 1, which OpenPort uses below.
    ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    AppWindows windows(dir.programDir());
    TMainForm* main = windows.MainForm;
    main->show();

    EXPECT_TRUE(main->N3->actions().contains(main->MenuLinkLog));
    EXPECT_EQ(main->MenuLinkLog->text(), "Журнал обмена");
    EXPECT_TRUE(main->N2->actions().contains(main->MenuQuickRead));
    EXPECT_EQ(main->MenuQuickRead->text(), "Быстрое чтение статистики");

    main->MenuLinkLog->trigger();
    TLinkLogForm* form = windows.LinkLogForm;
    ASSERT_TRUE(waitFor([&] { return form->isVisible(); }));
    EXPECT_FALSE(form->CB_Logging->isChecked());
    EXPECT_EQ(main->link().log(), nullptr);

    form->CB_Logging->click();
    // Checking the box hands the form's log to the link.
    ASSERT_EQ(main->link().log(), &form->log());
    Tmcf& link = main->link();
    link.RetryCount = 2;
    link.ByteWaitCount = 80;
    link.OpenPort(1, 9600);
    ASSERT_EQ(link.LastError(), LinkOk);
    std::uint8_t data[Tmcf::BlockSize];
    for (int i = 0; i < BlocksRead; ++i) {
        // Addresses 4096, 4104 and 4112, eight apart.
        link.ReadBlock(Bus, data, std::uint16_t(4096 + 8 * i));
        ASSERT_EQ(link.LastError(), LinkOk);
    }
    // Request, reply and the purge after it, for each block.
    constexpr int Events = 3 * BlocksRead;
    ASSERT_EQ(form->log().size(), Events);
    // Taken in by the window's own timer, as during a read.
    ASSERT_TRUE(waitFor([&] { return form->model()->rowCount() == Events; }));
    const LinkLogModel& model = *form->model();
    for (int row = 0; row < Events; ++row) {
        const LinkEvent& event = form->log().at(row);
        EXPECT_EQ(model.index(row, LinkLogModel::TimeColumn).data().toString(), LinkEventText::time(event));
        EXPECT_EQ(model.index(row, LinkLogModel::BytesColumn).data().toString(), LinkEventText::hex(event));
        EXPECT_EQ(model.index(row, LinkLogModel::MeaningColumn).data().toString(), LinkEventText::meaning(event));
    }
    // Row 1 is the first reply, shown with a left arrow.
    EXPECT_EQ(model.index(1, LinkLogModel::DirectionColumn).data().toString(), "←");

    // Times carry the date; the columns show them and "Направление" whole.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$")
                    .match(LinkEventText::time(form->log().at(0)))
                    .hasMatch());
    const QFontMetrics cells(form->Grid->font());
    const QFontMetrics header(form->Grid->horizontalHeader()->font());
    // The widths must exceed the text, so nothing in the time column or the direction header is
    // cut off.
    EXPECT_GT(form->Grid->columnWidth(LinkLogModel::TimeColumn), cells.horizontalAdvance(LinkEventText::time(form->log().at(0))));
    EXPECT_GT(form->Grid->columnWidth(LinkLogModel::DirectionColumn), header.horizontalAdvance("Направление"));
    // The count's accessible name is what the label shows now.
    EXPECT_EQ(accessibleNameOf(form->L_Count), QStringLiteral("Событий: %1").arg(Events));

    // The saved file says where it came from, then one line per event.
    main->CB_ComPort->setCurrentIndex(0);
    main->FSEI_BusAddr->setValue(Bus);
    ASSERT_TRUE(form->saveTo(dir.filePath("log.txt")));
    const QStringList lines = QString::fromUtf8(dir.readFile("log.txt")).split('\n');
    const QStringList headerLines{"# " + main->windowTitle(), "# Порт: COM1", "# Сетевой адрес: 1",
                                  "# Прибор: не прочитан"};
    // Four header lines, the saved-at line, the column line, nine events and an empty string after
    // the final newline: 16.
    ASSERT_EQ(lines.size(), headerLines.size() + 2 + Events + 1);
    EXPECT_EQ(lines.mid(0, headerLines.size()), headerLines);
    EXPECT_TRUE(lines[headerLines.size()].startsWith("# Сохранён: "));
    EXPECT_EQ(lines[headerLines.size() + 1], "Время\tНаправление\tБайты\tЗначение");
    EXPECT_EQ(lines.last(), "");
    for (int row = 0; row < Events; ++row)
        EXPECT_EQ(lines[headerLines.size() + 2 + row], LinkEventText::line(form->log().at(row)));

    form->CB_Logging->click();
    EXPECT_EQ(main->link().log(), nullptr);
    // With logging off the read still runs, but the log keeps its nine events.
    link.ReadBlock(Bus, data, 4096);
    EXPECT_EQ(form->log().size(), Events);
    link.ClosePort();

    // A port that would not open is logged with its reason.
    form->CB_Logging->click();
    // Only port 1 was linked, so port 9 fails to open; the one new event carries no bytes.
    link.OpenPort(9, 9600);
    ASSERT_EQ(link.LastError(), LinkCannotOpen);
    ASSERT_EQ(form->log().size(), Events + 1);
    const LinkEvent& failed = form->log().at(Events);
    EXPECT_EQ(failed.kind, LinkEvent::Kind::PortNotOpened);
    EXPECT_EQ(LinkEventText::meaning(failed), "COM9 не открыт: " + link.openFailure().text());
    EXPECT_TRUE(LinkEventText::hex(failed).isEmpty());
    // Switched off again so that the log is detached before the test ends.
    form->CB_Logging->click();
}

} // namespace

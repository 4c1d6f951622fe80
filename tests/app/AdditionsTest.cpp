/*
 * Tests the CSV export and statistics plot menu items and the opening of a dump named on the
 * command line. Each test runs on a fresh temporary program folder with captured messages. Dialogs
 * are answered by ModalDriver::whenModal callbacks registered before the action that opens them,
 * because the dialog runs inside that action. Shift is simulated with ShiftKey's override, which a
 * test clears right after the read so that later code sees the real keyboard again.
 */
#include "AppWindows.h"
#include "ArchivePlot.h"
#include "ArchivePlotWindow.h"
#include "PlotCaption.h"
#include "CsvWriter.h"
#include "ImageGenerator.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "PlotLinesItem.h"
#include "SettingsStore.h"
#include "ShiftKey.h"
#include "SmallFileSystem.h"
#include "StatsTableModel.h"
#include "TMainForm.h"
#include "TempDir.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

// The menu items added beside the original's: "Экспорт в CSV..." and "График статистики...".
namespace {

class AdditionsTest : public ::testing::Test
{
protected:
    // Members start in declaration order, so dir exists before windows is built on its program
    // folder.
    AdditionsTest()
        : windows(dir.programDir())
        , form(windows.MainForm)
    {
        form->show();
    }

    void fillRows(int count)
    {
        StatsTableModel& table = form->table();
        // Row 0 is not touched and rows 1..count are filled, hence count + 1.
        table.setTableRowCount(count + 1);
        for (int r = 1; r <= count; ++r) {
            // Minutes come from r: r = 61 gives 22.04.08 01:01 and a third cell of 1 (61 % 50 −
            // 10), while r = 3 gives 00:03 and −7.
            const QString date =
                QStringLiteral("22.04.08 %1:%2").arg(r / 60 % 24, 2, 10, QChar('0')).arg(r % 60, 2, 10, QChar('0'));
            table.setRow(r, {QString::number(r), date, QString::number(r % 50 - 10), "-", "23"});
        }
    }

    QByteArray expectedCsv(CsvWriter::ByteOrderMark bom) const
    {
        // The expected bytes come from CsvWriter itself, built from the same table and titles, so
        // the tests check the dialog path and not the format.
        return CsvWriter::render(form->table(), form->L_Title1->text(), form->L_Title2->text(), bom);
    }

    // Answers the CSV save dialog: notes where it opened and what the check box
    // showed, sets the check box if asked, types the name.
    void exportCsv(const QString& name, std::optional<bool> byteOrderMark, QString* openedIn = nullptr,
                   bool* markShown = nullptr)
    {
        // Registered before the trigger, because the save dialog runs modally inside trigger() and
        // only this callback can act on it.
        ModalDriver::whenModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "CsvExportDialog");
            if (openedIn)
                *openedIn = dialog->directory().absolutePath();
            auto* box = dialog->findChild<QCheckBox*>("ChB_CsvBom");
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isVisible());
            if (markShown)
                *markShown = box->isChecked();
            // nullopt leaves the box as the dialog showed it.
            if (byteOrderMark)
                box->setChecked(*byteOrderMark);
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        form->MenuExportCsv->trigger();
    }

    QString stored(const char* key) const
    {
        // The placeholder default tells a missing key from an empty value.
        return SettingsStore(dir.filePath("Settings.ini")).readText("Hardware", key, "<absent>");
    }

    TempDir dir;
    MessageCapture messages;
    AppWindows windows;
    TMainForm* form;
};

TEST_F(AdditionsTest, MenuItemsStandBesideTheOriginalOnes)
{
    const QList<QAction*> file = form->N1->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0], form->MSExcel1);
    EXPECT_EQ(file[1], form->MenuExportCsv);
    EXPECT_EQ(file[2]->objectName(), "N4");
    EXPECT_EQ(file[3], form->N5);
    EXPECT_EQ(form->MenuExportCsv->text(), "Экспорт в CSV...");
    EXPECT_EQ(form->N2->actions().mid(0, 2), QList<QAction*>({form->N6, form->N7}));
    EXPECT_TRUE(form->N2->actions().contains(form->MenuStatisticsPlot));
    EXPECT_EQ(form->MenuStatisticsPlot->text(), "График статистики...");
}

TEST_F(AdditionsTest, CsvExportWritesWhereTheUserSaysAndRemembersFolderAndChoice)
{
    fillRows(3);
    form->setCircuitTitle(1, "Контур 1 - ТЕПЛО");
    QDir().mkpath(dir.filePath("out"));

    QString openedIn;
    bool markShown = false;
    // No choice is given, so the box keeps its default, and the name without an extension is saved
    // as first.csv.
    exportCsv(dir.filePath("out/first"), std::nullopt, &openedIn, &markShown);
    EXPECT_EQ(openedIn, QDir(dir.programDir()).absolutePath());
    EXPECT_TRUE(markShown); // Excel's way by default
    EXPECT_EQ(dir.readFile("out/first.csv"), expectedCsv(CsvWriter::ByteOrderMark::With));
    EXPECT_EQ(stored("CsvFolder"), dir.filePath("out"));

    // A bare name lands in out, which shows that the dialog opened in the remembered folder;
    // unchecking the box is stored as 0.
    exportCsv("second.csv", false, &openedIn);
    EXPECT_EQ(openedIn, dir.filePath("out"));
    EXPECT_EQ(dir.readFile("out/second.csv"), expectedCsv(CsvWriter::ByteOrderMark::Without));
    EXPECT_EQ(stored("CsvBom"), "0");

    // The stored 0 is what the box shows the next time.
    exportCsv("third.csv", std::nullopt, nullptr, &markShown);
    EXPECT_FALSE(markShown);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(AdditionsTest, CsvThatCannotBeWrittenIsReportedAndTheOldFileKept)
{
    // Needs a small separate file system that can run out of space; the test is skipped where one
    // cannot be mounted.
    const SmallFileSystem disk(dir.filePath("disk"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    fillRows(3);
    QFile old(disk.filePath("old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // The disk is filled after old.csv exists, so the replacing write fails.
    ASSERT_TRUE(disk.fill());
    // Qt's own dialog asks before it replaces a file: answered Yes.
    ModalDriver::whenModal([&](QWidget* modal) {
        // Registered inside the first callback so that it answers the overwrite question that
        // accept raises on top of the file dialog; any other modal is left alone.
        ModalDriver::whenModal([](QWidget* question) {
            if (auto* box = qobject_cast<QMessageBox*>(question))
                box->button(QMessageBox::Yes)->click();
        });
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(disk.filePath("old.csv"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    form->MenuExportCsv->trigger();

    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().first(),
              "Не удалось записать файл \"" + disk.filePath("old.csv") + "\": No space left on device");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The failed write must leave the previous content in place.
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(AdditionsTest, PlotFollowsTheTableThroughADumpLoadAndASort)
{
    form->MenuStatisticsPlot->trigger();
    auto* plot = form->findChild<ArchivePlotWindow*>();
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->isVisible());
    // A second trigger reuses the open window rather than making another.
    form->MenuStatisticsPlot->trigger();
    EXPECT_EQ(form->findChildren<ArchivePlotWindow*>().size(), 1);

    // Shift + "Прочитать статистику" loads a dump while the plot is open.
    dir.writeFile("Data/saved.zls", ImageGenerator().generate());
    // With Shift held, FB_Read loads the dump chosen in the file dialog answered below.
    ShiftKey::setOverride(true);
    ModalDriver::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("Data/saved.zls"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    form->FB_Read->click();
    // Cleared at once so that later steps see the real keyboard.
    ShiftKey::setOverride(std::nullopt);

    const ArchivePlot loaded = ArchivePlot::fromTable(form->table());
    // More than 1000 entries make sure the dump really filled the table.
    ASSERT_GT(loaded.entryCount(), 1000);
    // The plot window picks up the new table later, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return plot->plot() == loaded; }));
    EXPECT_EQ(plot->CB_Circuit->itemText(0), form->L_Title1->text());
    EXPECT_EQ(plot->CB_Circuit->itemText(1), form->L_Title2->text());
    EXPECT_EQ(plot->linesItem()->lines()[0].series, loaded.series(1, 0));
    // A saved plot names the device the table came from.
    ASSERT_FALSE(form->L_DevNum->text().isEmpty());
    EXPECT_EQ(plot->captionLines().first(), PlotCaption::deviceLine(form->L_DevNum->text()));

    form->FB_Sort->click();
    // Sorting reorders rows only; the plot built from the table must not change, either directly
    // or after refresh.
    EXPECT_TRUE(ArchivePlot::fromTable(form->table()) == loaded);
    plot->refresh();
    EXPECT_TRUE(plot->plot() == loaded);
}

// A dump named on the command line (a double click in the file manager) is
// shown as a read with Shift held shows it: the same rows, labels and plot. A
// file that is no dump gets the usual message.
TEST_F(AdditionsTest, AFileOnTheCommandLineShowsItsDump)
{
    dir.writeFile("elsewhere/site.zls", ImageGenerator().generate());
    const QString path = dir.filePath("elsewhere/site.zls");
    // The expected rows, labels and plot come from a Shift read of the same file in the first
    // window.
    ShiftKey::setOverride(true);
    ModalDriver::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    form->FB_Read->click();
    ShiftKey::setOverride(std::nullopt);
    ASSERT_EQ(messages.texts().last(), "Чтение статистики успешно завершено.");
    const StatsTableModel& shiftRead = form->table();
    QStringList expectedCells;
    for (int row = 0; row < shiftRead.tableRowCount(); ++row)
        for (int column = 0; column < shiftRead.columnCountTotal(); ++column)
            expectedCells << shiftRead.cell(column, row);
    const QStringList expectedLabels{form->L_DevNum->text(), form->L_Title1->text(), form->L_Title2->text()};
    const ArchivePlot expectedPlot = ArchivePlot::fromTable(shiftRead);

    // A second, separate set of windows opens the file as the program would at start.
    AppWindows opened(dir.programDir());
    opened.MainForm->show();
    const qsizetype shown = messages.texts().size();
    // The current folder is switched so that the relative name resolves to elsewhere/site.zls, and
    // it is restored right after.
    QDir::setCurrent(dir.filePath("elsewhere"));
    // The first argument stands for the program name; only the second names the file.
    opened.openFromCommandLine({"zulan-stat", "site.zls"});
    QDir::setCurrent(dir.programDir());
    // The result is reported later, so the test waits for a new message.
    ASSERT_TRUE(waitFor([&] { return messages.texts().size() > shown; }));
    EXPECT_EQ(messages.texts().last(), "Чтение статистики успешно завершено.");
    const StatsTableModel& table = opened.MainForm->table();
    QStringList cells;
    for (int row = 0; row < table.tableRowCount(); ++row)
        for (int column = 0; column < table.columnCountTotal(); ++column)
            cells << table.cell(column, row);
    EXPECT_EQ(cells, expectedCells);
    EXPECT_EQ((QStringList{opened.MainForm->L_DevNum->text(), opened.MainForm->L_Title1->text(),
                           opened.MainForm->L_Title2->text()}),
              expectedLabels);
    EXPECT_TRUE(ArchivePlot::fromTable(table) == expectedPlot);

    QDir().mkpath(dir.filePath("folder.zls"));
    // A missing file and a folder bearing a dump's name both give the open error.
    for (const char* name : {"missing.zls", "folder.zls"}) {
        const qsizetype before = messages.texts().size();
        opened.openFromCommandLine({"zulan-stat", dir.filePath(name)});
        ASSERT_TRUE(waitFor([&] { return messages.texts().size() > before; })) << name;
        EXPECT_EQ(messages.texts().last(), "Ошибка при открытии файла " + dir.filePath(name)) << name;
    }
}

} // namespace

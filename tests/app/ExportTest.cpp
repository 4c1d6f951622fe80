/*
 * Tests the SYLK export behind FB_Export and MSExcel1. The file written into the program folder
 * must equal SylkWriter's rendering of the table. The file is then opened, or an error is
 * reported, or a message names it when no program can open it. OpenedUrls takes over the file URL
 * handler for the fixture's lifetime, so opening is only recorded.
 */
#include "AppWindows.h"
#include "MessageCapture.h"
#include "StatsTableModel.h"
#include "SylkWriter.h"
#include "TMainForm.h"
#include "TempDir.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

// Stands in for the desktop's file opener, so that no spreadsheet starts.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // The handler is called by slot name, so open must stay a slot that takes a QUrl.
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // Unset on destruction so that no later test calls into a deleted object.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

namespace {

class ExportTest : public ::testing::Test
{
protected:
    ExportTest()
        : windows(dir.programDir())
        , form(windows.MainForm)
    {
    }

    SylkInput tableAsInput() const
    {
        StatsTableModel& table = form->table();
        // The cell lambda holds the table by reference, so the input is valid only while form
        // lives.
        return {form->L_Title1->text(), form->L_Title2->text(), TableLayout::ColumnCount, table.tableRowCount(),
                [&table](int c, int r) { return table.cell(c, r); }};
    }

    TempDir dir;
    MessageCapture messages;
    // Declared before windows, so the handler is in place before the windows exist and is removed
    // after they are gone.
    OpenedUrls opened;
    AppWindows windows;
    TMainForm* form;
};

TEST_F(ExportTest, WritesTheTableAndTitlesThenOpensTheFile)
{
    form->table().setRow(1, {"1", "22.04.08 14:05", "-5", "-", "23"});
    form->setCircuitTitle(1, "Контур 1 - ТЕПЛО");
    form->FB_Export->click();

    const QByteArray written = dir.readFile("data.slk");
    EXPECT_EQ(written, SylkWriter::render(tableAsInput(), SylkWriter::localeCharset()));
    // The SYLK header and end record are also checked literally.
    EXPECT_TRUE(written.startsWith("ID;PWXL;N;E\r\nO;L\r\n"));
    EXPECT_TRUE(written.endsWith("E\r\n"));
    EXPECT_EQ(opened.urls, QList<QUrl>({QUrl::fromLocalFile(dir.filePath("data.slk"))}));
    EXPECT_TRUE(messages.texts().isEmpty());

    // The menu item does the same; the second export replaces the first.
    form->table().setRow(1, {"1", "23.04.08 00:00"});
    form->MSExcel1->trigger();
    EXPECT_EQ(dir.readFile("data.slk"), SylkWriter::render(tableAsInput(), SylkWriter::localeCharset()));
    EXPECT_EQ(opened.urls.size(), 2);
}

TEST_F(ExportTest, FileThatCannotBeCreatedIsReportedAndNothingOpens)
{
    // Root ignores permission bits: a folder standing at the file's place refuses for real.
    QDir().mkpath(dir.filePath("data.slk"));
    form->FB_Export->click();

    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.texts().front().startsWith("Cannot create file \"" + dir.filePath("data.slk") + "\". "));
    EXPECT_EQ(messages.shown().front().icon, MessageBox::Icon::Error);
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("data.slk")).isDir());
}

TEST_F(ExportTest, FileNoApplicationOpensIsNamedInAMessage)
{
    QList<QUrl> asked;
    // The opener returns false, as when no application handles the file; the data must still be
    // written.
    form->setFileOpener([&asked](const QUrl& url) {
        asked << url;
        return false;
    });
    form->FB_Export->click();

    EXPECT_EQ(asked, QList<QUrl>({QUrl::fromLocalFile(dir.filePath("data.slk"))}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.texts().front(),
              "Данные сохранены в файл\r" + dir.filePath("data.slk")
                  + "\rОткрыть его не удалось: в системе нет программы для таких файлов. "
                    "Откройте его в программе электронных таблиц, например LibreOffice Calc.");
    EXPECT_EQ(messages.shown().front().icon, MessageBox::Icon::Information);
    EXPECT_EQ(dir.readFile("data.slk"), SylkWriter::render(tableAsInput(), SylkWriter::localeCharset()));
}

} // namespace

#include "ExportTest.moc"

/*
 * Drives the main window, the options window and the zulan-collect program, copied into a temp
 * folder, against a virtual controller that serves a generated image, and checks what lands in the
 * SQLite history files there. The fixture writes Settings.ini, copies the program, starts and
 * links the controller and opens the windows. readInWindow answers the read dialog with a default
 * interval, On::scalar queries one history file, and dumps lists the .zls files in the Data
 * folder. Messages from the windows are captured so each test can check their order.
 */
#include "AppWindows.h"
#include "ArchiveRows.h"
#include "CollectProgram.h"
#include "HistoryLocation.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "ReadIntervalAnswer.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "THistoryForm.h"
#include "TMainForm.h"
#include "TOptionsForm.h"
#include "HistoryRead.h"
#include "TReadForm.h"
#include "TempDir.h"
#include "UnionCsv.h"
#include "VirtualController.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVariant>
#include <gtest/gtest.h>

// Every read of the window and of zulan-collect goes into the history, dumps
// on disk can be imported, and the history comes back as the window's CSV. A
// history that cannot be written says so after the read and changes nothing of it.
namespace {

const QString Success = QStringLiteral("Чтение статистики успешно завершено.");

using CollectRun = CollectProgram::Outcome;

class HistoryFeeds : public ::testing::Test
{
protected:
    HistoryFeeds()
        : image(ImageGenerator().generate())
    {
        // The override is set for each test and cleared by the destructor.
        ShiftKey::setOverride(false);
        // Without a [History] section the window writes to history.sqlite in the program folder,
        // which is the file the tests query.
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n");
        program = CollectProgram::copyInto(dir, QStringLiteral(ZULAN_COLLECT_PATH));
        controller = std::make_unique<VirtualController>(image, 0);
        EXPECT_TRUE(controller->start());
        EXPECT_TRUE(controller->linkAs(dir.programDir(), 1));
        windows = std::make_unique<AppWindows>(dir.programDir());
        form = windows->MainForm;
        form->show();
    }
    ~HistoryFeeds() override { ShiftKey::setOverride(std::nullopt); }

    void readInWindow()
    {
        // Registered before the click, because the click does not return until the modal dialog is
        // closed.
        ModalDriver::whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<TReadForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            answerReadInterval(*dialog, ReadInterval {});
        });
        form->FB_Read->click();
    }

    CollectRun collect(const QStringList& arguments) { return CollectProgram::run(program, arguments); }

    // Scalars of an SQLite history file of the test's folder.
    struct On
    {
        QString path;
        qint64 scalar(const QString& statement) const;
    };
    On backendOn(const QString& file) const { return On {dir.filePath(file)}; }

    QStringList dumps() const { return QDir(dir.filePath("Data")).entryList({"*.zls"}, QDir::Files); }

    // A copy of the image the controller serves, from which the expected CSV is rendered.
    MemoryImage controllerImage() const
    {
        MemoryImage mirror;
        mirror.load(image);
        return mirror;
    }

    QByteArray image;
    // Declared before the controller and the windows so the folder outlives them: members are
    // destroyed in reverse order.
    TempDir dir;
    QString program;
    MessageCapture messages;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<AppWindows> windows;
    TMainForm* form = nullptr;
};

// A fixed connection name is enough because the connection is removed before return; -1 if the
// file does not open or the query gives no row.
qint64 HistoryFeeds::On::scalar(const QString& statement) const
{
    const QString name = QStringLiteral("feeds-check");
    qint64 value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

TEST_F(HistoryFeeds, AWindowReadIsKeptAndComesBackAsTheWindowsCsv)
{
    readInWindow();
    // A history written without trouble adds no message of its own.
    EXPECT_EQ(messages.texts(), QStringList({Success}));
    ASSERT_EQ(dumps().size(), 1);
    const On history = backendOn(QStringLiteral("history.sqlite"));
    EXPECT_EQ(history.scalar("SELECT count(*) FROM reads WHERE source = 'window' AND scope = 'whole'"
                             " AND outcome = 'complete' AND line = 'COM1' AND bus_address = 0"),
              1);
    // The read records the name of the dump file it wrote.
    EXPECT_EQ(history.scalar(QStringLiteral("SELECT count(*) FROM reads WHERE dump_file = '%1'").arg(dumps().front())), 1);

    const QString number = QString::fromLatin1(ImageGenerator().deviceNumber());
    // The CSV is asked for by device number; the program prints the path of the file it wrote.
    const CollectRun run = collect({"--history-csv", number, "--out", dir.filePath("history.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), dir.filePath("history.csv"));
    // The history's CSV must equal the window's own union CSV of the same image, with the window's
    // titles.
    EXPECT_EQ(dir.readFile("history.csv"),
              UnionCsv::render({controllerImage()}, form->L_Title1->text(), form->L_Title2->text()));

    // The same dump imported changes nothing.
    const CollectRun import = collect({"--import", dir.filePath("Data")});
    EXPECT_EQ(import.exitCode, 0) << import.err.toStdString();
    // The dump is already in the history, so nothing is added and the count of reads stays at one.
    EXPECT_TRUE(import.err.contains(QStringLiteral("Добавлено в историю: 0, уже были в ней: 1."))) << import.err.toStdString();
    EXPECT_EQ(history.scalar("SELECT count(*) FROM reads"), 1);
}

TEST_F(HistoryFeeds, AHistoryThatCannotBeWrittenSpeaksAfterTheReadAndChangesNothingOfIt)
{
    const QByteArray notADatabase = QByteArray("not a database\n").repeated(100);
    dir.writeFile("other.sqlite", notADatabase);
    dir.writeFile("Settings.ini",
                  "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n[History]\r\nDatabase=other.sqlite\r\n");
    readInWindow();
    // The read's success message comes first and the history's error second.
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts()[0], Success);
    EXPECT_TRUE(messages.texts()[1].startsWith(QStringLiteral("Ошибка при открытии истории ") + dir.filePath("other.sqlite")))
        << messages.texts()[1].toStdString();
    // The table still shows every slot, and a dump is still written despite the history failure.
    EXPECT_EQ(tableRows(form->table()), expectedRows(image, ReadInterval {}, Archive::SlotCount));
    EXPECT_EQ(dumps().size(), 1);
    EXPECT_EQ(dir.readFile("other.sqlite"), notADatabase);

    // zulan-collect: the same files and exit code, the history's message on stderr.
    const CollectRun run = collect({"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--csv"});
    EXPECT_EQ(run.exitCode, 0);
    // Two output lines: one for the dump and one for the CSV the run asked for.
    EXPECT_EQ(run.out.trimmed().split('\n').size(), 2) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Файл не является базой данных SQLite."))) << run.err.toStdString();
    EXPECT_EQ(dir.readFile("other.sqlite"), notADatabase);
}

TEST_F(HistoryFeeds, CollectorReadsAndImportedDumpsMeetInTheHistoryWindow)
{
    const QString db = dir.filePath("shared.sqlite");
    // --history points the collector at a file of its own, apart from the window's history.sqlite.
    const CollectRun run = collect({"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--history", db});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const On shared {db};
    EXPECT_EQ(shared.scalar("SELECT count(*) FROM reads WHERE source = 'collector' AND outcome = 'complete'"), 1);
    const qint64 entries = shared.scalar("SELECT count(*) FROM entries");
    EXPECT_GT(entries, 1000);

    // The window's own history gets the collector's dump through the menu.
    form->setDumpChooser([&](const QString&) { return QStringList {dir.filePath("out")}; });
    form->MenuHistoryImport->trigger();
    ASSERT_EQ(messages.texts().size(), 1);
    // The window's import must add exactly the entries the collector wrote.
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Добавлено в историю: 1, уже были в ней: 0. Новых записей: %1.")
                                                 .arg(entries)))
        << messages.texts()[0].toStdString();

    QUrl opened;
    // Records the URL instead of opening it, so the export can be checked without launching
    // anything.
    form->setFileOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    form->MenuHistory->trigger();
    THistoryForm* history = form->historyForm();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->LV_Controllers->topLevelItemCount(), 1);
    // The table has one row more than the entries shown, and entries with no entry_day are left
    // out of it.
    EXPECT_EQ(history->table().tableRowCount() - 1, entries - backendOn("history.sqlite").scalar(
                                                                   "SELECT count(*) FROM entries WHERE entry_day IS NULL"));
    EXPECT_EQ(history->FDE_From->date(), ImageGenerator().firstRecordDate());

    // A range of ten days, and the table's own SYLK export of it.
    const QDate from = ImageGenerator().firstRecordDate().addDays(5);
    history->FDE_From->setDate(from);
    history->FDE_To->setDate(from.addDays(9));
    history->FB_Show->click();
    const qint64 inRange = backendOn("history.sqlite").scalar(
        QStringLiteral("SELECT count(*) FROM entries WHERE entry_day BETWEEN %1 AND %2")
            .arg(from.toJulianDay())
            .arg(from.addDays(9).toJulianDay()));
    EXPECT_GT(inRange, 0);
    EXPECT_EQ(history->table().tableRowCount() - 1, inRange);
    EXPECT_EQ(history->L_Count->text(), QStringLiteral("Записей: %1").arg(inRange));
    history->FB_Export->click();
    // The export writes data.slk into the program folder and hands that file to the opener.
    EXPECT_EQ(opened, QUrl::fromLocalFile(dir.filePath("data.slk")));
    EXPECT_TRUE(dir.readFile("data.slk").startsWith("ID;"));
}

TEST_F(HistoryFeeds, EverySettingsBackupBeforeAWriteIsASnapshotAndAFailureSpeaksAfterTheWrite)
{
    // The settings bytes as the controller holds them before any write, i.e. the snapshot expected
    // for the first write.
    const QByteArray original = image.mid(MemoryImage::ConfigOffset, MemoryImage::ConfigSize);
    TOptionsForm* options = windows->OptionsForm;
    options->show();
    options->FRB_Art2->setChecked(true);
    options->FB_Read->click();
    ASSERT_TRUE(options->Loaded);
    options->findChild<QDoubleSpinBox*>("FSEF_Pk1")->setValue(9.1);
    // The first write: the history gains one settings read, no entries, and a snapshot matching
    // the original bytes by SHA-256.
    options->FlatButton1->click();
    const QStringList afterFirst = messages.texts();
    const On history = backendOn(QStringLiteral("history.sqlite"));
    EXPECT_EQ(history.scalar("SELECT count(*) FROM reads WHERE scope = 'settings'"), 1);
    EXPECT_EQ(history.scalar("SELECT count(*) FROM entries"), 0);
    EXPECT_EQ(history.scalar(QStringLiteral("SELECT count(*) FROM config_snapshots WHERE content_sha256 = '%1'")
                                 .arg(QString::fromLatin1(HistoryRead::sha256(original)))),
              1);

    // The history gone bad: the write goes on as before, the history's message after it.
    dir.writeFile("broken.sqlite", QByteArray("not a database\n").repeated(100));
    dir.writeFile("Settings.ini",
                  "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n[History]\r\nDatabase=broken.sqlite\r\n");
    options->findChild<QDoubleSpinBox*>("FSEF_Pk1")->setValue(7.3);
    options->FlatButton1->click();
    const QStringList all = messages.texts();
    // The second write repeats the first write's messages, then adds exactly one more, the history
    // error.
    ASSERT_EQ(all.size(), 2 * afterFirst.size() + 1) << all.join(" | ").toStdString();
    EXPECT_EQ(all.mid(afterFirst.size(), afterFirst.size()), afterFirst);
    EXPECT_TRUE(all.last().startsWith(QStringLiteral("Ошибка при открытии истории "))) << all.last().toStdString();
    // Each write leaves its own settings dump, even when the history is broken.
    EXPECT_EQ(QDir(dir.filePath("Data")).entryList({"*-settings*.zls"}, QDir::Files).size(), 2);
}

} // namespace

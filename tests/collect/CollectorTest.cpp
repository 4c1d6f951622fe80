/*
 * Runs the zulan-collect program as a child process against a VirtualController serving a
 * generated memory image, then checks its exit code, its stderr messages, the paths it prints on
 * stdout and the files it leaves. Each test gets a fresh TempDir holding a Settings.ini and a copy
 * of the program; startController links port 1 of that folder to the controller, and collect runs
 * the copy. collect hands the child's pid to setPid, so a controller observer thread can wait in
 * runningPid and then signal the child mid-read. readInWindow drives the GUI's own read of the
 * same controller, so dumps and tables from both paths can be compared byte for byte.
 */
#include "AppWindows.h"
#include "ArchiveRecords.h"
#include "CollectExitCode.h"
#include "CollectProgram.h"
#include "CsvWriter.h"
#include "DumpFile.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "MessageCapture.h"
#include "ModemSettings.h"
#include "ModalDriver.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "SylkWriter.h"
#include "TMainForm.h"
#include "ReadIntervalAnswer.h"
#include "TReadForm.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QDateEdit>
#include <QDir>
#include <QMap>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

// zulan-collect, run as the child process it is, against the virtual controller,
// and compared with the window's own read of the same controller.
namespace {

// The Ctrl-C test bounds the controller's request log by this count plus four requests per archive
// slot read.
constexpr int ConfigBlocks = 96;
// Exact stderr text expected on link failures; cases match it with contains, so surrounding output
// does not matter.
const QString LinkError =
    "Ошибка связи, при чтении данных.\nПроверьте правильность выбора COM порта и сетевого адреса.";
// Appended to LinkError only in the echoing-cable case; the dead-line case expects LinkError
// followed by a bare newline.
const QString Shorted = "\n\nВозможно замкнуты линии RxD и TxD в соеденительном кабеле.";

using Outcome = CollectProgram::Outcome;

class CollectorTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, image then dir, so dir exists before the body writes
    // into it.
    CollectorTest()
        : image(ImageGenerator().generate())
    {
        // Pins the Shift key state to not pressed for the whole test; the destructor hands it back
        // with nullopt.
        ShiftKey::setOverride(false);
        // A healthy line answers at once; the generous bound keeps a loaded machine from retrying.
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n");
        // The program finds Settings.ini and ports/ beside itself: a copy of it lives in the test's folder.
        program = CollectProgram::copyInto(dir, QStringLiteral(ZULAN_COLLECT_PATH));
    }
    // Restoring nullopt keeps the forced state from leaking into later tests in the same binary.
    ~CollectorTest() override { ShiftKey::setOverride(std::nullopt); }

    void startController()
    {
        // Must run before any collect that reads from the line; the tests that only query or
        // inspect the binary skip it.
        controller = std::make_unique<VirtualController>(image, 0);
        // An ASSERT in a helper returns from the helper only, so the calling test goes on after
        // recording the failure.
        ASSERT_TRUE(controller->start());
        // Makes port 1 resolvable from the program folder, which is why the cases pass "--port
        // COM1".
        ASSERT_TRUE(controller->linkAs(dir.programDir(), 1));
    }

    Outcome collect(const QStringList& arguments)
    {
        // The callback receives the child's pid as soon as it starts, which wakes any observer
        // blocked in runningPid.
        return CollectProgram::run(program, arguments, [this](qint64 pid) { setPid(pid); });
    }

    QStringList outFiles() const
    {
        // Hidden and system entries are included so a dot-named staging folder counts; a missing
        // folder yields an empty list.
        return QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The window's read of the same controller: "Прочитать статистику", the interval dialog answered.
    TMainForm* readInWindow(const ReadInterval& interval)
    {
        // A new AppWindows for each call, rooted in the same program folder, so it reads the same
        // Settings.ini and port links.
        windows = std::make_unique<AppWindows>(dir.programDir());
        TMainForm* form = windows->MainForm;
        form->show();
        // Registered before the click, because clicking opens the interval dialog modally and
        // would block until it is answered. The ASSERT inside returns from the lambda only.
        ModalDriver::whenModal([=](QWidget* modal) {
            auto* dialog = qobject_cast<TReadForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            answerReadInterval(*dialog, interval);
        });
        form->FB_Read->click();
        return form;
    }

    // Generated once per test; the controller serves it, and the quick-read test edits a copy of
    // it.
    QByteArray image;
    TempDir dir;
    QString program;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<AppWindows> windows;
    // Collects the texts of message boxes the window shows; the first test reads the last one.
    MessageCapture messages;
    // The lock is released before notify_all, so a woken waiter does not immediately block on the
    // mutex again.
    void setPid(qint64 value)
    {
        {
            const std::lock_guard<std::mutex> lock(m_pidMutex);
            m_pid = value;
        }
        m_pidSet.notify_all();
    }
    // The collector's process id once it runs; 0 if it does not within the time.
    qint64 runningPid(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_pidMutex);
        // The predicate covers both spurious wakeups and a pid set before the wait began. m_pid is
        // never cleared, so after an earlier run a waiter gets that run's pid at once.
        m_pidSet.wait_for(lock, timeout, [this] { return m_pid != 0; });
        return m_pid;
    }

private:
    std::mutex m_pidMutex;
    std::condition_variable m_pidSet;
    qint64 m_pid = 0;
};

// Runs the collector and then the window against the same controller, once for the whole archive
// and once for an interval, and compares every output file.
TEST_F(CollectorTest, ReadsGiveTheWindowsDumpAndTables)
{
    // Ten days past the first record keeps the three-day interval inside the archive.
    const QDate start = ImageGenerator().firstRecordDate().addDays(10);
    struct Case
    {
        const char* name;
        ReadInterval interval;
        QStringList arguments;
    };
    // The interval case gives --from in ISO form and --to as dd.MM.yyyy, so both accepted date
    // forms are exercised.
    const Case cases[] = {
        {"whole archive", ReadInterval{}, {}},
        {"interval", ReadInterval{false, start, start.addDays(3)},
         {"--from", start.toString(Qt::ISODate), "--to", start.addDays(3).toString("dd.MM.yyyy")}},
    };
    startController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are emptied so each case starts with no files; Data is where the window's
        // dump lands.
        QDir(dir.filePath("out")).removeRecursively();
        QDir(dir.filePath("Data")).removeRecursively();
        // Names are stamped with the time, so the expected name is tried for both before and
        // after; a run that crosses a minute boundary still matches one of them.
        const QDateTime before = QDateTime::currentDateTime();
        const Outcome run = collect(QStringList{"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--csv", "--slk"}
                                + c.arguments);
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_EQ(run.exitCode, CollectExitCode::Success) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Чтение статистики успешно завершено."));

        TMainForm* form = readInWindow(c.interval);
        ASSERT_EQ(messages.texts().last(), "Чтение статистики успешно завершено.");
        const QString label = form->L_DevNum->text();
        QString base;
        for (const QDateTime& time : {before, after}) {
            QString name = DumpFile::fileName(label, time);
            // Drops the four-character dump extension; each kind of file adds its own back.
            name.chop(4);
            // Interval runs append both ISO days, so 2024-05-11 to 2024-05-14 would add
            // "_2024-05-11_2024-05-14" to the stem.
            if (!c.interval.wholeArchive)
                name += "_" + c.interval.startDay.toString(Qt::ISODate) + "_" + c.interval.endDay.toString(Qt::ISODate);
            if (QFileInfo::exists(dir.filePath("out/" + name + ".csv")))
                base = name;
        }
        ASSERT_FALSE(base.isEmpty()) << outFiles().join(", ").toStdString();

        QStringList expectedFiles{base + ".csv", base + ".slk"};
        // Only the whole-archive read writes a .zls dump; it must be exactly MemoryImage::Size
        // bytes and equal to the window's single dump.
        if (c.interval.wholeArchive) {
            expectedFiles << base + ".zls";
            const QStringList windowDumps = QDir(dir.filePath("Data")).entryList({"*.zls"}, QDir::Files);
            ASSERT_EQ(windowDumps.size(), 1);
            const QByteArray dump = dir.readFile("out/" + base + ".zls");
            EXPECT_EQ(dump.size(), MemoryImage::Size);
            EXPECT_TRUE(dump == dir.readFile("Data/" + windowDumps.first()));
        }
        expectedFiles.sort();
        EXPECT_EQ(outFiles(), expectedFiles);
        // stdout lists one full path per written file; both sides are sorted so their order does
        // not matter.
        QStringList printed = run.out.split('\n', Qt::SkipEmptyParts);
        printed.sort();
        QStringList expectedPaths;
        for (const QString& file : expectedFiles)
            expectedPaths << dir.filePath("out/" + file);
        EXPECT_EQ(printed, expectedPaths);

        StatsTableModel& table = form->table();
        ASSERT_GT(table.tableRowCount(), 2);
        // The CSV must equal what CsvWriter makes of the window's table and two title labels, with
        // a byte order mark.
        EXPECT_EQ(dir.readFile("out/" + base + ".csv"),
                  CsvWriter::render(table, form->L_Title1->text(), form->L_Title2->text(),
                                    CsvWriter::ByteOrderMark::With));
        const SylkInput input{form->L_Title1->text(), form->L_Title2->text(), table.columnCountTotal(),
                              table.tableRowCount(), [&table](int column, int row) { return table.cell(column, row); }};
        // The SYLK file is compared in the locale's charset, as SylkWriter renders it.
        EXPECT_EQ(dir.readFile("out/" + base + ".slk"), SylkWriter::render(input, SylkWriter::localeCharset()));
        // Destroying the window before the next case lets readInWindow build a fresh one.
        windows.reset();
    }
}

// A second run in the same minute, or one that meets files of that name, takes
// the next free -2, -3, ... for all of its files together and leaves every
// earlier file as it was.
TEST_F(CollectorTest, ARunNeverReplacesEarlierOutput)
{
    startController();
    const QStringList arguments{"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--csv", "--slk"};
    const Outcome first = collect(arguments);
    ASSERT_EQ(first.exitCode, CollectExitCode::Success) << first.err.toStdString();
    const QStringList firstFiles = first.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(firstFiles.size(), 3);
    const QString firstDump = QFileInfo(firstFiles.first()).fileName();
    // The device label is the file name up to its "-YYYY-MM-DD@" date stamp.
    const QString label = firstDump.left(firstDump.indexOf(QRegularExpression("-\\d{4}-\\d{2}-\\d{2}@")));

    // Whichever minute the next run ends in, its plain name and its -2 are taken.
    const QDateTime now = QDateTime::currentDateTime();
    // Names for now, now plus one and now plus two minutes are occupied, so wherever the second
    // run ends its plain name and its -2 are taken.
    for (int minute = 0; minute < 3; ++minute) {
        QString name = DumpFile::fileName(label, now.addSecs(60 * minute));
        name.chop(4);
        // Where the first run's dump does not hold the plain name, a lone .slk takes it instead: a
        // clash on any one extension must move the whole set.
        if (!QFileInfo::exists(dir.filePath("out/" + name + ".zls")))
            dir.writeFile("out/" + name + ".slk", "not mine");
        dir.writeFile("out/" + name + "-2.zls", "not mine");
    }
    // Snapshot of every file and its bytes before the second run, to prove none of them was
    // touched.
    QMap<QString, QByteArray> before;
    for (const QString& file : outFiles())
        before[file] = dir.readFile("out/" + file);

    const Outcome second = collect(arguments);
    ASSERT_EQ(second.exitCode, CollectExitCode::Success) << second.err.toStdString();
    const QStringList secondFiles = second.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(secondFiles.size(), 3);
    const QString stem = QFileInfo(secondFiles.first()).completeBaseName();
    // The plain name and -2 are both taken, so the first free suffix is -3.
    EXPECT_TRUE(stem.endsWith("-3")) << stem.toStdString();
    for (const QString& path : secondFiles)
        EXPECT_EQ(QFileInfo(path).completeBaseName(), stem) << path.toStdString();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(dir.readFile("out/" + it.key()), it.value()) << it.key().toStdString();
    // Exactly three new files, one set, and nothing written under another name.
    EXPECT_EQ(outFiles().size(), before.size() + 3);
}

// An installed copy's query writes nothing, so it leaves no folder either: not
// in the documents folder, and not at the root when HOME is unset.
TEST_F(CollectorTest, AQueryOfAnInstalledCopyCreatesNoFolder)
{
    // Lays out prefix/bin beside prefix/share/applications, the way an installed copy sits, with a
    // home folder that must stay empty.
    dir.writeFile("prefix/share/applications/zulan-stat.desktop", "[Desktop Entry]\n");
    QDir().mkpath(dir.filePath("prefix/bin"));
    QDir().mkpath(dir.filePath("home"));
    const QString installed = dir.filePath("prefix/bin/zulan-collect");
    ASSERT_TRUE(QFile::copy(program, installed));
    // The copy gets the owner execute bit so the process can be started.
    QFile::setPermissions(installed, QFile::permissions(installed) | QFileDevice::ExeOwner);
    for (const bool withHome : {true, false}) {
        SCOPED_TRACE(withHome ? "HOME set" : "HOME unset");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With HOME and the XDG variables gone, a folder lookup falls back; the second pass leaves
        // HOME unset altogether.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
            environment.remove(name);
        if (withHome)
            environment.insert("HOME", dir.filePath("home"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(installed, {"--list-ports"});
        // waitForFinished returns false on timeout, so a hung query fails here instead of
        // blocking.
        ASSERT_TRUE(process.waitForFinished(CollectProgram::RunTimeoutMs));
        EXPECT_EQ(process.exitCode(), CollectExitCode::Success) << process.readAllStandardError().toStdString();
        EXPECT_EQ(QDir(dir.filePath("home")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // With HOME unset, a documents folder could resolve to the root; none may appear there.
        EXPECT_FALSE(QFileInfo::exists("/Documents"));
    }
}

// Each failure gets its own exit code and message, prints nothing on stdout and removes the output
// folder the run created.
TEST_F(CollectorTest, FailuresEndWithTheirCodeAndMessageAndLeaveNothing)
{
    startController();
    QDir().mkpath(dir.filePath("ports"));
    // A COM7 link to a target that does not exist, so opening that port fails.
    QFile::link("/nonexistent/tty", dir.filePath("ports/COM7"));
    // A plain file, so no folder can be made beneath it.
    dir.writeFile("file-in-the-way", "x");
    ControllerFaults shorted;
    // The controller echoes each request back, as a cable with RxD and TxD joined would.
    shorted.echoRequest = true;
    ControllerFaults deadAtSlot100;
    // The controller stops answering from slot 100 onward, after the configuration and the earlier
    // slots have been read.
    deadAtSlot100.silentFromAddress = Archive::slotAddress(100);
    struct Case
    {
        const char* name;
        ControllerFaults faults;
        QStringList arguments;
        int exitCode;
        QStringList said;
    };
    const QStringList out{"--out", dir.filePath("out")};
    const Case cases[] = {
        {"port missing", {}, QStringList{"--port", "COM7", "--bus", "0"} + out, CollectExitCode::PortError,
         {"Ошибка инициализации COM порта.", "COM7"}},
        {"shorted cable", shorted, QStringList{"--port", "COM1", "--bus", "0", "--csv"} + out,
         CollectExitCode::LinkErrorBase + LinkBadReplyCode, {LinkError + Shorted, "Код ошибки связи: 10"}},
        // The command line's timeouts win over Settings.ini's generous ones.
        {"line dead from slot 100", deadAtSlot100,
         QStringList{"--port", "COM1", "--bus", "0", "--repeat", "1", "--byte-timeout", "20"} + out,
         CollectExitCode::LinkErrorBase + LinkNoReply, {LinkError + "\n", "Код ошибки связи: 3"}},
        {"output folder impossible", {}, {"--port", "COM1", "--bus", "0", "--out", dir.filePath("file-in-the-way/out")},
         CollectExitCode::OutputError, {dir.filePath("file-in-the-way/out")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with no faults pass an empty set, clearing whatever the previous case installed.
        controller->setFaults(c.faults);
        const Outcome run = collect(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        for (const QString& text : c.said)
            EXPECT_TRUE(run.err.contains(text)) << run.err.toStdString();
        // Nothing is listed on stdout when no file was kept.
        EXPECT_TRUE(run.out.isEmpty());
        // The run made the folder, and leaves none behind.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    }
    // After the runs the controller's last received bytes are "+++ATZ\r", what closing the port
    // sends.
    EXPECT_TRUE(waitFor([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
}

// Only what the run created goes: a folder that was there before stays, and so
// does anything in it.
TEST_F(CollectorTest, AFailedRunRemovesOnlyTheEmptyFoldersItMade)
{
    // Silent from slot 2, so every run fails early with no reply and exercises only the cleanup.
    startController();
    ControllerFaults dead;
    dead.silentFromAddress = Archive::slotAddress(2);
    controller->setFaults(dead);
    QDir().mkpath(dir.filePath("there/before"));
    dir.writeFile("kept/note.txt", "mine");
    struct Case
    {
        const char* out;
        QStringList existAfterwards;
        QStringList goneAfterwards;
    };
    // Cases: three new levels all removed; only the new innermost folder removed; an existing
    // empty folder kept; an existing folder kept with its file.
    const Case cases[] = {
        {"new/deeper/out", {}, {"new"}},
        {"there/before/out", {"there/before"}, {"there/before/out"}},
        {"there/before", {"there/before"}, {}},
        {"kept", {"kept/note.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Outcome run = collect({"--port", "COM1", "--bus", "0", "--repeat", "1", "--byte-timeout", "20", "--csv",
                                     "--out", dir.filePath(c.out)});
        EXPECT_EQ(run.exitCode, CollectExitCode::LinkErrorBase + LinkNoReply) << run.err.toStdString();
        for (const QString& path : c.existAfterwards)
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(path))) << path.toStdString();
        for (const QString& path : c.goneAfterwards)
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(path))) << path.toStdString();
    }
    // The existing folder is left empty, so nothing from the failed runs stayed inside it.
    EXPECT_EQ(QDir(dir.filePath("there/before")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(dir.readFile("kept/note.txt"), "mine");
}

TEST_F(CollectorTest, CtrlCStopsWithTheInterruptedCodeThePortClosedAndNoFile)
{
    startController();
    // The observer runs on each request; at slot 100's address it waits up to two seconds for the
    // child's pid and sends SIGINT.
    controller->setRequestObserver([this](const RequestLogEntry& entry) {
        if (entry.address != Archive::slotAddress(100))
            return;
        if (const qint64 pid = runningPid(std::chrono::seconds(2)); pid != 0)
            ::kill(pid_t(pid), SIGINT);
    });
    const Outcome run = collect({"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--csv", "--slk"});

    EXPECT_EQ(run.exitCode, CollectExitCode::Interrupted) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    EXPECT_FALSE(run.err.contains("успешно"));
    // Stopped at the next slot, not at the end.
    const qsizetype requests = controller->requestLog().size();
    // At least the configuration blocks and four requests for each of the first hundred slots were
    // made, and at most two slots more: the stop came within a slot.
    EXPECT_GE(requests, ConfigBlocks + 4 * 100);
    EXPECT_LE(requests, ConfigBlocks + 4 * 102);
    // The port was closed the usual way, and is free again.
    EXPECT_TRUE(waitFor([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
    // Opening port 1 afresh succeeds only if the interrupted collector released it.
    Tmcf link(dir.programDir());
    link.OpenPort(1, 9600);
    EXPECT_EQ(link.LastError(), LinkOk);
    link.ClosePort();
}

TEST_F(CollectorTest, AKilledRunsStagingFolderIsClearedByTheNextRun)
{
    startController();
    // As in the Ctrl-C test, but SIGKILL gives the child no chance to clean up.
    controller->setRequestObserver([this](const RequestLogEntry& entry) {
        if (entry.address != Archive::slotAddress(100))
            return;
        if (const qint64 pid = runningPid(std::chrono::seconds(2)); pid != 0)
            ::kill(pid_t(pid), SIGKILL);
    });
    const QStringList arguments{"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--quick"};
    const Outcome killed = collect(arguments);
    // A killed child is reported with exit code -1; any other code means the kill did not land.
    ASSERT_EQ(killed.exitCode, -1) << "not killed: " << killed.err.toStdString();
    const QStringList left = outFiles();
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    // All that survives the kill is one dot-prefixed staging entry.
    EXPECT_TRUE(left.first().startsWith(".zulan-collect-"));

    // Clearing the observer lets the next run read to the end.
    controller->setRequestObserver({});
    const Outcome next = collect(arguments);
    ASSERT_EQ(next.exitCode, CollectExitCode::Success) << next.err.toStdString();
    // The message saying no full dump of this device is in the folder shows the quick read took
    // nothing from the staging left by the killed run.
    EXPECT_TRUE(next.err.contains("Полного дампа этого прибора в папке нет")) << "nothing taken from the killed run";
    const QStringList files = outFiles();
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    // The leftover staging entry is gone, and only the finished dump remains.
    EXPECT_TRUE(files.first().endsWith(".zls"));
}

TEST_F(CollectorTest, ThroughAModemTheReadGivesWhatTheCableGives)
{
    startController();
    ModemSettings modem;
    modem.enabled = true;
    controller->setModem(modem);
    // The device by its path, no ports/COMn link needed; blanks in the number as the phone book has them.
    const Outcome dialed = collect({"--port", controller->slavePath(), "--bus", "0", "--out", dir.filePath("modem"),
                                    "--modem", "--phone", "555 1234", "--tone"});
    ASSERT_EQ(dialed.exitCode, CollectExitCode::Success) << dialed.err.toStdString();
    // Not a terminal: the wait is said once, with its bound.
    EXPECT_EQ(dialed.err.count("Набор номера 555 1234: ждём ответа модема, не дольше 120 с\n"), 1)
        << dialed.err.toStdString();
    EXPECT_TRUE(dialed.err.contains("Соединение установлено.\nCONNECT 9600\n")) << dialed.err.toStdString();
    EXPECT_TRUE(dialed.err.contains("Чтение статистики успешно завершено."));
    // The modem is reset and then dialled in tone mode because of --tone.
    EXPECT_TRUE(controller->receivedBytes().contains("ATZ\rATDT555 1234\r"));
    // Closing the port after the read is the hang-up.
    EXPECT_TRUE(waitFor([&] { return !controller->modemConnected(); }));

    // Modem off, then the same device read over the cable; the two dumps must be byte for byte
    // equal.
    controller->setModem({});
    const Outcome direct = collect({"--port", "COM1", "--bus", "0", "--out", dir.filePath("cable")});
    ASSERT_EQ(direct.exitCode, CollectExitCode::Success) << direct.err.toStdString();
    const QStringList modemDumps = QDir(dir.filePath("modem")).entryList({"*.zls"}, QDir::Files);
    const QStringList cableDumps = QDir(dir.filePath("cable")).entryList({"*.zls"}, QDir::Files);
    ASSERT_EQ(modemDumps.size(), 1);
    ASSERT_EQ(cableDumps.size(), 1);
    EXPECT_TRUE(dir.readFile("modem/" + modemDumps.first()) == dir.readFile("cable/" + cableDumps.first()));
}

TEST_F(CollectorTest, AFailedDialEndsWithTheDialCodePortClosedAndNoFile)
{
    startController();
    struct Case
    {
        const char* name;
        bool modemThere;
        QByteArray dialResult;
        int connectDelayMs;
        QStringList extra;
        QString said;
    };
    // Cases: the modem answers BUSY; no modem answers at all; the connect comes after 60 s but
    // --dial-timeout allows 1 s.
    const Case cases[] = {
        {"busy", true, "BUSY", 10, {}, "Ошибка дозвона: BUSY"},
        {"no modem", false, {}, 10, {}, "Модем не обнаружен."},
        {"no answer in time", true, "CONNECT 9600", 60000, {"--dial-timeout", "1"},
         "Модем не ответил на набор номера за 1 с."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModemSettings modem;
        modem.enabled = c.modemThere;
        modem.dialResult = c.dialResult;
        modem.connectDelayMs = c.connectDelayMs;
        controller->setModem(modem);
        // Cleared per case, so the dial check below sees only this run's bytes.
        controller->clearReceivedBytes();
        const Outcome run = collect(QStringList{"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"),
                                                "--modem", "--phone", "123", "--csv"}
                                    + c.extra);
        EXPECT_EQ(run.exitCode, CollectExitCode::DialError) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // Not even an empty output folder may remain.
        EXPECT_EQ(outFiles(), QStringList());
        // Settings.ini says nothing of the dial mode: pulse, as the modem window has it.
        if (c.modemThere) {
            // Without --tone and with nothing in Settings.ini, the dial is pulse: ATDP.
            EXPECT_TRUE(controller->receivedBytes().contains("ATDP123\r"));
        }
        // Reopening port 1 proves the failed dial left it closed.
        Tmcf link(dir.programDir());
        link.OpenPort(1, 9600);
        EXPECT_EQ(link.LastError(), LinkOk);
        link.ClosePort();
    }
}

TEST_F(CollectorTest, QuickReadTakesUnchangedSlotsFromTheNewestDumpInTheOutputFolder)
{
    // The last word of the run on it.
    const auto skipped = [](const QString& said) {
        // Matches the run's final line with the skipped count and the dump it took blocks from; -1
        // means that line is missing.
        static const QRegularExpression count("\nПропущено: (\\d+) \\(блоки взяты из ([^)]+)\\)\n$");
        const QRegularExpressionMatch match = count.match(said);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    startController();
    const QStringList quick{"--port", "COM1", "--bus", "0", "--out", dir.filePath("out"), "--quick"};
    const Outcome first = collect(quick);
    ASSERT_EQ(first.exitCode, CollectExitCode::Success) << first.err.toStdString();
    // The first quick read finds no earlier dump, so it reads the whole archive and says so last.
    EXPECT_TRUE(first.err.endsWith("Полного дампа этого прибора в папке нет: архив прочитан целиком.\n"))
        << first.err.toStdString();

    // Ten slots emptied since: they, and only the slots the dump lacks whole, come from the line.
    QByteArray changed = image;
    // Slots 20 to 29 are overwritten with 0xFF, so the dump on disk no longer matches them.
    changed.replace(Archive::slotAddress(20), 10 * Archive::SlotSize, QByteArray(10 * Archive::SlotSize, '\xFF'));
    controller->setImage(changed);
    const Outcome second = collect(quick);
    ASSERT_EQ(second.exitCode, CollectExitCode::Success) << second.err.toStdString();
    // More than 2000 slots came from the earlier dump, not from the line.
    EXPECT_GT(skipped(second.err), 2 * 1000) << second.err.toStdString();
    // stderr names the first run's dump path as the source of the skipped blocks.
    EXPECT_TRUE(second.err.contains(first.out.trimmed())) << "compared with the first read's dump";

    // A full read into a separate folder gives the reference the quick dump must equal byte for
    // byte.
    const Outcome full = collect({"--port", "COM1", "--bus", "0", "--out", dir.filePath("full")});
    ASSERT_EQ(full.exitCode, CollectExitCode::Success) << full.err.toStdString();
    const QString quickDump = second.out.trimmed();
    const QString fullDump = full.out.trimmed();
    ASSERT_TRUE(quickDump.endsWith(".zls")) << quickDump.toStdString();
    QFile quickFile(quickDump);
    QFile fullFile(fullDump);
    ASSERT_TRUE(quickFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fullFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(quickFile.readAll() == fullFile.readAll());
}

TEST_F(CollectorTest, ListPortsShowsTheLinksOfTheProgramFolder)
{
    startController();
    const Outcome run = collect({"--list-ports"});
    ASSERT_EQ(run.exitCode, CollectExitCode::Success) << run.err.toStdString();
    const QStringList lines = run.out.split('\n');
    // Finds the line naming a port, whitespace collapsed, or an empty string when the port is not
    // listed.
    const auto line = [&](const QString& port) {
        for (const QString& l : lines)
            if (l.trimmed().startsWith(port + " "))
                return l.simplified();
        return QString();
    };
    // COM1 shows the controller's device path and the assigned state.
    EXPECT_EQ(line("COM1"), "COM1 " + controller->slavePath() + " назначен") << run.out.toStdString();
    // COM16 has no link and shows its default device; COM17 is not listed at all.
    EXPECT_TRUE(line("COM16").startsWith("COM16 /dev/ttyS15 ")) << run.out.toStdString();
    EXPECT_TRUE(line("COM17").isEmpty());
    EXPECT_TRUE(run.out.contains("по умолчанию — ссылки нет")) << run.out.toStdString();

    // A long by-id name keeps the states in one column.
    const QString longName = dir.filePath("usb-FTDI_FT232R_USB_UART_A10KZQ9X_with_a_rather_long_name-if00-port0");
    ASSERT_TRUE(QFile::link(controller->slavePath(), longName));
    QFile::remove(dir.filePath("ports/COM2"));
    ASSERT_TRUE(QFile::link(longName, dir.filePath("ports/COM2")));
    const Outcome wide = collect({"--list-ports"});
    QSet<qsizetype> stateColumns;
    for (const QString& l : wide.out.split('\n')) {
        if (!l.startsWith("  COM"))
            continue;
        // Every port line ends with one of the three state words; all of them must start at the
        // same column.
        const QRegularExpressionMatch state = QRegularExpression(" (назначен|по умолчанию|отсутствует)$").match(l);
        ASSERT_TRUE(state.hasMatch()) << l.toStdString();
        stateColumns << state.capturedStart(1);
    }
    EXPECT_EQ(stateColumns.size(), 1) << wide.out.toStdString();
}

TEST_F(CollectorTest, LinksNoWidgets)
{
    // ldd is needed to list the copy's shared libraries; without it the test is skipped.
    const QString ldd = QStandardPaths::findExecutable("ldd");
    if (ldd.isEmpty())
        GTEST_SKIP() << "ldd is not on PATH";
    QProcess process;
    process.start(ldd, {program});
    ASSERT_TRUE(process.waitForFinished(CollectProgram::RunTimeoutMs));
    const QString libraries = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    // The collector links Qt Core but not Qt Widgets.
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
}

} // namespace

/*
 * Runs the collect program's due mode as a child process against virtual controllers that are
 * linked into a temporary program directory as serial ports, and checks its summary, dumps, traces
 * and history. The fixture writes Settings.ini and copies the program in its constructor, then
 * skips or fails in SetUp according to the history backend. Its helpers build the command line,
 * and every run gets the same --history argument. summary() turns the printed table into a map
 * from site to outcome. dueSignalled() starts a thread from the run's started callback; that
 * thread signals the child once the controller has seen enough requests. SharedHistoryTest reuses
 * the fixture on PostgreSQL so that two processes compete for the same claims.
 */
#include "CollectExitCode.h"
#include "CollectProgram.h"
#include "HistoryBackend.h"
#include "ImageGenerator.h"
#include "ModemSettings.h"
#include "TempDir.h"
#include "VirtualController.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

// zulan-collect --due, run as the child process it is, against virtual
// controllers and virtual modems on pseudo-terminals, with its history on
// SQLite or on a real PostgreSQL server shared by several such processes.
namespace {

using Kind = HistoryBackend::Kind;
using Outcome = CollectProgram::Outcome;

// Passed as --lease. A killed host's claim keeps other hosts off for this long, so the take-over
// loop below has to keep polling past it.
constexpr int LeaseSeconds = 5;
// The deadline for that polling, set well beyond the five-second lease.
constexpr int TakeOverDeadlineMs = 30000;
// The signal is sent only after the controller has logged this many requests, so it lands in the
// middle of a read and not before the port opens.
constexpr int ReadUnderWayRequests = 20;
constexpr int ReadUnderWayTimeoutMs = 20000;
// Slows the controller enough that a read is still running when the signal arrives. The tests set
// it back to 0 before the follow-up run.
constexpr int PacedBaudRate = 9600;
// The program prints this when no site is due. The tests expect it while a killed host's claim is
// still within its lease.
const QString NothingDue = QStringLiteral("Ни одному объекту не пора читаться.");

class FleetTest : public ::testing::Test
{
protected:
    // Defaults to SQLite. The settings give two repeats and 1000 ms timeouts for both direct and
    // modem links, and the path returned by copyInto is the one every run starts.
    explicit FleetTest(Kind kind = Kind::Sqlite)
        : backend(kind)
    {
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n"
                                      "ModemRepeat=2\r\nModemTimeout=1000\r\n");
        program = CollectProgram::copyInto(dir, QStringLiteral(ZULAN_COLLECT_PATH));
    }

    void SetUp() override
    {
        // An unavailable backend, such as a missing PostgreSQL server, skips the test. A broken
        // backend fails it.
        if (backend.unavailable())
            GTEST_SKIP() << backend.unavailable()->toStdString();
        ASSERT_FALSE(backend.broken()) << backend.broken()->toStdString();
    }

    QString history() const
    {
        const HistoryLocation location = backend.location();
        return location.backend() == HistoryLocation::Backend::Sqlite ? location.filePath() : QStringLiteral("postgresql://");
    }

    VirtualController& controllerOn(int port, std::uint8_t bus, const QByteArray& image = ImageGenerator().generate())
    {
        // The controllers are held through unique_ptr, so the returned reference stays valid when
        // the vector reallocates on later calls. EXPECT is used because ASSERT cannot return from
        // a function that returns a reference.
        controllers.push_back(std::make_unique<VirtualController>(image, bus));
        EXPECT_TRUE(controllers.back()->start());
        EXPECT_TRUE(controllers.back()->linkAs(dir.programDir(), port));
        return *controllers.back();
    }

    Outcome collect(QStringList arguments, const std::function<void(qint64)>& started = {})
    {
        // --history is always added last, after the caller's arguments.
        arguments << "--history" << history();
        return CollectProgram::run(program, arguments, started);
    }

    Outcome due(const QStringList& ports, const QStringList& more = {})
    {
        // Output and logs go into the temporary directory. The extra arguments in more come after
        // --lease.
        return collect(QStringList{"--due", "--ports", ports.join(','), "--out", dir.filePath("out"), "--log",
                                   dir.filePath("logs"), "--lease", QString::number(LeaseSeconds)}
                       + more);
    }

    void addSite(const QStringList& arguments)
    {
        const Outcome added = collect(QStringList{"--site-add"} + arguments);
        // An ASSERT inside a void helper only leaves the helper, so the calling test keeps running
        // after a failed add.
        ASSERT_EQ(added.exitCode, CollectExitCode::Success) << added.err.toStdString();
    }

    // The summary's rows: site name to outcome.
    static QMap<QString, QString> summary(const QString& out)
    {
        // A later line with the same site name replaces the earlier one, because QMap::insert
        // overwrites.
        QMap<QString, QString> rows;
        // A row is a name without spaces, an outcome that may contain single spaces, a whole count
        // and a number with one decimal, separated by runs of two or more spaces. For example
        // "north  прочитан  12  3.4" maps north to прочитан. Lines that do not match, such as
        // headers, are skipped.
        static const QRegularExpression row(QStringLiteral("^(\\S+)  +(.+?)  +(\\d+)  +\\d+\\.\\d$"));
        for (const QString& line : out.split('\n')) {
            const QRegularExpressionMatch match = row.match(line);
            if (match.hasMatch())
                rows.insert(match.captured(1), match.captured(2));
        }
        return rows;
    }

    // A due run on these ports that gets the signal once its read is under way.
    Outcome dueSignalled(const QStringList& ports, VirtualController& controller, int signal)
    {
        // Declared outside the callback so that it can be joined after the child has exited.
        std::thread sender;
        const Outcome outcome = collect(
            {"--due", "--ports", ports.join(','), "--out", dir.filePath("out"), "--lease", QString::number(LeaseSeconds)},
            [&](qint64 pid) {
                // A zero pid gets no signal.
                if (pid == 0)
                    return;
                // The controller is captured by reference and the pid and signal by value, because
                // the callback's own frame is gone by the time the thread runs.
                sender = std::thread([&controller, pid, signal] {
                    EXPECT_TRUE(controller.waitForRequestLog(ReadUnderWayRequests, ReadUnderWayTimeoutMs));
                    ::kill(pid_t(pid), signal);
                });
            });
        // Joined before returning, so the thread has finished with the controller before the test
        // goes on and changes it.
        sender.join();
        return outcome;
    }

    QStringList dumpsOf(const QString& site) const
    {
        // Dumps are stored per site under out/<site>; only files with the .zls extension are
        // counted.
        return QDir(dir.filePath("out/" + site)).entryList({"*.zls"}, QDir::Files);
    }

    // Members are destroyed in reverse order, so the controllers linked into this directory go
    // away before the directory does.
    TempDir dir;
    HistoryBackend backend;
    QString program;
    std::vector<std::unique_ptr<VirtualController>> controllers;
};

TEST_F(FleetTest, ADueRunReadsExactlyTheDueSitesRecordsOutcomesAndLeavesATrace)
{
    // The controllers sit on ports 1 and 2 at buses 0 and 3. Of the four sites, mute's bus 9 has
    // no controller and gone's port 3 has no device linked, so exactly two sites can be read.
    VirtualController& first = controllerOn(1, 0);
    VirtualController& second = controllerOn(2, 3);
    addSite({"north", "--port", "COM1", "--bus", "0"});
    addSite({"south", "--port", "COM2", "--bus", "3"});
    addSite({"mute", "--port", "COM2", "--bus", "9"});
    addSite({"gone", "--port", "COM3", "--bus", "0"});

    const Outcome run = due({"COM1", "COM2", "COM3"});
    // One read failed while others succeeded, so the whole run reports SomeFailed rather than
    // Success.
    EXPECT_EQ(run.exitCode, CollectExitCode::SomeFailed) << run.err.toStdString();
    const QMap<QString, QString> rows = summary(run.out);
    EXPECT_EQ(rows.value("north"), "прочитан") << run.out.toStdString();
    EXPECT_EQ(rows.value("south"), "прочитан");
    EXPECT_EQ(rows.value("mute"), "ошибка связи, код 3");
    EXPECT_EQ(rows.value("gone"), "порт COM3 не открылся");
    EXPECT_EQ(dumpsOf("north").size(), 1);
    EXPECT_EQ(dumpsOf("south").size(), 1);
    // A failed read leaves no dump.
    EXPECT_TRUE(dumpsOf("mute").isEmpty());
    // Progress into a pipe: a line per tenth, each with date, time and site.
    static const QRegularExpression progress(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d north: .*: (\\d+)%$"),
                                             QRegularExpression::MultilineOption);
    QStringList percents;
    for (QRegularExpressionMatchIterator it = progress.globalMatch(run.err); it.hasNext();)
        percents << it.next().captured(1);
    EXPECT_TRUE(percents.contains("50")) << run.err.toStdString();
    // The limit allows at most twelve progress lines for each of the two stages.
    EXPECT_LE(percents.size(), 2 * 12) << "not one line per tenth of its two stages: " << percents.join(' ').toStdString();

    // The failed read's trace: where, and every exchange with its date and time.
    const QStringList traces = QDir(dir.filePath("logs")).entryList({"mute-*.log"}, QDir::Files);
    // Only the failed site mute is checked for a trace, and exactly one trace file is expected for
    // it.
    ASSERT_EQ(traces.size(), 1);
    const QString trace = QString::fromUtf8(dir.readFile("logs/" + traces.first()));
    EXPECT_TRUE(trace.contains("Порт: COM2\n"));
    EXPECT_TRUE(trace.contains("Сетевой адрес: 9\n"));
    EXPECT_TRUE(trace.contains("Итог: ошибка связи, код 3\n"));
    static const QRegularExpression sent(QStringLiteral("\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\t→\t00 09 52 "));
    // Each sent line carries a timestamp with milliseconds; at least two sends are expected for
    // the bus-9 request.
    EXPECT_GE(trace.count(sent), 2) << trace.toStdString();

    // Read ones wait for their interval, failed ones for their retry: only the new site is due.
    addSite({"late", "--port", "COM1", "--bus", "0"});
    // Cleared so that an empty log afterwards proves the second run never touched COM2.
    second.clearRequestLog();
    const Outcome again = due({"COM1", "COM2", "COM3"});
    EXPECT_EQ(again.exitCode, CollectExitCode::Success) << again.err.toStdString();
    // north and south wait for their interval, while mute and gone wait for their retry, so only
    // the newly added site late is read.
    EXPECT_EQ(summary(again.out).keys(), QStringList{"late"}) << again.out.toStdString();
    EXPECT_TRUE(second.requestLog().isEmpty());
    EXPECT_GT(first.requestLog().size(), 0);

    const Outcome list = collect({"--site-list"});
    // The list shows north's port, bus, interval, outcome and device number, and shows a dash
    // where a failed site has no device number.
    for (const char* line : {"north +COM1 +0 +24 ч .*прочитан +00012345", "mute .*ошибка связи, код 3 +—",
                             "gone .*порт COM3 не открылся"})
        EXPECT_TRUE(list.out.contains(QRegularExpression(QString::fromUtf8(line)))) << line << list.out.toStdString();
}

TEST_F(FleetTest, ASwappedControllerIsFlaggedAndKeptApart)
{
    VirtualController& controller = controllerOn(1, 0);
    addSite({"north", "--port", "COM1", "--bus", "0"});
    ASSERT_EQ(due({"COM1"}).exitCode, CollectExitCode::Success);
    const QString entriesOfFirst =
        "SELECT count(*) FROM entries e JOIN controllers c ON c.id = e.controller_id WHERE c.device_number = '00012345'";
    // Counts the history entries stored under device 00012345, for comparison after the swap.
    const qint64 firstEntries = backend.scalar(entriesOfFirst);
    ASSERT_GT(firstEntries, 0);

    controller.setImage(ImageGenerator(54321).generate());
    // Clearing due_at on every site makes them due again without waiting.
    ASSERT_TRUE(backend.execute("UPDATE sites SET due_at = NULL")); // a day later
    const Outcome swapped = due({"COM1"});
    // The read still succeeds, and its outcome names both the new and the old device number.
    EXPECT_EQ(summary(swapped.out).value("north"), "прочитан; другой прибор: №00054321 вместо №00012345")
        << swapped.out.toStdString();
    EXPECT_TRUE(collect({"--site-list"}).out.contains("00012345 ! сменился на 00054321"));
    // The new device gets its own controller row, and the first device's entries keep their count,
    // so the two histories stay separate.
    EXPECT_EQ(backend.scalar("SELECT count(*) FROM controllers"), 2);
    EXPECT_EQ(backend.scalar(entriesOfFirst), firstEntries);
}

TEST_F(FleetTest, SigtermEndsTheRunWithThePortClosedAndNoSiteClaimed)
{
    VirtualController& controller = controllerOn(1, 0);
    // Paced so that the read is still running when SIGTERM arrives.
    controller.setBaudRate(PacedBaudRate);
    addSite({"north", "--port", "COM1", "--bus", "0"});
    const Outcome stopped = dueSignalled({"COM1"}, controller, SIGTERM);
    EXPECT_EQ(stopped.exitCode, CollectExitCode::Interrupted) << stopped.err.toStdString();
    EXPECT_EQ(summary(stopped.out).value("north"), "прервано");
    // The interrupted run releases its claim and writes no dump, so the site stays due.
    EXPECT_EQ(backend.scalar("SELECT count(*) FROM sites WHERE claimed_by IS NOT NULL"), 0);
    EXPECT_TRUE(dumpsOf("north").isEmpty());
    // Still due, and the port free for the next run.
    controller.setBaudRate(0);
    // The next run can open COM1 again and reads the site.
    EXPECT_EQ(summary(due({"COM1"}).out).value("north"), "прочитан");
}

class SharedHistoryTest : public FleetTest
{
protected:
    // The same fixture, with the history on a PostgreSQL server that several processes share.
    SharedHistoryTest()
        : FleetTest(Kind::Postgres)
    {
    }
};

TEST_F(SharedHistoryTest, TwoHostsRacingOverTheSameSitesReadEachOnce)
{
    // Both controllers answer through enabled virtual modems on COM5 and COM6. The four sites are
    // dialled at 5550 to 5553, and every site is on bus 0.
    ModemSettings modem;
    modem.enabled = true;
    VirtualController& five = controllerOn(5, 0);
    VirtualController& six = controllerOn(6, 0);
    five.setModem(modem);
    six.setModem(modem);
    const QStringList sites{"north", "south", "east", "west"};
    for (int i = 0; i < sites.size(); ++i)
        addSite({sites[i], "--phone", QString::number(5550 + i), "--bus", "0"});

    Outcome hostA;
    Outcome hostB;
    // Host B runs in a second thread while host A runs on this one, so both processes claim sites
    // from the shared history at the same time.
    std::thread other([&] { hostB = collect({"--due", "--modems", "COM6", "--out", dir.filePath("out")}); });
    hostA = collect({"--due", "--modems", "COM5", "--out", dir.filePath("out")});
    other.join();
    EXPECT_EQ(hostA.exitCode, CollectExitCode::Success) << hostA.err.toStdString();
    EXPECT_EQ(hostB.exitCode, CollectExitCode::Success) << hostB.err.toStdString();
    QStringList read = summary(hostA.out).keys() + summary(hostB.out).keys();
    read.sort();
    QStringList expected = sites;
    expected.sort();
    EXPECT_EQ(read, expected) << hostA.out.toStdString() << hostB.out.toStdString();
    // Each of the four sites is dialled exactly once across both modems, which shows that no site
    // was claimed by both hosts.
    EXPECT_EQ(five.receivedBytes().count("ATD") + six.receivedBytes().count("ATD"), sites.size());
    for (const QString& site : sites)
        EXPECT_EQ(dumpsOf(site).size(), 1) << site.toStdString();
}

TEST_F(SharedHistoryTest, AHostKilledMidReadLeavesItsSiteToAnotherAfterTheLease)
{
    VirtualController& controller = controllerOn(1, 0);
    controller.setBaudRate(PacedBaudRate);
    addSite({"north", "--port", "COM1", "--bus", "0"});
    // SIGKILL gives the child no chance to release its claim, so the claim stays until its lease
    // runs out. The outcome is not checked.
    dueSignalled({"COM1"}, controller, SIGKILL);
    controller.setBaudRate(0);

    // Its claim holds another host off for the lease, then the site is the other's.
    EXPECT_TRUE(due({"COM1"}).out.contains(NothingDue));
    QString outcome;
    const QDeadlineTimer deadline(TakeOverDeadlineMs);
    // Keeps running due passes until one of them reports north or the 30-second deadline expires.
    while (outcome.isEmpty() && !deadline.hasExpired())
        outcome = summary(due({"COM1"}).out).value("north");
    EXPECT_EQ(outcome, "прочитан");
    EXPECT_EQ(dumpsOf("north").size(), 1);
}

} // namespace

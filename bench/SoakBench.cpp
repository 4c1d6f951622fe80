// Whole statistics reads in a row through the real main window against the
// virtual controller on an unpaced line, with faults at one exchange in a
// hundred. Per read: whether it matches the undisturbed archive or ended with
// the link message, its time, resident memory, heap in use and open file
// descriptors; at the end the growth of memory and descriptors and the
// slowest read against the first.
//
//     soak [READS] [--seed N] [--all-faults]
//
// The faults are random, but every read draws as many of each kind: exactly
// one in every window of 100 requests, at a random position in it, the kinds
// taken from a bag that holds each kind equally often, shuffled for each read.
// A late reply costs far more than a few extra bytes, so reads that drew
// different numbers and kinds of faults would differ in time by what they
// drew rather than by any slowdown of the program.
//
// By default the faults are the ones the link recovers from (silence, a short,
// late, held or dripping reply, extra bytes), so every read must match the
// archive. --all-faults adds a bad checksum, an echo and garbage, which end a
// read with the link message.
#include "AppWindows.h"
#include "ArchiveRows.h"
#include "ArchiveRecords.h"
#include "ConfigTransfer.h"
#include "EntryRow.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "MessageBox.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "TMainForm.h"
#include "ReadIntervalAnswer.h"
#include "TReadForm.h"
#include "VirtualController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace {

constexpr int DefaultReads = 20;
constexpr int FaultWindow = 100;
// Two attempts, three polls a byte: a missed reply costs little on a fast line.
constexpr char Settings[] = "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=20\r\n";
constexpr int ByteWaitMs = 3 * 12;
// Late past the attempt's byte wait, it lands while the link pauses before
// its retry and is drained; the retry gets its own reply. From about 170 ms
// on it would land in the retry's byte wait instead, with the retry's reply
// queued behind it: at 200 ms that left under 10 ms to spare, and a scheduling
// hiccup of the shared machine cut about one read in six short with the link
// message.
constexpr int LateReplyMs = 120;
constexpr int ExtraByteCount = 7;
constexpr double RssTarget = 0.05;
constexpr double SlowestTarget = 1.2;
// Requests of a whole read with no fault: the settings, then every block of every slot.
constexpr int UndisturbedRequests = ConfigArea::BlockCount + Archive::SlotCount * Archive::BlocksPerSlot;
// Only windows that lie wholly inside every whole read get a fault, so each
// read meets all of its faults.
constexpr int FaultWindows = UndisturbedRequests / FaultWindow;

const QString Matches = "matches archive";
const QString LinkMessage = "link message";
const QString SuccessText = "Чтение статистики успешно завершено.";
const QString LinkError =
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.";

long residentKiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// What the allocator has handed out and not had back, in every arena: unlike
// the resident size it leaves out freed memory the allocator keeps.
long heapInUseKiB()
{
    const struct mallinfo2 heap = mallinfo2();
    return long((heap.uordblks + heap.hblkhd) / 1024);
}

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// The first six the link recovers from with its second attempt.
enum class FaultKind { Silent, Short, Late, Held, Drip, ExtraBytes, BadChecksum, Echo, Garbage };
constexpr int RecoverableKinds = 6;
constexpr int AllKinds = 9;

const char* kindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::Silent: return "silent";
    case FaultKind::Short: return "short";
    case FaultKind::Late: return "late";
    case FaultKind::Held: return "held";
    case FaultKind::Drip: return "dripping";
    case FaultKind::ExtraBytes: return "extra bytes";
    case FaultKind::BadChecksum: return "bad checksum";
    case FaultKind::Echo: return "echo";
    case FaultKind::Garbage: return "garbage";
    }
    return "";
}

// A fault on the request that comes `requestsAhead` requests from now (1: the next one).
ControllerFaults faultAhead(FaultKind kind, int requestsAhead)
{
    ControllerFaults f;
    f.faultFromRequest = requestsAhead;
    f.faultRequests = 1;
    switch (kind) {
    case FaultKind::Silent: f.silentReply = true; break;
    case FaultKind::Short: f.shortReply = true; break;
    case FaultKind::Late: f.lateReply = requestsAhead; f.lateReplyMs = LateReplyMs; break;
    case FaultKind::Held: f.heldReply = requestsAhead; break;
    case FaultKind::Drip: f.dripByteMs = ByteWaitMs / 3; break;
    case FaultKind::ExtraBytes: f.extraBytes = ExtraByteCount; break;
    case FaultKind::BadChecksum: f.badChecksum = true; break;
    case FaultKind::Echo: f.echoRequest = true; break;
    case FaultKind::Garbage: f.garbageReply = true; break;
    }
    return f;
}

struct ScheduledFault
{
    int request = 0; // counted from 0 at the start of the read
    FaultKind kind = FaultKind::Silent;
};

std::vector<FaultKind> faultBag(int kinds)
{
    std::vector<FaultKind> bag;
    for (int i = 0; i < FaultWindows; ++i)
        bag.push_back(FaultKind(i % kinds));
    return bag;
}

// The same kinds in the same numbers for every read; the order and the
// positions are drawn anew. A fault never stands on the last request of its
// window, so the request after a faulty one (the retry) is always clean: two
// failures in a row exhaust the two attempts, which is the link message's case
// and --all-faults's business.
std::vector<ScheduledFault> drawSchedule(std::mt19937& random, int kinds)
{
    std::vector<FaultKind> bag = faultBag(kinds);
    std::shuffle(bag.begin(), bag.end(), random);
    std::vector<ScheduledFault> schedule;
    std::uniform_int_distribution<int> position(0, FaultWindow - 2);
    for (int w = 0; w < FaultWindows; ++w)
        schedule.push_back({w * FaultWindow + position(random), bag[std::size_t(w)]});
    return schedule;
}

// Aims each scheduled fault at its request as the requests come in, on the
// controller's thread.
class FaultInjector
{
public:
    explicit FaultInjector(VirtualController& controller) : m_controller(controller) {}

    void start(std::vector<ScheduledFault> schedule)
    {
        std::lock_guard lock(m_mutex);
        m_schedule = std::move(schedule);
        m_next = 0;
        m_requests = 0;
        m_controller.setFaults(m_schedule.empty() ? ControllerFaults {}
                                                  : faultAhead(m_schedule[0].kind, m_schedule[0].request + 1));
    }

    void onRequest()
    {
        std::lock_guard lock(m_mutex);
        const int request = m_requests++;
        if (m_next >= m_schedule.size() || request != m_schedule[m_next].request)
            return;
        // Setting faults restarts the controller's request numbers: the next request is 1.
        if (++m_next < m_schedule.size())
            m_controller.setFaults(faultAhead(m_schedule[m_next].kind, m_schedule[m_next].request - request));
        else
            m_controller.setFaults({});
    }

    int faultsMet() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_next);
    }

private:
    VirtualController& m_controller;
    mutable std::mutex m_mutex;
    std::vector<ScheduledFault> m_schedule;
    std::size_t m_next = 0;
    int m_requests = 0;
};

void answerIntervalDialog()
{
    QTimer::singleShot(5, [] {
        if (auto* dialog = qobject_cast<TReadForm*>(QApplication::activeModalWidget())) {
            answerReadInterval(*dialog);
        } else {
            answerIntervalDialog();
        }
    });
}

struct Read
{
    int number = 0;
    QString result;
    double seconds = 0;
    long rss = 0;
    long heap = 0;
    int fds = 0;
    int exchanges = 0;
    int faults = 0;
};

// Reads that end early at a link error are shorter: per exchange they compare.
double perExchangeMs(const Read& read)
{
    return read.exchanges > 0 ? read.seconds * 1e3 / read.exchanges : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int reads = DefaultReads;
    auto seed = std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    bool allFaults = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seed" && i + 1 < args.size())
            seed = args[++i].toUInt();
        else if (args[i] == "--all-faults")
            allFaults = true;
        else if (args[i].toInt() > 0)
            reads = args[i].toInt();
        else {
            std::fprintf(stderr, "usage: soak [READS] [--seed N] [--all-faults]\n");
            return 2;
        }
    }
    const int kinds = allFaults ? AllKinds : RecoverableKinds;
    std::printf("soak: %d whole reads, seed %u; in every read one fault in each of the first %d windows of %d "
                "requests, at a random position, the kinds (%s) from a shuffled bag that holds each equally often\n",
                reads, seed, FaultWindows, FaultWindow, allFaults ? "all" : "those the link recovers from");
    const std::vector<FaultKind> bag = faultBag(kinds);
    std::printf("faults in every read:");
    for (int k = 0; k < kinds; ++k)
        std::printf("%s %d %s", k == 0 ? "" : ",", int(std::count(bag.begin(), bag.end(), FaultKind(k))),
                    kindName(FaultKind(k)));
    std::printf(" (late: %d ms)\n", LateReplyMs);

    QStringList shown;
    MessageBox::setRecorder([&shown](const MessageBox::Shown& box) {
        shown << box.text;
        return true;
    });
    ShiftKey::setOverride(false);

    const QByteArray image = ImageGenerator().generate();
    const std::vector<QStringList> truth = expectedRows(image, ReadInterval{});
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";
    QFile settings(programDir + "Settings.ini");
    if (!settings.open(QIODevice::WriteOnly) || settings.write(Settings) < 0)
        return 1;
    settings.close();

    VirtualController controller(image, 0);
    if (!controller.start() || !controller.linkAs(programDir, 1)) {
        std::fprintf(stderr, "cannot start the virtual controller\n");
        return 1;
    }
    std::mt19937 random(seed);
    FaultInjector faults(controller);
    controller.setRequestObserver([&faults](const RequestLogEntry&) { faults.onRequest(); });

    AppWindows windows(programDir);
    TMainForm* form = windows.MainForm;
    form->show();

    std::vector<Read> results;
    std::printf("\n%4s  %-22s  %9s  %6s  %8s  %12s  %10s  %10s  %4s\n", "read", "result", "exchanges", "faults",
                "time s", "ms/exchange", "RSS KiB", "heap KiB", "fds");
    for (int i = 0; i < reads; ++i) {
        shown.clear();
        // The controller's own records live in this process too: keep them from counting.
        controller.clearRequestLog();
        controller.clearReceivedBytes();
        // Drawn here, not as requests come in, so that a seed repeats every read's faults.
        faults.start(drawSchedule(random, kinds));
        QDir(programDir + "Data").removeRecursively();
        answerIntervalDialog();
        QElapsedTimer clock;
        clock.start();
        form->FB_Read->click();
        Read read;
        read.number = i + 1;
        read.seconds = double(clock.nsecsElapsed()) / 1e9;
        read.exchanges = int(controller.requestLog().size());
        read.faults = faults.faultsMet();
        if (shown == QStringList {SuccessText})
            read.result = tableRows(form->table()) == truth ? Matches : "WRONG DATA AS SUCCESS";
        else if (shown.size() == 1 && shown.front().startsWith(LinkError))
            read.result = LinkMessage;
        else
            read.result = "UNEXPECTED: " + shown.join(" | ").left(40);
        read.rss = residentKiB();
        read.heap = heapInUseKiB();
        read.fds = openDescriptors();
        results.push_back(read);
        std::printf("%4d  %-22s  %9d  %6d  %8.2f  %12.3f  %10ld  %10ld  %4d\n", i + 1, qPrintable(read.result),
                    read.exchanges, read.faults, read.seconds, perExchangeMs(read), read.rss, read.heap, read.fds);
        std::fflush(stdout);
    }
    controller.setRequestObserver({});
    faults.start({});

    const Read& first = results.front();
    const Read& last = results.back();
    const double growth = double(last.rss - first.rss) / double(first.rss);
    const bool allSound = std::all_of(results.begin(), results.end(), [](const Read& r) {
        return r.result == Matches || r.result == LinkMessage;
    });
    std::printf("\nRSS after the last read against after the first: %+.1f %% (%ld -> %ld KiB; target within %.0f %%)\n",
                growth * 100, first.rss, last.rss, RssTarget * 100);
    std::printf("heap in use after the last read against after the first: %+.1f %% (%ld -> %ld KiB)\n",
                double(last.heap - first.heap) * 100 / double(first.heap), first.heap, last.heap);
    std::printf("open descriptors: %d after the first read, %d after the last (target unchanged)\n", first.fds,
                last.fds);
    // A read the link message cut short did less work: only whole reads compare by time.
    std::vector<Read> whole;
    std::copy_if(results.begin(), results.end(), std::back_inserter(whole),
                 [](const Read& r) { return r.result == Matches; });
    if (whole.empty()) {
        std::printf("slowest read against the first: no read went to the end, see per exchange\n");
    } else {
        const Read& slowest = *std::max_element(whole.begin(), whole.end(),
                                                [](const Read& a, const Read& b) { return a.seconds < b.seconds; });
        std::printf("slowest whole read against the first: %.2f (read %d, %.2f s against %.2f s of read %d; "
                    "target %.1f or less",
                    slowest.seconds / whole.front().seconds, slowest.number, slowest.seconds, whole.front().seconds,
                    whole.front().number, SlowestTarget);
        if (whole.size() < results.size())
            std::printf("; %d read(s) cut short by the link message left out", int(results.size() - whole.size()));
        std::printf(")\n");
    }
    const auto slowestPerExchange = std::max_element(
        results.begin(), results.end(), [](const Read& a, const Read& b) { return perExchangeMs(a) < perExchangeMs(b); });
    std::printf("slowest read per exchange against the first: %.2f (read %d, %.3f ms against %.3f ms)\n",
                perExchangeMs(*slowestPerExchange) / perExchangeMs(first), int(slowestPerExchange - results.begin()) + 1,
                perExchangeMs(*slowestPerExchange), perExchangeMs(first));
    std::printf("every read matched the archive or ended with the link message: %s\n", allSound ? "yes" : "NO");
    return allSound ? 0 : 1;
}

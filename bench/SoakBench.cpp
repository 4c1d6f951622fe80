// Whole statistics reads in a row through the real main window against the
// virtual controller on an unpaced line, with a random fault at about one
// exchange in a hundred. Per read: whether it matches the undisturbed archive
// or ended with the link message, its time, resident memory and open file
// descriptors; at the end the growth of memory and descriptors and the
// slowest read against the first.
//
//     soak [READS] [--seed N] [--all-faults]
//
// By default the faults are the ones the link recovers from (silence, a short,
// late, held or dripping reply, extra bytes), so every read must match the
// archive and the reads are alike in cost. --all-faults adds a bad checksum, an
// echo and garbage, which end a read with the link message.
#include "AppWindows.h"
#include "ArchiveRecords.h"
#include "EntryRow.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "MessageBox.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "TMainForm.h"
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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <unistd.h>

namespace {

constexpr int kDefaultReads = 20;
constexpr int kFaultOneIn = 100;
// Two attempts, three polls a byte: a missed reply costs little on a fast line.
constexpr char kSettings[] = "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=20\r\n";
constexpr int kByteWaitMs = 3 * 12;
constexpr double kRssTarget = 0.05;
constexpr double kSlowestTarget = 1.2;

const QString kSuccess = "Чтение статистики успешно завершено.";
const QString kLinkError =
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.";

long residentKiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// One fault, aimed at the request after the one that drew it.
ControllerFaults drawFault(std::mt19937& random, bool allFaults)
{
    ControllerFaults f;
    f.faultFromRequest = 1;
    f.faultRequests = 1;
    const int kinds = allFaults ? 9 : 6;
    switch (std::uniform_int_distribution<int>(0, kinds - 1)(random)) {
    case 0: f.silentReply = true; break;
    case 1: f.shortReply = true; break;
    case 2: f.lateReply = 1; f.lateReplyMs = 200; break;
    case 3: f.heldReply = 1; break;
    case 4: f.dripByteMs = kByteWaitMs / 3; break;
    case 5: f.extraBytes = 7; break;
    case 6: f.badChecksum = true; break;
    case 7: f.echoRequest = true; break;
    default: f.garbageReply = true; break;
    }
    return f;
}

std::vector<QStringList> archiveRows(const QByteArray& image)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < Archive::SlotCount; ++i) {
        ArchiveSlot slot;
        std::memcpy(slot.bytes.data(), image.constData() + Archive::slotAddress(i), Archive::SlotSize);
        const SlotEntries decoded = slot.decode(ReadInterval {});
        for (int e = 0; e < decoded.count; ++e)
            rows.push_back(EntryRow::cells(decoded.entries[e], std::uint16_t(rows.size() + 1)));
    }
    return rows;
}

bool tableMatches(const StatsTableModel& table, const std::vector<QStringList>& rows)
{
    if (table.tableRowCount() != int(rows.size()) + 1)
        return false;
    for (int r = 1; r < table.tableRowCount(); ++r)
        for (int c = 0; c < TableLayout::ColumnCount; ++c)
            if (table.cell(c, r) != rows[std::size_t(r - 1)][c])
                return false;
    return true;
}

void answerIntervalDialog()
{
    QTimer::singleShot(5, [] {
        if (auto* dialog = qobject_cast<TReadForm*>(QApplication::activeModalWidget())) {
            dialog->mxFCB_ReadAll->click();
            dialog->FB_Continue->click();
        } else {
            answerIntervalDialog();
        }
    });
}

struct Read
{
    QString result;
    double seconds = 0;
    long rss = 0;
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

    int reads = kDefaultReads;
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
    std::printf("soak: %d whole reads, a fault at one exchange in %d (%s), seed %u\n", reads, kFaultOneIn,
                allFaults ? "all kinds" : "recoverable kinds", seed);

    QStringList shown;
    MessageBox::setRecorder([&shown](const MessageBox::Shown& box) {
        shown << box.text;
        return true;
    });
    ShiftKey::setOverride(false);

    const QByteArray image = ImageGenerator().generate();
    const std::vector<QStringList> truth = archiveRows(image);
    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";
    QFile settings(programDir + "Settings.ini");
    if (!settings.open(QIODevice::WriteOnly) || settings.write(kSettings) < 0)
        return 1;
    settings.close();

    VirtualController controller(image, 0);
    if (!controller.start() || !controller.linkAs(programDir, 1)) {
        std::fprintf(stderr, "cannot start the virtual controller\n");
        return 1;
    }
    std::mt19937 random(seed);
    std::mutex randomLock;
    std::atomic<int> injected {0};
    std::atomic<bool> faultPending {false};
    // Drawn on the controller's thread as each request comes in, for the next one.
    controller.setRequestObserver([&](const RequestLogEntry&) {
        std::lock_guard lock(randomLock);
        if (std::uniform_int_distribution<int>(1, kFaultOneIn)(random) == 1) {
            controller.setFaults(drawFault(random, allFaults));
            faultPending = true;
            ++injected;
        } else if (faultPending) {
            controller.setFaults({});
            faultPending = false;
        }
    });

    AppWindows windows(programDir);
    TMainForm* form = windows.MainForm;
    form->show();

    std::vector<Read> results;
    std::printf("\n%4s  %-22s  %9s  %6s  %8s  %12s  %10s  %4s\n", "read", "result", "exchanges", "faults", "time s",
                "ms/exchange", "RSS KiB", "fds");
    for (int i = 0; i < reads; ++i) {
        shown.clear();
        // The controller's own records live in this process too: keep them from counting.
        controller.clearRequestLog();
        controller.clearReceivedBytes();
        injected = 0;
        QDir(programDir + "Data").removeRecursively();
        answerIntervalDialog();
        QElapsedTimer clock;
        clock.start();
        form->FB_Read->click();
        Read read;
        read.seconds = double(clock.nsecsElapsed()) / 1e9;
        read.exchanges = int(controller.requestLog().size());
        read.faults = injected;
        if (shown == QStringList {kSuccess})
            read.result = tableMatches(form->table(), truth) ? "matches archive" : "WRONG DATA AS SUCCESS";
        else if (shown.size() == 1 && shown.front().startsWith(kLinkError))
            read.result = "link message";
        else
            read.result = "UNEXPECTED: " + shown.join(" | ").left(40);
        read.rss = residentKiB();
        read.fds = openDescriptors();
        results.push_back(read);
        std::printf("%4d  %-22s  %9d  %6d  %8.2f  %12.3f  %10ld  %4d\n", i + 1, qPrintable(read.result),
                    read.exchanges, read.faults, read.seconds, perExchangeMs(read), read.rss, read.fds);
        std::fflush(stdout);
    }
    controller.setRequestObserver({});

    const Read& first = results.front();
    const Read& last = results.back();
    const auto slowest = std::max_element(results.begin(), results.end(),
                                          [](const Read& a, const Read& b) { return a.seconds < b.seconds; });
    const double growth = double(last.rss - first.rss) / double(first.rss);
    const bool allSound = std::all_of(results.begin(), results.end(), [](const Read& r) {
        return r.result == "matches archive" || r.result == "link message";
    });
    std::printf("\nRSS after the last read against after the first: %+.1f %% (%ld -> %ld KiB; target within %.0f %%)\n",
                growth * 100, first.rss, last.rss, kRssTarget * 100);
    std::printf("open descriptors: %d after the first read, %d after the last (target unchanged)\n", first.fds,
                last.fds);
    std::printf("slowest read against the first: %.2f (read %d, %.2f s against %.2f s; target 1.2 or less)\n",
                slowest->seconds / first.seconds, int(slowest - results.begin()) + 1, slowest->seconds, first.seconds);
    const auto slowestPerExchange = std::max_element(
        results.begin(), results.end(), [](const Read& a, const Read& b) { return perExchangeMs(a) < perExchangeMs(b); });
    std::printf("slowest read per exchange against the first: %.2f (read %d, %.3f ms against %.3f ms)\n",
                perExchangeMs(*slowestPerExchange) / perExchangeMs(first), int(slowestPerExchange - results.begin()) + 1,
                perExchangeMs(*slowestPerExchange), perExchangeMs(first));
    std::printf("every read matched the archive or ended with the link message: %s\n", allSound ? "yes" : "NO");
    return allSound ? 0 : 1;
}

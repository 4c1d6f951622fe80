/*
 * Builds a history of about 100,000 entries for one controller, measures adding a read, then
 * measures reading the entries back into a StatsTableModel. This is done for SQLite and for
 * PostgreSQL, and the figures are printed side by side. measure opens the backend's database, and
 * fill must succeed before query runs. Both fill the same Figures and bail out on the first
 * unexpected status or count. fill first writes 47 ring reads and one double-form read, then times
 * three more double reads whose first half repeats the previous read. query times the whole
 * history and one month.
 */
#include "HistoryBackend.h"
#include "HistoryDatabase.h"
#include "HistoryQuery.h"
#include "HistoryRead.h"
#include "HistoryTable.h"
#include "HistoryWriter.h"
#include "MedianTime.h"
#include "RingImages.h"
#include "StatsTableModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

// The history at the size of several heating seasons: adding a whole read to
// 100,000 entries of one controller, and reading them back into the table.
// SQLite always; PostgreSQL beside it when the PG* variables name a server.
namespace {

constexpr int RingReads = 47;      // 47 x 1920 extended entries, then 5 x 1920 double ones: 99,840
constexpr int AddRuns = 3;
constexpr int QueryRuns = 5;
// The index of the first double-form entry, right after all entries of the ring reads.
constexpr int DoubleBase = RingReads * Archive::SlotCount;
const char* const DeviceNumber = "00012345";

// Plain entry k: the same bytes in whichever half of whichever read it stands.
SlotBuilder::Half plainHalf(int k)
{
    SlotBuilder::Half half;
    half.stamp = RingImages::stampOf(RingImages::entryTime(k));
    half.values[0] = std::int8_t(k % 100);
    return half;
}

// A whole read of double-form slots: 3840 plain entries, k0 + i and k1 + i.
MemoryImage doubleImage(int k0, int k1)
{
    MemoryImage image = RingImages::withDevice(DeviceNumber);
    for (int i = 0; i < Archive::SlotCount; ++i)
        RingImages::putSlot(image, i, SlotBuilder::doubled(plainHalf(k0 + i), plainHalf(k1 + i)));
    return image;
}

HistoryRead readOf(const MemoryImage& image, int number)
{
    HistoryRead read;
    // Each read starts a day later per number and lasts 300 seconds.
    read.startedAt = RingImages::entryTime(0).addDays(number);
    read.endedAt = read.startedAt.addSecs(300);
    read.line = QStringLiteral("COM1");
    read.image = image;
    return read;
}

struct Figures
{
    qint64 entries = 0;
    double addMs = 0;
    double wholeMs = 0;
    double monthMs = 0;
    int newPerAdd = 0;
};

bool fill(HistoryDatabase& database, Figures& figures)
{
    HistoryWriter writer(database);
    for (int r = 1; r <= RingReads; ++r) {
        if (writer.add(readOf(RingImages::ringImage(r * Archive::SlotCount, DeviceNumber), r)).status
            != HistoryWriter::Status::Added)
            return false;
    }
    // The first double read: every later one knows half of its entries.
    if (writer.add(readOf(doubleImage(DoubleBase, DoubleBase + Archive::SlotCount), RingReads + 1)).status
        != HistoryWriter::Status::Added)
        return false;
    std::vector<double> times;
    for (int run = 1; run <= AddRuns; ++run) {
        // Run n covers entries k0 to k0 + 2 * SlotCount - 1, with k0 = DoubleBase + n * SlotCount.
        // The read before it ended at k0 + SlotCount - 1, so exactly the first half is already
        // stored. For example, run 1 repeats entries DoubleBase + SlotCount onward from the first
        // double read.
        const int k0 = DoubleBase + run * Archive::SlotCount;
        const HistoryRead read = readOf(doubleImage(k0, k0 + Archive::SlotCount), RingReads + 1 + run);
        QElapsedTimer timer;
        // The image is built before the timer starts, so only add is measured.
        timer.start();
        const HistoryWriter::Result result = writer.add(read);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (result.status != HistoryWriter::Status::Added)
            return false;
        figures.newPerAdd = result.newEntries;
        if (result.newEntries != Archive::SlotCount)
            return false; // not half known: the figure would measure something else
    }
    std::sort(times.begin(), times.end());
    // With three sorted times, index 1 is the median.
    figures.addMs = times[times.size() / 2];
    return true;
}

bool query(HistoryDatabase& database, Figures& figures)
{
    HistoryQuery query(database);
    const std::optional<HistoryController> controller = query.controller(QString::fromLatin1(DeviceNumber));
    // An id of 0 is taken as no controller.
    if (!controller || controller->id == 0)
        return false;
    figures.entries = controller->entryCount;
    bool ok = true;
    StatsTableModel table;
    figures.wholeMs = medianMs(QueryRuns, [&] {
        const auto entries = query.entries(controller->id, {}, {}, true);
        // Once ok turns false, later runs skip the check but are still timed. The filled row count
        // must equal the controller's entry count.
        ok = ok && entries && HistoryTable::fill(table, *entries) == figures.entries;
    });
    // The month starts one year after the first stored day and ends the day before the same day of
    // the following month; for example, day 10 through day 9.
    const QDate from = controller->firstDay.addYears(1);
    figures.monthMs = medianMs(QueryRuns, [&] {
        const auto entries = query.entries(controller->id, from, from.addMonths(1).addDays(-1), false);
        ok = ok && entries && HistoryTable::fill(table, *entries) > 0;
    });
    return ok;
}

std::optional<Figures> measure(HistoryBackend::Kind kind)
{
    HistoryBackend backend(kind);
    if (backend.unavailable() || backend.broken()) {
        std::printf("%s: %s\n", qPrintable(HistoryBackend::name(kind)),
                    qPrintable(backend.unavailable().value_or(backend.broken().value_or(QString()))));
        return std::nullopt;
    }
    HistoryDatabase database(backend.location());
    Figures figures;
    if (!fill(database, figures) || !query(database, figures)) {
        std::printf("%s: %s\n", qPrintable(HistoryBackend::name(kind)), qPrintable(database.errorText()));
        return std::nullopt;
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Figures> sqlite = measure(HistoryBackend::Kind::Sqlite);
    const std::optional<Figures> postgres = measure(HistoryBackend::Kind::Postgres);
    // The member pointer picks which double to print, with one decimal, or "-" when that backend
    // gave no figures.
    const auto column = [](const std::optional<Figures>& f, double Figures::*field) {
        return f ? QString::number((*f).*field, 'f', 1) : QStringLiteral("-");
    };
    std::printf("%-58s %10s %10s %8s\n", "", "SQLite", "PostgreSQL", "target");
    std::printf("%-58s %10s %10s %8s\n", "entries in the history",
                sqlite ? qPrintable(QString::number(sqlite->entries)) : "-",
                postgres ? qPrintable(QString::number(postgres->entries)) : "-", "");
    std::printf("%-58s %10s %10s %8s\n", "add a whole read, 3840 entries, half known (ms, median of 3)",
                qPrintable(column(sqlite, &Figures::addMs)), qPrintable(column(postgres, &Figures::addMs)), "< 200");
    std::printf("%-58s %10s %10s %8s\n", "every entry into the table model (ms, median of 5)",
                qPrintable(column(sqlite, &Figures::wholeMs)), qPrintable(column(postgres, &Figures::wholeMs)), "< 150");
    std::printf("%-58s %10s %10s %8s\n", "one month into the table model (ms, median of 5)",
                qPrintable(column(sqlite, &Figures::monthMs)), qPrintable(column(postgres, &Figures::monthMs)), "< 20");
    // Only SQLite decides the exit status; a missing PostgreSQL server is not a failure.
    return sqlite ? 0 : 1;
}

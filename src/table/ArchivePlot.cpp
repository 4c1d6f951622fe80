/*
 * Turns the statistics table into fourteen time-ordered series for plotting. Rows with a readable
 * date become entries sorted by time, and the typical gap between entries sets a threshold above
 * which a gap counts as a pause. Each entry's fourteen cells are then parsed once and appended to
 * their series, and a new segment starts after a missing value or a pause. Series keeps all of its
 * points in one list with the indices where segments start, and its lookups binary-search those
 * indices.
 */
#include "ArchivePlot.h"

#include "LocalTimeCache.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <algorithm>
#include <vector>

namespace {

// Table columns of Tд1..Tд4, Tнор, Tср, Tкм; circuit 2 sits 8 columns further on.
constexpr std::array<int, ArchivePlot::ValuesPerCircuit> Circuit1Columns = {2, 3, 4, 5, 6, 7, 9};
constexpr int Circuit2Shift = 8;
// Digits that cannot overflow an int.
constexpr qsizetype MaxFastDigits = 9;

// Covers what the fast path in cellNumber declines, such as more digits, a plus sign or
// surrounding spaces, reading them as QString::toInt does.
bool fallbackNumber(const QString& text, int& number)
{
    bool isNumber = false;
    number = text.toInt(&isNumber);
    return isNumber;
}

struct Entry
{
    qint64 time;
    int row;
};

// Row 0 is never read. Rows with empty date text are skipped without being counted; only non-empty
// text that does not parse adds to undated.
std::vector<Entry> datedEntries(const StatsTableModel& table, int& undated)
{
    std::vector<Entry> entries;
    entries.reserve(std::size_t(std::max(0, table.tableRowCount() - 1)));
    undated = 0;
    LocalTimeCache times;
    for (int row = 1; row < table.tableRowCount(); ++row) {
        const QString& text = table.cellView(TableLayout::DateColumn, row);
        if (const std::optional<qint64> time = times.msecsOf(text))
            entries.push_back({*time, row});
        else if (!text.isEmpty())
            ++undated;
    }
    // Stable, so entries of the same minute keep the table's order, which a date sort keeps too.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return entries;
}

// The table writes plain decimal integers; anything else goes the slow, general way.
bool cellNumber(const QString& text, int& number)
{
    const qsizetype size = text.size();
    // Example: "-12" gives at = 1, the loop builds 12 and the sign makes -12; "1.5" meets '.' and
    // goes to toInt, which refuses it.
    qsizetype at = size > 0 && text[0] == u'-' ? 1 : 0;
    if (at == size) // empty or a lone "-"
        return false;
    if (size - at > MaxFastDigits)
        return fallbackNumber(text, number);
    int value = 0;
    for (; at < size; ++at) {
        const char16_t ch = text[at].unicode();
        if (ch < u'0' || ch > u'9')
            return fallbackNumber(text, number);
        value = value * 10 + (ch - u'0');
    }
    number = text[0] == u'-' ? -value : value;
    return true;
}

// pauseBefore[k]: entry k follows entry k - 1 after a pause in the recording.
std::vector<bool> pauses(const std::vector<Entry>& entries)
{
    std::vector<qint64> steps;
    steps.reserve(entries.size());
    for (std::size_t k = 1; k < entries.size(); ++k) {
        // Zero steps (entries in the same minute) are left out so that duplicates cannot pull the
        // typical step down to 0.
        const qint64 step = entries[k].time - entries[k - 1].time;
        if (step > 0)
            steps.push_back(step);
    }
    std::vector<bool> pauseBefore(entries.size(), false);
    if (steps.empty())
        return pauseBefore;
    // nth_element only puts the middle element in place (the upper median for an even count),
    // which is all that is needed and avoids a full sort.
    const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    // With entries every 10 minutes, the median is 600000 ms and longest is 1800000 ms, so a
    // 40-minute gap counts as a pause and a 20-minute gap does not.
    const qint64 longest = *middle * ArchivePlot::PauseFactor;
    for (std::size_t k = 1; k < entries.size(); ++k)
        pauseBefore[k] = entries[k].time - entries[k - 1].time > longest;
    return pauseBefore;
}

} // namespace

int ArchivePlot::tableColumn(int circuit, int value)
{
    // Circuit 2, value 6 (Tкм) gives 9 + 8 = 17; any circuit other than 2 is treated as circuit 1.
    return Circuit1Columns[std::size_t(value)] + (circuit == 2 ? Circuit2Shift : 0);
}

QString ArchivePlot::valueName(int value)
{
    return TableLayout::headerTexts().at(Circuit1Columns[std::size_t(value)]);
}

qsizetype ArchivePlot::Series::segmentOf(qsizetype k) const
{
    // With segmentStarts {0, 5, 9} and k = 6, upper_bound stops at 9 (index 2), so the segment is
    // 1.
    return qsizetype(std::upper_bound(segmentStarts.begin(), segmentStarts.end(), k) - segmentStarts.begin()) - 1;
}

bool ArchivePlot::Series::startsSegment(qsizetype k) const
{
    return std::binary_search(segmentStarts.begin(), segmentStarts.end(), k);
}

QList<ArchivePlot::Segment> ArchivePlot::Series::segments() const
{
    QList<Segment> result;
    for (qsizetype i = 0; i < segmentStarts.size(); ++i) {
        const qsizetype end = i + 1 < segmentStarts.size() ? segmentStarts[i + 1] : points.size();
        result.append(points.mid(segmentStarts[i], end - segmentStarts[i]));
    }
    return result;
}

const ArchivePlot::Series& ArchivePlot::series(int circuit, int value) const
{
    // Series are stored circuit by circuit: circuit 2, value 3 sits at index 7 + 3 = 10.
    return m_series[std::size_t((circuit - 1) * ValuesPerCircuit + value)];
}

ArchivePlot ArchivePlot::fromTable(const StatsTableModel& table)
{
    ArchivePlot plot;
    const std::vector<Entry> entries = datedEntries(table, plot.m_undatedRowCount);
    const std::vector<bool> pauseBefore = pauses(entries);
    plot.m_entryCount = int(entries.size());
    if (!entries.empty()) {
        plot.m_firstTime = entries.front().time;
        plot.m_lastTime = entries.back().time;
    }

    // Entry by entry rather than series by series: each row is fetched once.
    std::array<std::ptrdiff_t, SeriesCount> lastWithValue;
    // The start is -2 rather than -1 so that, for the first entry, -2 + 1 differs from k = 0 and
    // each series' first point starts a segment.
    lastWithValue.fill(-2);
    for (std::size_t i = 0; i < plot.m_series.size(); ++i)
        plot.m_series[i].tableColumn = tableColumn(int(i) / ValuesPerCircuit + 1, int(i) % ValuesPerCircuit);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        for (std::size_t i = 0; i < plot.m_series.size(); ++i) {
            Series& series = plot.m_series[i];
            int number = 0;
            if (!cellNumber(table.cellView(series.tableColumn, entries[k].row), number))
                continue;
            // A segment goes on only from one entry to the very next one, both with a value.
            if (lastWithValue[i] + 1 != std::ptrdiff_t(k) || pauseBefore[k])
                series.segmentStarts.append(series.points.size());
            series.points.append(QPointF(double(entries[k].time), number));
            lastWithValue[i] = std::ptrdiff_t(k);
        }
    }
    return plot;
}

#include "ArchivePlot.h"

#include "StatsTableModel.h"
#include "TableDate.h"
#include "TableLayout.h"

#include <algorithm>
#include <vector>

namespace {

// Table columns of Tд1..Tд4, Tнор, Tср, Tкм; circuit 2 sits 8 columns further on.
constexpr std::array<int, ArchivePlot::ValuesPerCircuit> Circuit1Columns = {2, 3, 4, 5, 6, 7, 9};
constexpr int Circuit2Shift = 8;

struct Entry
{
    qint64 time;
    int row;
};

std::vector<Entry> datedEntries(const StatsTableModel& table, int& undated)
{
    std::vector<Entry> entries;
    entries.reserve(std::size_t(std::max(0, table.tableRowCount() - 1)));
    undated = 0;
    for (int row = 1; row < table.tableRowCount(); ++row) {
        const QString text = table.cell(TableLayout::DateColumn, row);
        const QDateTime time = TableDate::parse(text);
        if (time.isValid())
            entries.push_back({time.toMSecsSinceEpoch(), row});
        else if (!text.isEmpty())
            ++undated;
    }
    // Stable, so entries of the same minute keep the table's order, which a date sort keeps too.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return entries;
}

// pauseBefore[k]: entry k follows entry k - 1 after a pause in the recording.
std::vector<bool> pauses(const std::vector<Entry>& entries)
{
    std::vector<qint64> steps;
    steps.reserve(entries.size());
    for (std::size_t k = 1; k < entries.size(); ++k) {
        const qint64 step = entries[k].time - entries[k - 1].time;
        if (step > 0)
            steps.push_back(step);
    }
    std::vector<bool> pauseBefore(entries.size(), false);
    if (steps.empty())
        return pauseBefore;
    const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    const qint64 longest = *middle * ArchivePlot::PauseFactor;
    for (std::size_t k = 1; k < entries.size(); ++k)
        pauseBefore[k] = entries[k].time - entries[k - 1].time > longest;
    return pauseBefore;
}

} // namespace

int ArchivePlot::tableColumn(int circuit, int value)
{
    return Circuit1Columns[std::size_t(value)] + (circuit == 2 ? Circuit2Shift : 0);
}

QString ArchivePlot::valueName(int value)
{
    return TableLayout::headerTexts().at(Circuit1Columns[std::size_t(value)]);
}

const ArchivePlot::Series& ArchivePlot::series(int circuit, int value) const
{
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

    for (int circuit = 1; circuit <= CircuitCount; ++circuit) {
        for (int value = 0; value < ValuesPerCircuit; ++value) {
            Series& series = plot.m_series[std::size_t((circuit - 1) * ValuesPerCircuit + value)];
            series.tableColumn = tableColumn(circuit, value);
            // A segment goes on only from one entry to the very next one, both with a value.
            std::ptrdiff_t lastWithValue = -2;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                bool isNumber = false;
                const int number = table.cell(series.tableColumn, entries[k].row).toInt(&isNumber);
                if (!isNumber)
                    continue;
                if (lastWithValue + 1 != std::ptrdiff_t(k) || pauseBefore[k])
                    series.segments.append(Segment());
                series.segments.last().append(QPointF(double(entries[k].time), number));
                lastWithValue = std::ptrdiff_t(k);
            }
        }
    }
    return plot;
}

/*
 * Builds a header row and 3840 synthetic data rows of 18 columns, hands them to SylkWriter through
 * a cell callback, and times rendering plus writing the file for the UTF-8 and Windows-1251
 * charsets. Each charset gets 11 timed runs, and the median and the output size are printed. The
 * process exits with 1 on the first failed write.
 */
#include "SylkWriter.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int DataRows = 3840;
constexpr int ColumnCount = 18;
constexpr int Runs = 11;

QList<QStringList> fullTable()
{
    QList<QStringList> rows{{"Nп/п", "Дата Время", "Tд1", "Tд2", "Tд3", "Tд4", "Tнор", "Tср", "", "Tкм",
                             "Tд1", "Tд2", "Tд3", "Tд4", "Tнор", "Tср", "", "Tкм"}};
    for (int row = 1; row <= DataRows; ++row) {
        QStringList cells{QString::number(row), QStringLiteral("22.04.08 14:05")};
        // Columns 8 and 16 stay empty, like their blank headers. Columns 5, 10 and 15 get "-".
        // Every other column gets (row * column) % 120 - 20, a value in -20..99; for example, row
        // 3, column 2 gives 6 - 20 = -14.
        for (int column = 2; column < ColumnCount; ++column)
            cells << (column == 8 || column == 16 ? QString()
                      : column % 5 == 0            ? QStringLiteral("-")
                                                   : QString::number((row * column) % 120 - 20));
        rows << cells;
    }
    return rows;
}

} // namespace

int main()
{
    const QList<QStringList> rows = fullTable();
    SylkInput input;
    input.title1 = QStringLiteral("Контур 1 ТЕПЛО");
    input.title2 = QStringLiteral("Контур 2 ГВС");
    input.columnCount = ColumnCount;
    input.rowCount = int(rows.size());
    // The lambda captures rows by reference, so rows must outlive every use of input. Row 0 is the
    // header, so rowCount is 3841.
    input.cell = [&rows](int column, int row) { return rows[row][column]; };

    QTemporaryDir dir;
    const QString path = dir.filePath("data.slk");
    std::printf("export of %d full rows (median of %d runs, target < 100 ms)\n", DataRows, Runs);
    for (const auto charset : {SylkWriter::Charset::Utf8, SylkWriter::Charset::Windows1251}) {
        std::vector<double> times;
        qsizetype size = 0;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // The timer spans both render and writeFile, so the figure is the whole export cost.
            const QByteArray bytes = SylkWriter::render(input, charset);
            QString error;
            if (!SylkWriter::writeFile(path, bytes, &error)) {
                std::printf("write failed: %s\n", qPrintable(error));
                return 1;
            }
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            size = bytes.size();
        }
        // With 11 sorted runs, index 5 is the median.
        std::sort(times.begin(), times.end());
        std::printf("  %s: %.2f ms (%lld bytes)\n", charset == SylkWriter::Charset::Utf8 ? "UTF-8       " : "Windows-1251",
                    times[times.size() / 2], static_cast<long long>(size));
    }
    return 0;
}

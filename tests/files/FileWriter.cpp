// The program's own file writers, run in a process of their own so that a
// test can kill it or fail its system calls at any moment:
//
//   zulan-file-writer <kind> <folder> once <version> [minute]
//       writes version a or b of the file once; prints "ok" or "error: <text>"
//   zulan-file-writer <kind> <folder> loop [minute]
//       rewrites the file, b, a, b, a ... until killed; prints "ready <us>"
//       (how long one write took) after the first
//
// kind: settings (Settings.ini), dump (a whole statistics dump), backup (a
// settings backup: a new file every time, named from the minute given and
// counting up), sylk (data.slk) or csv (a CSV export).
#include "ConfigBlock.h"
#include "CsvWriter.h"
#include "DumpFile.h"
#include "MemoryImage.h"
#include "SettingsBackup.h"
#include "SettingsStore.h"
#include "StatsTableModel.h"
#include "SylkWriter.h"

#include <QDateTime>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

const QDateTime BaseTime(QDate(2008, 4, 22), QTime(14, 5), Qt::UTC);
const QString DeviceLabel = QStringLiteral("№00012345");

// The two versions differ in length and in every byte, so that a mixture or
// a cut shows.
QString settingsValue(bool b)
{
    return QString(b ? 5000 : 3000, b ? u'b' : u'a');
}

MemoryImage image(bool b)
{
    MemoryImage result;
    for (int i = 0; i < MemoryImage::Size; ++i)
        result.data()[i] = std::uint8_t(b ? i * 13 + 1 : i * 7 + 3);
    return result;
}

QByteArray sheet(bool b)
{
    const int rows = b ? 400 : 150;
    SylkInput input;
    input.title1 = b ? QStringLiteral("Контур 1 - ТЕПЛО") : QStringLiteral("Контур 1");
    input.title2 = QStringLiteral("Контур 2");
    input.columnCount = 18;
    input.rowCount = rows;
    input.cell = [b](int column, int row) {
        return row == 0 ? QStringLiteral("T%1").arg(column) : QString::number(b ? row * 3 + column : -row - column);
    };
    return SylkWriter::render(input, SylkWriter::Charset::Utf8);
}

QByteArray csv(bool b)
{
    StatsTableModel table;
    const int rows = b ? 400 : 150;
    table.setTableRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 0; column < 18; ++column)
            table.setCell(column, row, QString::number(b ? row * 3 + column : -row - column));
    }
    return CsvWriter::render(table, QStringLiteral("Контур 1"), QStringLiteral("Контур 2"),
                             b ? CsvWriter::ByteOrderMark::With : CsvWriter::ByteOrderMark::Without);
}

ConfigBlock block()
{
    ConfigBlock result;
    for (int i = 0; i < ConfigBlock::Size; ++i)
        result.set(i, std::uint8_t(i * 5 + 1));
    const char number[] = "00012345";
    for (int i = 0; i < ConfigBlock::DeviceNumberSize; ++i)
        result.set(i, std::uint8_t(number[i]));
    return result;
}

// Writes one version; empty on success, else the error the program would show.
QString write(const QString& kind, const QString& folder, bool b, qint64 minute)
{
    if (kind == QLatin1String("settings")) {
        SettingsStore store(folder + QStringLiteral("Settings.ini"));
        QString message;
        QObject::connect(&store, &SettingsStore::writeFailed, [&message](const QString& text) { message = text; });
        return store.writeText(QStringLiteral("Phones"), QStringLiteral("1234567"), settingsValue(b))
                   ? QString()
                   : (message.isEmpty() ? QStringLiteral("failed without a message") : message);
    }
    if (kind == QLatin1String("dump")) {
        QString error;
        return DumpFile::save(folder, DeviceLabel, BaseTime, image(b), DumpFile::Content::Whole, &error).isEmpty()
                   ? (error.isEmpty() ? QStringLiteral("failed without a message") : error)
                   : QString();
    }
    if (kind == QLatin1String("backup")) {
        const SettingsBackup::Result result = SettingsBackup::save(folder, block(), BaseTime.addSecs(60 * minute));
        return result.saved ? QString() : result.error + QStringLiteral(" ") + result.path;
    }
    if (kind == QLatin1String("sylk")) {
        QString error;
        return SylkWriter::writeFile(folder + QStringLiteral("data.slk"), sheet(b), &error)
                   ? QString()
                   : (error.isEmpty() ? QStringLiteral("failed without a message") : error);
    }
    if (kind == QLatin1String("csv")) {
        QString error;
        return CsvWriter::writeFile(folder + QStringLiteral("data.csv"), csv(b), &error)
                   ? QString()
                   : (error.isEmpty() ? QStringLiteral("failed without a message") : error);
    }
    return QStringLiteral("unknown kind");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    const QString mode = QString::fromLocal8Bit(argv[3]);
    if (mode == QLatin1String("once") && argc >= 5) {
        const qint64 minute = argc >= 6 ? std::atoll(argv[5]) : 0;
        const QString error = write(kind, folder, std::strcmp(argv[4], "b") == 0, minute);
        if (error.isEmpty()) {
            std::printf("ok\n");
            return 0;
        }
        std::printf("error: %s\n", error.toUtf8().constData());
        return 1;
    }
    if (mode == QLatin1String("loop")) {
        qint64 minute = argc >= 5 ? std::atoll(argv[4]) : 0;
        for (bool b = true;; b = !b) {
            const auto start = std::chrono::steady_clock::now();
            if (!write(kind, folder, b, minute++).isEmpty())
                return 1;
            static bool told = false;
            if (!told) {
                const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
                std::printf("ready %lld\n", static_cast<long long>(took.count()));
                std::fflush(stdout);
                told = true;
            }
        }
    }
    return 2;
}

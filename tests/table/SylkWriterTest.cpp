/*
 * Checks how SylkWriter renders a SylkTestTable into SYLK records, in UTF-8 and Windows-1251,
 * against text written by hand, and how writeFile replaces or keeps the file on disk. Expected
 * sheets are raw LF literals that crlf turns into the CRLF line ends the writer emits, and
 * windows1251 re-encodes the same text so one literal serves both charsets. The value tests cover
 * quoting and escaping, hidden columns and the charset chosen from the C locale. The file tests
 * use TempDir, and for full-disk cases a SmallFileSystem or a FileSizeLimit. They require a failed
 * write to report "Cannot create file" with a system reason, and to leave the old file and no
 * other files behind.
 */
#include "SylkTestTable.h"
#include "SylkWriter.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QStringEncoder>
#include <clocale>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Written out by hand from the export's record list, one record a line.
const char* const StartUpSheet = R"(ID;PWXL;N;E
O;L
F;W1 1 5
F;W2 2 12
F;W3 18 4
F;W9 9 0
F;W17 17 0
F;FG0L;SLTBM0;Y1;X3
C;K"Контур 1"
F;FG0L;STBM0;X4
F;FG0L;STBM0;X5
F;FG0L;STBM0;X6
F;FG0L;STBM0;X7
F;FG0L;STBM0;X8
F;FG0L;STBM0;X9
F;FG0L;SRTBM0;X10
F;FG0L;SLTBM0;Y1;X11
C;K"Контур 2"
F;FG0L;STBM0;X12
F;FG0L;STBM0;X13
F;FG0L;STBM0;X14
F;FG0L;STBM0;X15
F;FG0L;STBM0;X16
F;FG0L;STBM0;X17
F;FG0L;SRTBM0;X18
F;FG0L;SLBM0;Y2;X3
C;K"Измеренные"
F;FG0L;SLBM0;Y2;X7
C;K"Расчётные"
F;FG0L;SLBM0;Y2;X11
C;K"Измеренные"
F;FG0L;SLBM0;Y2;X15
C;K"Расчётные"
F;FG0L;STBM0;Y2;X16
F;FG0L;STBM0;Y2;X17
F;FG0L;SRTBM0;Y2;X18
F;FG0C;SLRTBM0;Y3;X1
C;K"Nп/п"
F;FG0C;SLRTBM0;Y3;X2
C;K"Дата Время"
F;FG0C;SLRTBM0;Y3;X3
C;K"Tд1"
F;FG0C;SLRTBM0;Y3;X4
C;K"Tд2"
F;FG0C;SLRTBM0;Y3;X5
C;K"Tд3"
F;FG0C;SLRTBM0;Y3;X6
C;K"Tд4"
F;FG0C;SLRTBM0;Y3;X7
C;K"Tнор"
F;FG0C;SLRTBM0;Y3;X8
C;K"Tср"
F;FG0C;SLRTBM0;Y3;X9
C;K""
F;FG0C;SLRTBM0;Y3;X10
C;K"Tкм"
F;FG0C;SLRTBM0;Y3;X11
C;K"Tд1"
F;FG0C;SLRTBM0;Y3;X12
C;K"Tд2"
F;FG0C;SLRTBM0;Y3;X13
C;K"Tд3"
F;FG0C;SLRTBM0;Y3;X14
C;K"Tд4"
F;FG0C;SLRTBM0;Y3;X15
C;K"Tнор"
F;FG0C;SLRTBM0;Y3;X16
C;K"Tср"
F;FG0C;SLRTBM0;Y3;X17
C;K""
F;FG0C;SLRTBM0;Y3;X18
C;K"Tкм"
F;FG0C;SLRTBM0;Y4;X1
F;FG0C;SLRTBM0;Y4;X2
C;K""
F;FG0C;SLRTBM0;Y4;X3
F;FG0C;SLRTBM0;Y4;X4
F;FG0C;SLRTBM0;Y4;X5
F;FG0C;SLRTBM0;Y4;X6
F;FG0C;SLRTBM0;Y4;X7
F;FG0C;SLRTBM0;Y4;X8
F;FG0C;SLRTBM0;Y4;X9
F;FG0C;SLRTBM0;Y4;X10
F;FG0C;SLRTBM0;Y4;X11
F;FG0C;SLRTBM0;Y4;X12
F;FG0C;SLRTBM0;Y4;X13
F;FG0C;SLRTBM0;Y4;X14
F;FG0C;SLRTBM0;Y4;X15
F;FG0C;SLRTBM0;Y4;X16
F;FG0C;SLRTBM0;Y4;X17
F;FG0C;SLRTBM0;Y4;X18
E
)";

// The data records of a two-row table, after the header records.
const char* const SmallTableRows = R"(F;FG0C;SLRTBM0;Y4;X1
C;K1
F;FG0C;SLRTBM0;Y4;X2
C;K"31.12.07 23:30"
F;FG0C;SLRTBM0;Y4;X3
C;K"-"
F;FG0C;SLRTBM0;Y4;X4
C;K-5
F;FG0C;SLRTBM0;Y4;X5
C;K12
F;FG0C;SLRTBM0;Y4;X6
C;K0
F;FG0C;SLRTBM0;Y4;X7
C;K45
F;FG0C;SLRTBM0;Y4;X8
C;K"-"
F;FG0C;SLRTBM0;Y4;X9
F;FG0C;SLRTBM0;Y4;X10
C;K7
F;FG0C;SLRTBM0;Y4;X11
C;K55
F;FG0C;SLRTBM0;Y4;X12
C;K54
F;FG0C;SLRTBM0;Y4;X13
C;K"-"
F;FG0C;SLRTBM0;Y4;X14
C;K--
F;FG0C;SLRTBM0;Y4;X15
C;K60
F;FG0C;SLRTBM0;Y4;X16
C;K58
F;FG0C;SLRTBM0;Y4;X17
F;FG0C;SLRTBM0;Y4;X18
C;K3
F;FG0C;SLRTBM0;Y5;X1
C;K2
F;FG0C;SLRTBM0;Y5;X2
C;K"01.01.08 00:00"
F;FG0C;SLRTBM0;Y5;X3
C;K20
F;FG0C;SLRTBM0;Y5;X4
C;K21
F;FG0C;SLRTBM0;Y5;X5
C;K22
F;FG0C;SLRTBM0;Y5;X6
C;K23
F;FG0C;SLRTBM0;Y5;X7
F;FG0C;SLRTBM0;Y5;X8
F;FG0C;SLRTBM0;Y5;X9
F;FG0C;SLRTBM0;Y5;X10
F;FG0C;SLRTBM0;Y5;X11
C;K"-"
F;FG0C;SLRTBM0;Y5;X12
C;K"-"
F;FG0C;SLRTBM0;Y5;X13
C;K"-"
F;FG0C;SLRTBM0;Y5;X14
C;K"-"
F;FG0C;SLRTBM0;Y5;X15
F;FG0C;SLRTBM0;Y5;X16
F;FG0C;SLRTBM0;Y5;X17
F;FG0C;SLRTBM0;Y5;X18
E
)";

QString crlf(const char* text)
{
    // Raw literals hold LF only, and every record the writer emits ends in CRLF.
    return QString::fromUtf8(text).replace("\n", "\r\n");
}

QByteArray windows1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// The table mixes numbers, dates, a lone "-", "--" and empty cells. The cells at 0-based columns 8
// and 16, which are hidden, are empty in both rows.
SylkTestTable smallTable()
{
    SylkTestTable table;
    table.title1 = QStringLiteral("Контур 1 ТЕПЛО");
    table.rows << QStringList{"1", "31.12.07 23:30", "-", "-5", "12", "0", "45", "-", "", "7",
                              "55", "54", "-", "--", "60", "58", "", "3"};
    table.rows << QStringList{"2", "01.01.08 00:00", "20", "21", "22", "23", "", "", "", "",
                              "-", "-", "-", "-", "", "", "", ""};
    return table;
}

TEST(SylkWriter, StartUpTableInBothCharsets)
{
    const QString expected = crlf(StartUpSheet);
    // startUp adds one all-empty data row below the header.
    const SylkInput input = SylkTestTable::startUp().input();

    const QByteArray utf8 = SylkWriter::render(input, SylkWriter::Charset::Utf8);
    EXPECT_EQ(utf8, expected.toUtf8());
    EXPECT_TRUE(utf8.startsWith("ID;PWXL;N;E\r\n")); // no byte-order mark

    // The Windows-1251 output must be exactly the UTF-8 text re-encoded, so the two charsets
    // differ only in the bytes of the non-Latin letters.
    const QByteArray ansi = SylkWriter::render(input, SylkWriter::Charset::Windows1251);
    EXPECT_EQ(ansi, windows1251(expected));
    EXPECT_TRUE(ansi.contains("C;K\"\xCA\xEE\xED\xF2\xF3\xF0 1\"\r\n")); // "Контур 1"
    EXPECT_TRUE(ansi.contains("C;K\"\xD0\xE0\xF1\xF7\xB8\xF2\xED\xFB\xE5\"\r\n")); // "Расчётные"
}

TEST(SylkWriter, DataRowsQuoteDatesAndDashesAndLeaveEmptyCellsWithoutValue)
{
    const SylkTestTable table = smallTable();
    for (const auto charset : {SylkWriter::Charset::Utf8, SylkWriter::Charset::Windows1251}) {
        const QByteArray bytes = SylkWriter::render(table.input(), charset);
        const QString text = charset == SylkWriter::Charset::Utf8
            ? QString::fromUtf8(bytes)
            : QStringDecoder("windows-1251").decode(bytes);
        EXPECT_TRUE(text.contains(crlf("F;FG0L;SLTBM0;Y1;X3\nC;K\"Контур 1 ТЕПЛО\"\n")));
        // Data records begin at row 4, column 1, the first record of SmallTableRows.
        const qsizetype rowsStart = text.indexOf("F;FG0C;SLRTBM0;Y4;X1\r\n");
        ASSERT_GT(rowsStart, 0);
        // Comparing to the end covers every data record and the closing E. In the expected text,
        // numbers and even "--" go unquoted, while dates and a lone "-" are quoted, and an empty
        // cell gets only its F record.
        EXPECT_EQ(text.mid(rowsStart), crlf(SmallTableRows));
    }
}

// A ';' would end the value and a line break the record, and the rest of the
// text would be read as fields of its own: text goes with ';' doubled and line
// breaks as SYLK's escape, and a value that is no plain text goes quoted.
TEST(SylkWriter, SemicolonsLineBreaksAndQuotesInTextsKeepTheRecordWhole)
{
    struct Case
    {
        const char* text;
        const char* record; // as written in a value column
    };
    // ';' is doubled inside quotes, and the three kinds of line break all become the same escape.
    // "-5" and "q\"" stay unquoted, while "-" and a text starting with a quote are quoted, the
    // leading quote not doubled.
    const Case cases[] = {
        {"a;b", "C;K\"a;;b\""},
        {";;", "C;K\";;;;\""},
        {"x\ny", "C;K\"x\x1b :y\""},
        {"x\r\ny", "C;K\"x\x1b :y\""},
        {"x\ry", "C;K\"x\x1b :y\""},
        {"\"q", "C;K\"\"q\""},
        {"-", "C;K\"-\""},
        {"-5", "C;K-5"},
        {"q\"", "C;Kq\""},
    };
    for (const Case& c : cases) {
        SylkTestTable table;
        table.title1 = QString::fromUtf8(c.text);
        table.rows << QStringList(SylkTestTable::header().size());
        // Column 0 (the number), column 1 (the date) and column 5 (a measured value, X6) all get
        // the same text.
        table.rows[1][0] = QString::fromUtf8(c.text);
        table.rows[1][1] = QString::fromUtf8(c.text);
        table.rows[1][5] = QString::fromUtf8(c.text);
        const QByteArray bytes = SylkWriter::render(table.input(), SylkWriter::Charset::Utf8);
        const QByteArray record = QByteArray(c.record) + "\r\n";
        EXPECT_TRUE(bytes.contains("Y4;X1\r\n" + record)) << c.text;
        EXPECT_TRUE(bytes.contains("Y4;X6\r\n" + record)) << c.text;
        // Title and date are always quoted.
        const QByteArray quoted = record.startsWith("C;K\"") ? record : "C;K\"" + record.mid(3, record.size() - 5) + "\"\r\n";
        EXPECT_TRUE(bytes.contains("Y1;X3\r\n" + quoted)) << c.text;
        EXPECT_TRUE(bytes.contains("Y4;X2\r\n" + quoted)) << c.text;
        // Every record still starts with its type letter.
        for (const QByteArray& line : bytes.split('\n'))
            EXPECT_TRUE(line.isEmpty() || QByteArray("IOFCE").contains(line[0])) << c.text << ": " << line.constData();
    }
}

TEST(SylkWriter, HiddenColumnsHaveZeroWidthAndStillGetCellRecords)
{
    const QByteArray bytes = SylkWriter::render(smallTable().input(), SylkWriter::Charset::Utf8);
    // The width records for columns 9 and 17 carry 0.
    EXPECT_TRUE(bytes.contains("\r\nF;W3 18 4\r\nF;W9 9 0\r\nF;W17 17 0\r\n"));
    for (const int row : {4, 5})
        for (const int column : {9, 17})
            EXPECT_TRUE(bytes.contains(QStringLiteral("\r\nF;FG0C;SLRTBM0;Y%1;X%2\r\nF;").arg(row).arg(column).toUtf8()))
                << "row " << row << " column " << column;
}

TEST(SylkWriter, LocaleCharsetFollowsTheCodeset)
{
    // The pointer setlocale returns can be overwritten by later calls, so it is copied before the
    // locale is changed.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    EXPECT_EQ(SylkWriter::localeCharset(), SylkWriter::Charset::Utf8);
    // The plain C locale has no UTF-8 codeset, so the writer must fall back to Windows-1251.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(SylkWriter::localeCharset(), SylkWriter::Charset::Windows1251);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SylkWriter, SecondWriteReplacesTheFile)
{
    TempDir dir;
    const QString path = dir.filePath("data.slk");
    QString error;
    // The first content is longer than the second, so a leftover tail from the first write would
    // show in the comparison.
    ASSERT_TRUE(SylkWriter::writeFile(path, QByteArray(5000, 'a'), &error));
    ASSERT_TRUE(SylkWriter::writeFile(path, "second", &error)) << error.toStdString();
    EXPECT_EQ(dir.readFile("data.slk"), QByteArray("second"));
    // Hidden files are listed too, so no temporary file from the replace may remain beside
    // data.slk.
    EXPECT_EQ(QDir(dir.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.slk"});
}

void expectCreateError(const QString& error, const QString& path)
{
    // The message is this fixed prefix followed by a non-empty reason from the system.
    const QString prefix = "Cannot create file \"" + path + "\". ";
    EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
    EXPECT_GT(error.size(), prefix.size()) << "no system error text";
}

TEST(SylkWriter, UncreatableFileGivesTheMessage)
{
    TempDir dir;
    const QString missingFolder = dir.filePath("missing/data.slk");
    const QString folderInTheWay = dir.filePath("data.slk");
    // A folder standing at the target path makes creating the file fail.
    QDir().mkpath(folderInTheWay);
    for (const QString& path : {missingFolder, folderInTheWay}) {
        QString error;
        EXPECT_FALSE(SylkWriter::writeFile(path, "ID;PWXL;N;E\r\nE\r\n", &error));
        expectCreateError(error, path);
    }
    // A failed write must neither create the missing folder nor remove the folder in the way.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
}

// Makes every write beyond a few kilobytes fail, as a full disk would, for root too.
class FileSizeLimit
{
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process. Only the soft limit is lowered, so the destructor can restore it without
    // privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the old signal handler, undoing the constructor's steps in
        // reverse order.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

// A small export used to fail only at the flush inside the commit, which still
// replaced the file: an empty data.slk, opened as if all were well.
TEST(SylkWriter, FullDiskGivesTheSystemsReasonAndKeepsTheOldFile)
{
    TempDir dir;
    const SmallFileSystem disk(dir.filePath("disk"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath("data.slk");
    QString error;
    ASSERT_TRUE(SylkWriter::writeFile(path, "old", &error));
    // The old file is written first, while there is still room; filling the disk afterwards makes
    // the next write fail.
    ASSERT_TRUE(disk.fill());

    EXPECT_FALSE(SylkWriter::writeFile(path, "ID;PWXL;N;E\r\nE\r\n", &error));
    // The whole message is checked, including the system's own text for a full device.
    EXPECT_EQ(error, "Cannot create file \"" + path + "\". No space left on device");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Only data.slk remains on the small disk, so no partial new file is left behind.
    EXPECT_EQ(QDir(disk.filePath(QString())).entryList(QDir::Files), QStringList{"data.slk"});
}

TEST(SylkWriter, FailedWriteIsNotSuccessAndKeepsTheOldFile)
{
    TempDir dir;
    const QString path = dir.filePath("data.slk");
    QString error;
    ASSERT_TRUE(SylkWriter::writeFile(path, "old", &error));
    {
        // A 4096-byte limit cuts the 256 KiB write short. The limit ends with this scope, so the
        // checks below can read files normally.
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(SylkWriter::writeFile(path, QByteArray(256 * 1024, 'x'), &error));
    }
    expectCreateError(error, path);
    EXPECT_EQ(dir.readFile("data.slk"), QByteArray("old"));
    EXPECT_EQ(QDir(dir.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.slk"});
}

} // namespace

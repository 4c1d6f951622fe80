#include "CsvTestTable.h"
#include "CsvWriter.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Written out by hand: header, then the rows; hidden columns left out.
const QByteArray ExpectedText =
    "Nп/п;Дата Время;Дата ISO;"
    "Контур 1 - ТЕПЛО Tд1;Контур 1 - ТЕПЛО Tд2;Контур 1 - ТЕПЛО Tд3;Контур 1 - ТЕПЛО Tд4;"
    "Контур 1 - ТЕПЛО Tнор;Контур 1 - ТЕПЛО Tср;Контур 1 - ТЕПЛО Tкм;"
    "Контур 2 - ГВС Tд1;Контур 2 - ГВС Tд2;Контур 2 - ГВС Tд3;Контур 2 - ГВС Tд4;"
    "Контур 2 - ГВС Tнор;Контур 2 - ГВС Tср;Контур 2 - ГВС Tкм\r\n"
    "1;22.04.08 14:05;2008-04-22 14:05;-5;-;23;0;21;-;7;55;54;-;-;55;56;1\r\n"
    "2;22.04.08 14:35;2008-04-22 14:35;24;25;-;-;;;;53;12;-;-;;;\r\n"
    "3;31.13.08 11:15;;1;;;;;;;2;;;;;;\r\n";

TEST(CsvWriter, SmallTableWithAndWithoutByteOrderMark)
{
    const CsvTestTable t;
    EXPECT_EQ(CsvWriter::render(t.table, CsvTestTable::Title1, CsvTestTable::Title2,
                                CsvWriter::ByteOrderMark::Without),
              ExpectedText);
    EXPECT_EQ(CsvWriter::render(t.table, CsvTestTable::Title1, CsvTestTable::Title2, CsvWriter::ByteOrderMark::With),
              QByteArray("\xEF\xBB\xBF") + ExpectedText);
}

TEST(CsvWriter, FieldsWithSeparatorQuoteOrLineBreakAreQuoted)
{
    StatsTableModel table;
    fillTable(table, {tableRow("1", "a;b", {"say \"hi\""}, {"two\r\nlines"})});
    const QByteArray csv = CsvWriter::render(table, "Контур; 1", "Контур 2", CsvWriter::ByteOrderMark::Without);
    const QList<QByteArray> records = csv.split('\n');
    EXPECT_TRUE(records[0].contains(";\"Контур; 1 Tд1\";")) << records[0].toStdString();
    EXPECT_TRUE(records[1].startsWith("1;\"a;b\";;\"say \"\"hi\"\"\";")) << records[1].toStdString();
    EXPECT_TRUE(csv.contains(";\"two\r\nlines\";")) << csv.toStdString();
}

TEST(CsvWriter, FailedWriteIsReportedAndKeepsTheOldFile)
{
    TempDir dir;
    const QString path = dir.filePath("table.csv");
    ASSERT_TRUE(CsvWriter::writeFile(path, "old", nullptr));
    const QString folderInTheWay = dir.filePath("folder.csv");
    QDir().mkpath(folderInTheWay);

    const QString prefix = "Не удалось записать файл \"%1\": ";
    QString error;
    {
        const FileSizeLimit limit(4096); // a full disk, for root too
        EXPECT_FALSE(CsvWriter::writeFile(path, QByteArray(64 * 1024, 'x'), &error));
    }
    EXPECT_TRUE(error.startsWith(prefix.arg(path))) << error.toStdString();
    EXPECT_GT(error.size(), prefix.arg(path).size()) << "no reason given";
    EXPECT_EQ(dir.readFile("table.csv"), QByteArray("old"));

    EXPECT_FALSE(CsvWriter::writeFile(folderInTheWay, ExpectedText, &error));
    EXPECT_TRUE(error.startsWith(prefix.arg(folderInTheWay))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
    // Nothing of the failed writes is left beside the file.
    EXPECT_EQ(QDir(dir.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"table.csv"});
}

} // namespace

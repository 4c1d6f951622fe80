/*
 * Writes a one-row statistics table as a UTF-8 SYLK file, has Calc convert it to CSV through the
 * CalcConversion fixture, and checks the CSV field by field. The two title rows land in sheet rows
 * 1 and 2, the header in row 3 and the data in row 4. field reads the parsed CSV with 1-based
 * sheet coordinates, and convertToCsv ties the conversion to the CSV file it should leave behind.
 */
#include "CalcConversion.h"
#include "SylkTestTable.h"
#include "SylkWriter.h"
#include "TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QString field(const QList<QStringList>& rows, int sheetRow, int sheetColumn)
{
    // Sheet rows and columns are 1-based. value() gives an empty list or string past the end, so a
    // missing row or column compares as an empty field instead of failing out of range.
    const QStringList& row = rows.value(sheetRow - 1);
    return row.value(sheetColumn - 1);
}

class SpreadsheetImport : public CalcConversion
{
protected:
    // The SYLK file as Calc reads it, saved back as CSV.
    QString convertToCsv(const TempDir& dir, const QString& slkPath)
    {
        // On a failed conversion the empty text parses to too few rows, and the row-count
        // assertion in the test stops there.
        if (!convert(dir, QStringLiteral("SYLK"), {slkPath}))
            return {};
        QFile csv(dir.filePath("out/data.csv"));
        if (!csv.open(QIODevice::ReadOnly)) {
            // output() is added so a missing CSV shows what the converter printed.
            ADD_FAILURE() << "no CSV produced: " << output().toStdString();
            return {};
        }
        return QString::fromUtf8(csv.readAll());
    }
};

TEST_F(SpreadsheetImport, CalcShowsTheTableAsWritten)
{
    SylkTestTable table;
    table.title1 = QStringLiteral("Контур 1 ГВС");
    table.rows << QStringList{"1", "31.12.07 23:30", "-", "-5", "12", "0", "45", "-", "", "7",
                              "55", "54", "-", "-", "", "", "", ""};
    TempDir dir;
    const QString slk = dir.filePath("data.slk");
    QString error;
    ASSERT_TRUE(SylkWriter::writeFile(slk, SylkWriter::render(table.input(), SylkWriter::Charset::Utf8), &error))
        << error.toStdString();

    const QList<QStringList> rows = rawCsvFields(convertToCsv(dir, slk));
    // Titles, subtitles, header and one data row need at least four CSV rows.
    ASSERT_GE(rows.size(), 4) << "CSV rows";

    EXPECT_EQ(field(rows, 1, 3), quoted("Контур 1 ГВС"));
    // The second title is SylkTestTable's default, because only title1 is set.
    EXPECT_EQ(field(rows, 1, 11), quoted("Контур 2"));
    EXPECT_EQ(field(rows, 2, 3), quoted("Измеренные"));
    EXPECT_EQ(field(rows, 2, 7), quoted("Расчётные"));
    const QStringList header = SylkTestTable::header();
    for (int column = 0; column < header.size(); ++column) {
        // The unnamed header cells at 0-based columns 8 and 16 must come back as empty, unquoted
        // fields.
        const QString expected = header[column].isEmpty() ? QString() : quoted(header[column]);
        EXPECT_EQ(field(rows, 3, column + 1), expected) << "header column " << column;
    }
    // Numbers arrive unquoted, texts quoted, and an empty cell stays empty.
    const QStringList expectedRow{"1", quoted("31.12.07 23:30"), quoted("-"), "-5", "12", "0", "45", quoted("-"), "",
                                  "7", "55", "54", quoted("-"), quoted("-"), "", "", "", ""};
    for (int column = 0; column < expectedRow.size(); ++column)
        EXPECT_EQ(field(rows, 4, column + 1), expectedRow[column]) << "data column " << column;
}

} // namespace

/*
 * Writes the shared test table as CSV twice, once plain and once with a byte order mark.
 * LibreOffice Calc then opens both in one headless run and saves them again as CSV, and the test
 * checks that both come back with the same cells. Calc's export quotes every text cell, so the
 * comparison also shows whether a value arrived as text or as a number.
 */
#include "CalcConversion.h"
#include "CsvTestTable.h"
#include "CsvWriter.h"
#include "TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// What the export is opened as: ';' between fields, double quotes, UTF-8, from
// line 1, no special numbers, so that a text stays a text.
const QString CsvImportFilter = QStringLiteral("Text - txt - csv (StarCalc):59,34,76,1,,0,false,false");

using CsvImport = CalcConversion;

TEST_F(CsvImport, CalcReadsTheSameCellsWithAndWithoutByteOrderMark)
{
    const CsvTestTable t;
    TempDir dir;
    QStringList paths;
    for (const auto& [name, bom] : {std::pair{"plain.csv", CsvWriter::ByteOrderMark::Without},
                                    std::pair{"bom.csv", CsvWriter::ByteOrderMark::With}}) {
        // Both files go into one list so that a single convert call opens them; Calc saves each
        // under its own name in out/.
        paths << dir.filePath(name);
        QString error;
        ASSERT_TRUE(CsvWriter::writeFile(paths.last(),
                                         CsvWriter::render(t.table, CsvTestTable::Title1, CsvTestTable::Title2, bom),
                                         &error))
            << error.toStdString();
    }
    // convert returns false only when Calc times out, so a file Calc could not read shows up
    // further down as an empty result.
    ASSERT_TRUE(convert(dir, CsvImportFilter, paths));

    // Texts arrive quoted, numbers bare, empty cells empty; the byte order mark is no part of a cell.
    const QList<QStringList> expected = {
        {quoted("Nп/п"), quoted("Дата Время"), quoted("Дата ISO"), quoted("Контур 1 - ТЕПЛО Tд1"),
         quoted("Контур 1 - ТЕПЛО Tд2"), quoted("Контур 1 - ТЕПЛО Tд3"), quoted("Контур 1 - ТЕПЛО Tд4"),
         quoted("Контур 1 - ТЕПЛО Tнор"), quoted("Контур 1 - ТЕПЛО Tср"), quoted("Контур 1 - ТЕПЛО Tкм"),
         quoted("Контур 2 - ГВС Tд1"), quoted("Контур 2 - ГВС Tд2"), quoted("Контур 2 - ГВС Tд3"),
         quoted("Контур 2 - ГВС Tд4"), quoted("Контур 2 - ГВС Tнор"), quoted("Контур 2 - ГВС Tср"),
         quoted("Контур 2 - ГВС Tкм")},
        {"1", quoted("22.04.08 14:05"), quoted("2008-04-22 14:05"), "-5", quoted("-"), "23", "0", "21", quoted("-"),
         "7", "55", "54", quoted("-"), quoted("-"), "55", "56", "1"},
        {"2", quoted("22.04.08 14:35"), quoted("2008-04-22 14:35"), "24", "25", quoted("-"), quoted("-"), "", "", "",
         "53", "12", quoted("-"), quoted("-"), "", "", ""},
        {"3", quoted("31.13.08 11:15"), "", "1", "", "", "", "", "", "", "2", "", "", "", "", "", ""},
    };
    // Row 3 has an impossible date, so its ISO cell comes back empty, and cells the table leaves
    // unset arrive as empty fields.
    for (const QString name : {"plain.csv", "bom.csv"}) {
        const QByteArray converted = dir.readFile("out/" + name);
        // An empty result means Calc wrote nothing for this file, so the message carries what Calc
        // printed.
        ASSERT_FALSE(converted.isEmpty()) << name.toStdString() << ": " << output().toStdString();
        EXPECT_EQ(rawCsvFields(QString::fromUtf8(converted)), expected) << name.toStdString();
    }
}

} // namespace

#include "CsvTestTable.h"
#include "CsvWriter.h"
#include "TempDir.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

constexpr int ConversionTimeoutMs = 180000;
// What the export is opened as: ';' between fields, double quotes, UTF-8, from
// line 1, no special numbers, so that a text stays a text.
const QString CsvImportFilter = QStringLiteral("Text - txt - csv (StarCalc):59,34,76,1,,0,false,false");
// What Calc then saves: commas, double quotes, UTF-8, every text cell quoted.
const QString CsvFilter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true");

// One CSV field as it stands in the file, quotes included, so text and numbers differ.
QList<QStringList> rawCsvFields(const QString& text)
{
    QList<QStringList> rows;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        QStringList fields{QString()};
        bool inQuotes = false;
        const QString withoutCr = QString(line).remove('\r'); // a temporary would die before the loop runs
        for (const QChar c : withoutCr) {
            if (c == '"')
                inQuotes = !inQuotes;
            if (c == ',' && !inQuotes)
                fields << QString();
            else
                fields.last() += c;
        }
        rows << fields;
    }
    return rows;
}

QString quoted(const QString& text)
{
    return '"' + text + '"';
}

class CsvImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable("soffice");
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "soffice (LibreOffice Calc) is not on PATH: the exported file was not opened in a real "
                            "spreadsheet. Install libreoffice-calc to run this test.";
    }

    // Opens each file in Calc as the desktop would, under a UTF-8 locale, and saves it as plain CSV.
    bool convert(const TempDir& dir, const QStringList& paths) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "C.UTF-8");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("HOME", dir.filePath("home"));
        QProcess soffice;
        soffice.setProcessEnvironment(env);
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
        QStringList arguments{"-env:UserInstallation=" + profile, "--headless", "--infilter=" + CsvImportFilter,
                              "--convert-to", CsvFilter, "--outdir", dir.filePath("out")};
        soffice.start(m_soffice, arguments + paths);
        if (!soffice.waitForFinished(ConversionTimeoutMs)) {
            soffice.kill();
            soffice.waitForFinished();
            ADD_FAILURE() << "soffice did not finish";
            return false;
        }
        m_output = soffice.readAll();
        return true;
    }

    QString m_soffice;
    mutable QByteArray m_output;
};

TEST_F(CsvImport, CalcReadsTheSameCellsWithAndWithoutByteOrderMark)
{
    const CsvTestTable t;
    TempDir dir;
    QStringList paths;
    for (const auto& [name, bom] : {std::pair{"plain.csv", CsvWriter::ByteOrderMark::Without},
                                    std::pair{"bom.csv", CsvWriter::ByteOrderMark::With}}) {
        paths << dir.filePath(name);
        QString error;
        ASSERT_TRUE(CsvWriter::writeFile(paths.last(),
                                         CsvWriter::render(t.table, CsvTestTable::Title1, CsvTestTable::Title2, bom),
                                         &error))
            << error.toStdString();
    }
    ASSERT_TRUE(convert(dir, paths));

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
    for (const QString name : {"plain.csv", "bom.csv"}) {
        const QByteArray converted = dir.readFile("out/" + name);
        ASSERT_FALSE(converted.isEmpty()) << name.toStdString() << ": " << m_output.toStdString();
        EXPECT_EQ(rawCsvFields(QString::fromUtf8(converted)), expected) << name.toStdString();
    }
}

} // namespace

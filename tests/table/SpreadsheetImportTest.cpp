#include "SylkTestTable.h"
#include "SylkWriter.h"
#include "TempDir.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

constexpr int ConversionTimeoutMs = 180000;
// Comma separated, double quotes, UTF-8, from line 1, every text cell quoted.
const QString CsvFilter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true");

// One CSV field as it stands in the file, quotes included, so text and numbers differ.
QList<QStringList> rawCsvFields(const QString& text)
{
    QList<QStringList> rows;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        QStringList fields{QString()};
        bool inQuotes = false;
        const QString content = QString(line).remove('\r');
        for (const QChar c : content) {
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

QString field(const QList<QStringList>& rows, int sheetRow, int sheetColumn)
{
    const QStringList& row = rows.value(sheetRow - 1);
    return row.value(sheetColumn - 1);
}

QString quoted(const QString& text)
{
    return '"' + text + '"';
}

class SpreadsheetImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable("soffice");
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "soffice (LibreOffice Calc) is not on PATH: the exported file was not opened in a real "
                            "spreadsheet. Install libreoffice-calc to run this test.";
    }

    // Converts the file to CSV the way the desktop would open it, under a UTF-8 locale.
    QString convertToCsv(const TempDir& dir, const QString& slkPath) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "C.UTF-8");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("HOME", dir.filePath("home"));
        QProcess soffice;
        soffice.setProcessEnvironment(env);
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
        soffice.start(m_soffice, {"-env:UserInstallation=" + profile, "--headless", "--infilter=SYLK",
                                  "--convert-to", CsvFilter, "--outdir", dir.filePath("out"), slkPath});
        if (!soffice.waitForFinished(ConversionTimeoutMs)) {
            soffice.kill();
            soffice.waitForFinished();
            ADD_FAILURE() << "soffice did not finish";
            return {};
        }
        QFile csv(dir.filePath("out/data.csv"));
        if (!csv.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no CSV produced: " << soffice.readAll().toStdString();
            return {};
        }
        return QString::fromUtf8(csv.readAll());
    }

    QString m_soffice;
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
    ASSERT_GE(rows.size(), 4) << "CSV rows";

    EXPECT_EQ(field(rows, 1, 3), quoted("Контур 1 ГВС"));
    EXPECT_EQ(field(rows, 1, 11), quoted("Контур 2"));
    EXPECT_EQ(field(rows, 2, 3), quoted("Измеренные"));
    EXPECT_EQ(field(rows, 2, 7), quoted("Расчётные"));
    const QStringList header = SylkTestTable::header();
    for (int column = 0; column < header.size(); ++column) {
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

#pragma once

#include "TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

// Opens exported files in a real spreadsheet: LibreOffice Calc, headless,
// under a UTF-8 locale as the desktop would, saving each as plain CSV (commas,
// double quotes, UTF-8, every text cell quoted) into dir/out/. Tests skip
// where Calc is not installed.
class CalcConversion : public ::testing::Test
{
protected:
    static constexpr int ConversionTimeoutMs = 180000;

    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable("soffice");
        if (m_soffice.isEmpty())
            GTEST_SKIP() << "soffice (LibreOffice Calc) is not on PATH: the exported file was not opened in a real "
                            "spreadsheet. Install libreoffice-calc to run this test.";
    }

    // inFilter is Calc's import filter for the files; false if Calc did not finish.
    bool convert(const TempDir& dir, const QString& inFilter, const QStringList& paths)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "C.UTF-8");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("HOME", dir.filePath("home"));
        QProcess soffice;
        soffice.setProcessEnvironment(env);
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        const QString profile = QUrl::fromLocalFile(dir.filePath("profile")).toString();
        const QStringList arguments{"-env:UserInstallation=" + profile, "--headless", "--infilter=" + inFilter,
                                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true",
                                    "--outdir", dir.filePath("out")};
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

    // What Calc printed during the last conversion.
    const QByteArray& output() const { return m_output; }

    // One CSV field as it stands in Calc's file, quotes included, so text and numbers differ.
    static QList<QStringList> rawCsvFields(const QString& text)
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

    static QString quoted(const QString& text) { return '"' + text + '"'; }

private:
    QString m_soffice;
    QByteArray m_output;
};

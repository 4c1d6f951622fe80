#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// What the export reads from the main window: the two circuit titles and the table.
struct SylkInput
{
    QString title1;
    QString title2;
    int columnCount = 0;
    int rowCount = 0; // header row 0 included
    std::function<QString(int column, int row)> cell;
};

// Writes the statistics table as a SYLK spreadsheet (data.slk).
class SylkWriter
{
public:
    enum class Charset { Utf8, Windows1251 };

    // The character set the machine's spreadsheet reads a SYLK file in:
    // UTF-8 under a UTF-8 locale, Windows-1251 otherwise.
    static Charset localeCharset();

    static QByteArray render(const SylkInput& input, Charset charset);

    // Writes bytes to path; an existing file is replaced only once the new one is
    // complete. On failure returns false and sets errorText to the full message
    // shown to the user ("Cannot create file \"<path>\". <reason>").
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* errorText);
};

#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class StatsTableModel;

// Writes the statistics table as CSV for spreadsheets and scripts: UTF-8, ';'
// between fields (a comma is the decimal separator where the tool is used),
// CR LF after every record, fields quoted as RFC 4180 says. A header record
// joins the circuit titles to the column names; the table's date text is
// followed by the same date in ISO form; the hidden columns are left out;
// cells are written as the table shows them, "-" as "-" and empty as empty.
class CsvWriter
{
public:
    // With a byte order mark, Excel on Windows reads the file as UTF-8;
    // LibreOffice and scripts prefer none.
    enum class ByteOrderMark { Without, With };

    static constexpr char Separator = ';';

    static QString isoDateHeader();

    static QByteArray render(const StatsTableModel& table, const QString& title1, const QString& title2,
                             ByteOrderMark bom);
    // Only the given table rows (1 = first data row), in the order given.
    static QByteArray render(const StatsTableModel& table, const QString& title1, const QString& title2,
                             ByteOrderMark bom, const std::vector<int>& rows);

    // An existing file is replaced only once the new one is complete. On failure
    // returns false and sets errorText to the message for the user, with the
    // full path and the system's reason.
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* errorText);
};

// Arbitrary cell texts through the SYLK export: the file, read back by a
// strict reader of the records the export writes, gives every text back, in
// both character sets. Titles, dates and header texts are quoted; a line
// break in any form reads back as one line feed.
#include "SylkWriter.h"

#include <QHash>
#include <QStringDecoder>
#include <cstdlib>

namespace {

// Each row gets this many cells, taken from the pieces after the two titles.
constexpr int ColumnCount = 18;
constexpr int MaxRows = 6;
// valueOf and lineBreaksAsLineFeeds both turn this escape into a line feed, so a text that already
// holds it compares equal after the round trip.
const QString LineFeedEscape = QStringLiteral("\x1b :");

// The abort is what the fuzzer reports as a crash, together with the input that caused it.
[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "SYLK round trip: %s\n", why);
    std::abort();
}

using Cells = QHash<QPair<int, int>, QString>; // (sheet row, sheet column) -> text

// The text of a value field (after "K"), or aborts where the field is broken.
QString valueOf(const QString& field)
{
    // An unquoted value is taken as it stands, but it may not hold a ';', which would start a new
    // field.
    if (!field.startsWith(u'"')) {
        if (field.contains(u';'))
            fail("unquoted value holds a field separator");
        return field;
    }
    // A lone '"' fails here too: it is both the opening and the closing quote.
    if (field.size() < 2 || !field.endsWith(u'"'))
        fail("quoted value without its closing quote");
    const QString inner = field.mid(1, field.size() - 2);
    QString text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // Inside quotes a ';' is written doubled; each ";;" yields one ';', e.g. inner a;;b gives
        // a;b, and a single ';' aborts.
        if (inner[i] == u';') {
            if (i + 1 >= inner.size() || inner[i + 1] != u';')
                fail("single ';' inside a quoted value");
            ++i;
        }
        text += inner[i];
    }
    return text.replace(LineFeedEscape, QStringLiteral("\n"));
}

// Parses the export record by record: an F;F record names the current cell through its Y (row) and
// X (column) fields, and the next C;K record gives that cell its one value. Only the record kinds
// the export writes are allowed.
Cells read(const QString& file)
{
    if (!file.endsWith(QStringLiteral("E\r\n")))
        fail("file does not end with the E record");
    // Because the text ends with CRLF, the split leaves an empty last element, and removeLast
    // drops it.
    QStringList records = file.split(QStringLiteral("\r\n"));
    records.removeLast();
    Cells cells;
    // Row and column carry over between F;F records, so a record without a Y or X field keeps the
    // previous value; cellNamed requires a fresh F;F before each C;K.
    int row = 0;
    int column = 0;
    bool cellNamed = false;
    for (const QString& record : records) {
        // Records are split on CRLF, so any CR or LF still inside a record is a raw line break
        // that a value carried into the file.
        if (record.contains(u'\r') || record.contains(u'\n'))
            fail("line break inside a record");
        if (record.startsWith(QStringLiteral("C;K"))) {
            if (!cellNamed)
                fail("value without a cell");
            if (cells.contains({row, column}))
                fail("two values for one cell");
            cells.insert({row, column}, valueOf(record.mid(3)));
            cellNamed = false;
        } else if (record.startsWith(QStringLiteral("F;F"))) {
            const QStringList fields = record.split(u';');
            // Skips the record kind and the format field; e.g. the fields ;Y3;X1 set row 3 and
            // column 1.
            for (const QString& field : fields.mid(2)) {
                if (field.startsWith(u'Y'))
                    row = field.mid(1).toInt();
                else if (field.startsWith(u'X'))
                    column = field.mid(1).toInt();
            }
            cellNamed = true;
        } else if (!(record.startsWith(QStringLiteral("F;W")) || record == QStringLiteral("ID;PWXL;N;E")
                     || record == QStringLiteral("O;L") || record == QStringLiteral("E"))) {
            fail("record of an unknown kind");
        }
    }
    // The endsWith check also passes for a last record such as C;KE, so the last record has to be
    // checked on its own.
    if (records.isEmpty() || records.last() != QStringLiteral("E"))
        fail("E is not the last record");
    return cells;
}

// Gives the expected text for a quoted value. CRLF is replaced first so that it becomes one line
// feed instead of two; e.g. "a\r\nb\rc" gives "a\nb\nc".
QString lineBreaksAsLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.replace(LineFeedEscape, QStringLiteral("\n"));
}

// Header texts in table row 0 and every text in column 1 are expected as quoted values, even when
// they are empty.
bool quotedAlways(int column, int row)
{
    return row == 0 || column == 1;
}

} // namespace

// Each input is a row count plus tab-separated texts; the byte-by-byte origin of every cell stays
// in the crash report that fail's abort produces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks one to MaxRows table rows, e.g. 13 gives 1 + 13 % 6 = 2 rows.
    const int rowCount = 1 + data[0] % MaxRows;
    QStringDecoder decode("windows-1251");
    // split always yields at least one piece, even for no text after the first byte, so the modulo
    // in piece never divides by zero.
    const QStringList pieces = QString(decode(QByteArrayView(data + 1, qsizetype(size - 1)))).split(u'\t');
    // Pieces are reused cyclically: with 3 pieces, piece(5) is pieces[2].
    auto piece = [&](int n) { return pieces[n % pieces.size()]; };

    QList<QStringList> table;
    // Starts at 2 because pieces 0 and 1 are the two titles.
    int n = 2;
    for (int row = 0; row < rowCount; ++row) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells << piece(n++);
        table << cells;
    }
    SylkInput input;
    input.title1 = piece(0);
    input.title2 = piece(1);
    input.columnCount = ColumnCount;
    input.rowCount = rowCount;
    // The callback takes (column, row), the reverse of the table's [row][column] indexing.
    input.cell = [&table](int column, int row) { return table[row][column]; };

    for (const auto charset : {SylkWriter::Charset::Utf8, SylkWriter::Charset::Windows1251}) {
        const QByteArray bytes = SylkWriter::render(input, charset);
        // Each rendering is decoded with the same character set it was written in before parsing.
        const QString text = charset == SylkWriter::Charset::Utf8 ? QString::fromUtf8(bytes)
                                                                  : QStringDecoder("windows-1251").decode(bytes);
        const Cells cells = read(text);
        // A cell that is empty and not always quoted must be absent; any other cell must be
        // present exactly once, which read already enforces.
        auto expect = [&](int sheetRow, int sheetColumn, const QString& want, bool quoted) {
            const auto found = cells.constFind({sheetRow, sheetColumn});
            if (!quoted && want.isEmpty()) {
                if (found != cells.constEnd())
                    fail("empty cell got a value");
                return;
            }
            if (found == cells.constEnd())
                fail("cell lost");
            // Only texts that are quoted get their line breaks normalized; an unquoted text must
            // come back unchanged. Here a text counts as quoted if it is a lone "-", starts with a
            // quote, or holds ';', CR or LF, e.g. "a;b" comes back as "a;b".
            const bool writtenQuoted = quoted || want == QStringLiteral("-") || want.startsWith(u'"')
                                    || want.contains(u';') || want.contains(u'\r') || want.contains(u'\n');
            if (*found != (writtenQuoted ? lineBreaksAsLineFeeds(want) : want))
                fail("text changed");
        };
        // The titles sit in sheet row 1, at columns 3 and 11.
        expect(1, 3, input.title1, true);
        expect(1, 11, input.title2, true);
        // Table cells start at sheet row 3 and move one column right, so table[0][0] is sheet cell
        // (3, 1).
        for (int row = 0; row < rowCount; ++row)
            for (int column = 0; column < ColumnCount; ++column)
                expect(row + 3, column + 1, table[row][column], quotedAlways(column, row));
    }
    return 0;
}

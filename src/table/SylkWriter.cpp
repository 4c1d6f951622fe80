#include "SylkWriter.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <langinfo.h>

namespace {

constexpr auto AnsiCodec = "windows-1251";
constexpr QLatin1StringView RecordEnd("\r\n");
constexpr QLatin1StringView DashText("-");
// Inside a value a ';' would end the field and a line break the record: SYLK
// doubles the one and writes the other as its escape for a line feed.
constexpr QLatin1StringView FieldSeparator(";");
constexpr QLatin1StringView EscapedSeparator(";;");
constexpr QLatin1StringView SylkLineFeed("\x1b :");

// Sheet rows: the two title rows come first, then the header, then the data.
constexpr int TitleRow = 1;
constexpr int GroupRow = 2;
constexpr int SheetRowOffset = 3; // table row r sits on sheet row r + 3
constexpr int SheetColumnOffset = 1; // table column c sits on sheet column c + 1
constexpr int HeaderRow = 0;
constexpr int NumberColumn = 0;
constexpr int DateColumn = 1;
constexpr int FirstValueColumn = 2;

constexpr const char* Preamble[] = {
    "ID;PWXL;N;E",
    "O;L",
    "F;W1 1 5",
    "F;W2 2 12",
    "F;W3 18 4",
    "F;W9 9 0",
    "F;W17 17 0",
};

// The bordered box under a circuit title: first sheet column, last sheet column.
struct TitleBox
{
    int first;
    int last;
};
constexpr TitleBox Circuit1Box{3, 10};
constexpr TitleBox Circuit2Box{11, 18};

struct GroupLabel
{
    int column;
    const char16_t* text;
};
constexpr GroupLabel GroupLabels[] = {
    {3, u"Измеренные"},
    {7, u"Расчётные"},
    {11, u"Измеренные"},
    {15, u"Расчётные"},
};
// Row 2 closes the box of circuit 2 with top and bottom borders from this column on.
constexpr int GroupRowTailFirst = 16;
constexpr int GroupRowLast = 18;

// Format and border codes of the F records.
constexpr QLatin1StringView TitleStart("FG0L;SLTBM0");
constexpr QLatin1StringView TitleMiddle("FG0L;STBM0");
constexpr QLatin1StringView TitleEnd("FG0L;SRTBM0");
constexpr QLatin1StringView GroupStart("FG0L;SLBM0");
constexpr QLatin1StringView TableCell("FG0C;SLRTBM0");

// Room for the records, so that the text is not reallocated row after row.
constexpr qsizetype FixedPartChars = 4096;
constexpr qsizetype CharsPerRow = 1024;

class SylkText
{
public:
    explicit SylkText(int rowCount) { m_text.reserve(FixedPartChars + rowCount * CharsPerRow); }

    void record(QLatin1StringView text)
    {
        m_text += text;
        m_text += RecordEnd;
    }

    void quotedValue(const QString& value)
    {
        m_text += QLatin1StringView("C;K\"");
        m_text += escaped(value);
        m_text += QLatin1StringView("\"");
        m_text += RecordEnd;
    }

    void plainValue(const QString& value)
    {
        m_text += QLatin1StringView("C;K");
        m_text += value;
        m_text += RecordEnd;
    }

    void format(QLatin1StringView code, int row, int column)
    {
        startFormat(code);
        m_text += QLatin1StringView(";Y");
        m_text += QString::number(row);
        endFormat(column);
    }

    // The row is left out: the record stays on the row of the one before it.
    void formatInRow(QLatin1StringView code, int column)
    {
        startFormat(code);
        endFormat(column);
    }

    const QString& text() const { return m_text; }

private:
    static QString escaped(const QString& value)
    {
        if (!value.contains(u';') && !value.contains(u'\r') && !value.contains(u'\n'))
            return value;
        QString text = value;
        text.replace(FieldSeparator, EscapedSeparator);
        text.replace(QLatin1StringView("\r\n"), SylkLineFeed);
        text.replace(u'\r', SylkLineFeed);
        text.replace(u'\n', SylkLineFeed);
        return text;
    }

    void startFormat(QLatin1StringView code)
    {
        m_text += QLatin1StringView("F;");
        m_text += code;
    }

    void endFormat(int column)
    {
        m_text += QLatin1StringView(";X");
        m_text += QString::number(column);
        m_text += RecordEnd;
    }

    QString m_text;
};

void writeTitle(SylkText& out, const QString& title, TitleBox box)
{
    out.format(TitleStart, TitleRow, box.first);
    out.quotedValue(title);
    for (int column = box.first + 1; column < box.last; ++column)
        out.formatInRow(TitleMiddle, column);
    out.formatInRow(TitleEnd, box.last);
}

void writeGroups(SylkText& out)
{
    for (const GroupLabel& label : GroupLabels) {
        out.format(GroupStart, GroupRow, label.column);
        out.quotedValue(QString::fromUtf16(label.text));
    }
    for (int column = GroupRowTailFirst; column < GroupRowLast; ++column)
        out.format(TitleMiddle, GroupRow, column);
    out.format(TitleEnd, GroupRow, GroupRowLast);
}

void writeHeader(SylkText& out, const SylkInput& input)
{
    for (int column = 0; column < input.columnCount; ++column) {
        out.format(TableCell, HeaderRow + SheetRowOffset, column + SheetColumnOffset);
        out.quotedValue(input.cell(column, HeaderRow));
    }
}

// Unquoted, a value ends at a ';' or a line break, and one opening with a
// quote reads as text: such a text goes quoted, so that it cannot break the
// record. Every other text keeps its form.
bool fitsUnquoted(const QString& text)
{
    return !text.startsWith(u'"') && !text.contains(u';') && !text.contains(u'\r') && !text.contains(u'\n');
}

// An empty cell keeps its borders but gets no value: a spreadsheet reads an
// empty value record as the number 0.
void writeNumberCell(SylkText& out, const QString& text, int sheetRow, int column)
{
    out.format(TableCell, sheetRow, column + SheetColumnOffset);
    if (text.isEmpty())
        return;
    if (text == DashText || !fitsUnquoted(text))
        out.quotedValue(text);
    else
        out.plainValue(text);
}

void writeDataRow(SylkText& out, const SylkInput& input, int row)
{
    const int sheetRow = row + SheetRowOffset;
    writeNumberCell(out, input.cell(NumberColumn, row), sheetRow, NumberColumn);
    out.format(TableCell, sheetRow, DateColumn + SheetColumnOffset);
    out.quotedValue(input.cell(DateColumn, row));
    for (int column = FirstValueColumn; column < input.columnCount; ++column)
        writeNumberCell(out, input.cell(column, row), sheetRow, column);
}

QByteArray encoded(const QString& text, SylkWriter::Charset charset)
{
    if (charset == SylkWriter::Charset::Utf8)
        return text.toUtf8();
    QStringEncoder encoder(AnsiCodec);
    return encoder.encode(text);
}

QString createError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

} // namespace

SylkWriter::Charset SylkWriter::localeCharset()
{
    // QCoreApplication has already set the process locale from the environment.
    const QByteArray codeset = QByteArray(nl_langinfo(CODESET)).toUpper().replace('-', "");
    return codeset == "UTF8" ? Charset::Utf8 : Charset::Windows1251;
}

QByteArray SylkWriter::render(const SylkInput& input, Charset charset)
{
    SylkText out(input.rowCount);
    for (const char* record : Preamble)
        out.record(QLatin1StringView(record));
    writeTitle(out, input.title1, Circuit1Box);
    writeTitle(out, input.title2, Circuit2Box);
    writeGroups(out);
    writeHeader(out, input);
    for (int row = HeaderRow + 1; row < input.rowCount; ++row)
        writeDataRow(out, input, row);
    out.record(QLatin1StringView("E"));
    return encoded(out.text(), charset);
}

bool SylkWriter::writeFile(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QString reason;
    if (AtomicFile::write(path, bytes, &reason))
        return true;
    if (errorText)
        *errorText = createError(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
    return false;
}

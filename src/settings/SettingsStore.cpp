#include "SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

constexpr auto FileCodec = "windows-1251";
constexpr QChar SectionOpen = u'[';
constexpr QChar SectionClose = u']';
constexpr QChar CommentMark = u';';
constexpr QChar KeyValueSeparator = u'=';
constexpr QChar Quote = u'"';
constexpr QLatin1StringView HexPrefixLower("0x");
constexpr QLatin1StringView HexPrefixUpper("0X");
constexpr QLatin1StringView CrLf("\r\n");
constexpr QByteArrayView Utf8ByteOrderMark("\xEF\xBB\xBF");
constexpr int HexBase = 16;
constexpr int DecimalBase = 10;

// One line of the file as the store understands it. Anything that is neither
// a section header nor a key line is kept verbatim and never interpreted.
struct ParsedLine
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    QString name;
    QString value;
};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isQuoted(const QString& value)
{
    return value.size() >= 2 && value.startsWith(Quote) && value.endsWith(Quote);
}

ParsedLine parseLine(const QString& line)
{
    const QString text = line.trimmed();
    if (text.startsWith(SectionOpen)) {
        const qsizetype close = text.indexOf(SectionClose);
        const qsizetype end = close < 0 ? text.size() : close;
        return {ParsedLine::Kind::Section, text.mid(1, end - 1).trimmed(), {}};
    }
    const qsizetype separator = text.indexOf(KeyValueSeparator);
    if (text.startsWith(CommentMark) || separator < 0)
        return {};
    const QString key = text.left(separator).trimmed();
    if (key.isEmpty())
        return {};
    QString value = text.mid(separator + 1).trimmed();
    if (isQuoted(value))
        value = value.mid(1, value.size() - 2);
    return {ParsedLine::Kind::Key, key, value};
}

// A value that the reader's trimming or unquoting would change is stored in
// quotes, so that it reads back exactly as written.
QString storedValue(const QString& value)
{
    if (isQuoted(value) || value != value.trimmed())
        return Quote + value + Quote;
    return value;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

bool encodable(const QString& text)
{
    QStringEncoder encoder(FileCodec);
    // The conversion has to run before hasError() can tell.
    const QByteArray bytes = encoder.encode(text);
    Q_UNUSED(bytes);
    return !encoder.hasError();
}

bool validSection(const QString& section)
{
    return !hasLineBreak(section) && !section.contains(SectionClose) && encodable(section);
}

bool validKey(const QString& key)
{
    return !key.isEmpty() && !hasLineBreak(key) && !key.contains(KeyValueSeparator)
        && !key.startsWith(SectionOpen) && !key.startsWith(CommentMark) && encodable(key);
}

bool validValue(const QString& value)
{
    return !hasLineBreak(value) && encodable(value);
}

int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

std::optional<int> parseHex(QStringView digits)
{
    quint64 result = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        result = result * HexBase + quint64(digit);
        if (result > std::numeric_limits<quint32>::max())
            return std::nullopt;
    }
    // A full 32-bit pattern reads as a signed number: 0xFFFFFFFF is -1.
    return int(quint32(result));
}

std::optional<int> parseDecimal(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 result = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        result = result * DecimalBase + (c.unicode() - u'0');
        if (result > limit)
            return std::nullopt;
    }
    return int(negative ? -result : result);
}

std::optional<int> parseInteger(const QString& text)
{
    if (text.size() > HexPrefixLower.size()
        && (text.startsWith(HexPrefixLower) || text.startsWith(HexPrefixUpper)))
        return parseHex(QStringView(text).mid(HexPrefixLower.size()));
    return parseDecimal(text);
}

// A file an editor saved as UTF-8 starts with a byte order mark. What follows
// it is read as UTF-8 where it is that, and as Windows-1251 otherwise; the next
// write stores the file in Windows-1251 without the mark.
bool readsAsUtf8(QByteArrayView& text)
{
    if (!text.startsWith(Utf8ByteOrderMark))
        return false;
    text = text.sliced(Utf8ByteOrderMark.size());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(text);
    Q_UNUSED(decoded);
    return !utf8.hasError();
}

QString decodedLine(QByteArrayView line, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(line);
    QStringDecoder decoder(FileCodec);
    return decoder.decode(line);
}

// Any of the three line ends counts, also mixed, as a text editor reads them.
// A break at the very end ends the last line and starts none.
QList<QByteArrayView> splitLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines << text.sliced(start, i - start);
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}

QString lineEndOf(QByteArrayView text)
{
    if (text.contains(QByteArrayView("\r\n")))
        return CrLf;
    if (text.contains('\n'))
        return QStringLiteral("\n");
    if (text.contains('\r'))
        return QStringLiteral("\r");
    return CrLf;
}

// The whole file as decoded lines, with the line end it already uses. Each
// line read from the file keeps its bytes: one that Windows-1251 cannot hold
// (an editor's UTF-8 comment in Chinese, say) and that the store did not
// change goes back to the file as it came, so that it never stops a write.
class IniText
{
public:
    // Nothing for a missing file; nullopt for a path that exists but cannot be read,
    // so that a write never replaces a file it could not see.
    static std::optional<IniText> load(const QString& path)
    {
        if (!QFileInfo::exists(path))
            return IniText{};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        QByteArrayView text(bytes);
        const bool utf8 = readsAsUtf8(text);

        IniText result;
        result.m_lineEnd = lineEndOf(text);
        for (const QByteArrayView line : splitLines(text)) {
            result.m_lines << decodedLine(line, utf8);
            result.m_originals << line.toByteArray();
        }
        return result;
    }

    bool save(const QString& path) const
    {
        QByteArray bytes;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            QStringEncoder encoder(FileCodec);
            QByteArray line = encoder.encode(m_lines[i] + m_lineEnd);
            if (encoder.hasError()) {
                if (m_originals[i].isNull())
                    return false;
                line = m_originals[i] + m_lineEnd.toLatin1();
            }
            bytes += line;
        }
        QSaveFile out(path);
        // In a folder that takes no new files the replacement cannot be made
        // beside the file; writing the file itself is still better than no write.
        out.setDirectWriteFallback(true);
        // Unbuffered, so that a full disk fails the write itself: a buffered
        // write fails only inside commit(), which then still replaces the file.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        // Synced here: commit() ignores a failing sync and would still replace the file.
        if (out.write(bytes) != bytes.size() || ::fsync(out.handle()) != 0) {
            out.cancelWriting();
            return false;
        }
        return out.commit();
    }

    std::optional<QString> value(const QString& section, const QString& key) const
    {
        const qsizetype line = keyLine(section, key);
        if (line < 0)
            return std::nullopt;
        return parseLine(m_lines[line]).value;
    }

    QStringList keys(const QString& section) const
    {
        QStringList result;
        const qsizetype start = sectionStart(section);
        if (start < 0)
            return result;
        const qsizetype end = sectionEnd(start);
        for (qsizetype i = start + 1; i < end; ++i) {
            const ParsedLine parsed = parseLine(m_lines[i]);
            if (parsed.kind == ParsedLine::Kind::Key)
                result << parsed.name;
        }
        return result;
    }

    void set(const QString& section, const QString& key, const QString& value)
    {
        const qsizetype existing = keyLine(section, key);
        if (existing >= 0) {
            // The key keeps its place and the spelling it has in the file.
            m_lines[existing] = parseLine(m_lines[existing]).name + KeyValueSeparator + storedValue(value);
            m_originals[existing] = QByteArray();
            return;
        }
        const QString entry = key + KeyValueSeparator + storedValue(value);
        const qsizetype start = sectionStart(section);
        if (start < 0) {
            m_lines << SectionOpen + section + SectionClose << entry;
            m_originals << QByteArray() << QByteArray();
            return;
        }
        qsizetype insertAt = start + 1;
        const qsizetype end = sectionEnd(start);
        for (qsizetype i = start + 1; i < end; ++i)
            if (parseLine(m_lines[i]).kind == ParsedLine::Kind::Key)
                insertAt = i + 1;
        m_lines.insert(insertAt, entry);
        m_originals.insert(insertAt, QByteArray());
    }

    bool remove(const QString& section, const QString& key)
    {
        const qsizetype line = keyLine(section, key);
        if (line < 0)
            return false;
        m_lines.removeAt(line);
        m_originals.removeAt(line);
        return true;
    }

private:
    // The first header of the section counts, as in a Windows INI file.
    qsizetype sectionStart(const QString& section) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const ParsedLine parsed = parseLine(m_lines[i]);
            if (parsed.kind == ParsedLine::Kind::Section && sameName(parsed.name, section))
                return i;
        }
        return -1;
    }

    qsizetype sectionEnd(qsizetype start) const
    {
        for (qsizetype i = start + 1; i < m_lines.size(); ++i)
            if (parseLine(m_lines[i]).kind == ParsedLine::Kind::Section)
                return i;
        return m_lines.size();
    }

    qsizetype keyLine(const QString& section, const QString& key) const
    {
        const qsizetype start = sectionStart(section);
        if (start < 0)
            return -1;
        const qsizetype end = sectionEnd(start);
        for (qsizetype i = start + 1; i < end; ++i) {
            const ParsedLine parsed = parseLine(m_lines[i]);
            if (parsed.kind == ParsedLine::Kind::Key && sameName(parsed.name, key))
                return i;
        }
        return -1;
    }

    QStringList m_lines;
    // The bytes each line had in the file; null for a line the store wrote.
    QList<QByteArray> m_originals;
    QString m_lineEnd = CrLf;
};

} // namespace

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(QFileInfo(filePath).absoluteFilePath())
{
}

QString SettingsStore::filePath() const
{
    return m_filePath;
}

QString SettingsStore::readText(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<IniText> file = IniText::load(m_filePath);
    if (!file)
        return defaultValue;
    return file->value(section.trimmed(), key.trimmed()).value_or(defaultValue);
}

int SettingsStore::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    return parseInteger(readText(section, key, QString())).value_or(defaultValue);
}

bool SettingsStore::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool SettingsStore::writeText(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (!validSection(sectionName) || !validKey(keyName) || !validValue(value))
        return refuse();
    std::optional<IniText> file = IniText::load(m_filePath);
    if (!file)
        return refuse();
    file->set(sectionName, keyName, value);
    return file->save(m_filePath) || refuse();
}

bool SettingsStore::writeInteger(const QString& section, const QString& key, int value)
{
    return writeText(section, key, QString::number(value));
}

bool SettingsStore::writeBool(const QString& section, const QString& key, bool value)
{
    return writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList SettingsStore::keys(const QString& section) const
{
    const std::optional<IniText> file = IniText::load(m_filePath);
    return file ? file->keys(section.trimmed()) : QStringList();
}

void SettingsStore::deleteKey(const QString& section, const QString& key)
{
    std::optional<IniText> file = IniText::load(m_filePath);
    if (file && file->remove(section.trimmed(), key.trimmed()))
        file->save(m_filePath);
}

void SettingsStore::flush()
{
    // Every write is committed to the disk before it returns: nothing is pending.
}

bool SettingsStore::refuse()
{
    emit writeFailed(QStringLiteral("Unable to write to %1").arg(m_filePath));
    return false;
}

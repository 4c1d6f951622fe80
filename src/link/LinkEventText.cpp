/*
 * Turns a raw line event into the log's four text columns: local time, a direction arrow, the
 * bytes in hex and a one-line meaning. Frames are split into fields at fixed offsets by
 * LinkFrameFields::of and described by command, bus, address and checksum verdict. Text exchanges
 * are decoded from a single-byte code page, with control characters escaped. line() joins the
 * columns with tabs, and fileHeader() builds the "# " lines and the column row that a saved log
 * starts with. Each function works only on the event it is given and has no link state.
 */
#include "LinkEventText.h"

#include "Tmcf.h"

#include <QDateTime>
#include <QStringDecoder>

namespace {

constexpr int BusOffset = 1;
constexpr int CodeOffset = 2;
constexpr int AddressHighOffset = 3;
constexpr int AddressLowOffset = 4;
// The checksum byte follows bytes 0 to 12, which are all that the sum covers.
constexpr int ChecksumOffset = 13;
constexpr std::uint8_t ReadCommand = 0x52;
constexpr std::uint8_t WriteCommand = 0x57;
constexpr std::uint8_t ReplyBit = 0x80;
constexpr char TextCodec[] = "windows-1251";
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString Out = QStringLiteral("→");
const QString In = QStringLiteral("←");

QString hexByte(int value)
{
    // The hex digits are uppercased before "0x" is added, so the x stays lowercase: 10 becomes
    // "0x0A".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString hexWord(int value)
{
    // Four digits for an address: 0x10 becomes "0x0010".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString codeName(std::uint8_t code)
{
    switch (code) {
    case ReadCommand: return QStringLiteral("чтение");
    case WriteCommand: return QStringLiteral("запись");
    // A reply code is its request command with ReplyBit set: 0x52 | 0x80 = 0xD2.
    case ReadCommand | ReplyBit: return QStringLiteral("ответ на чтение");
    case WriteCommand | ReplyBit: return QStringLiteral("ответ на запись");
    // Any other code is still shown, by its hex value.
    default: return QStringLiteral("неизвестный код ") + hexByte(code);
    }
}

QString frameMeaning(const QByteArray& bytes)
{
    const LinkFrameFields frame = LinkFrameFields::of(bytes);
    // An incomplete frame has no fields read, so only its length against FrameSize is shown.
    if (!frame.complete)
        return QStringLiteral("неполный кадр: %1 из %2 байт").arg(bytes.size()).arg(Tmcf::FrameSize);
    QString text = codeName(frame.code) + QStringLiteral(" (") + hexByte(frame.code) + QStringLiteral("), шина ")
                 + QString::number(frame.bus) + QStringLiteral(", адрес ") + hexWord(frame.address);
    if (frame.checksumRight())
        return text + QStringLiteral(", КС верна");
    return text + QStringLiteral(", КС неверна: ") + hexByte(frame.checksum) + QStringLiteral(" вместо ")
         + hexByte(frame.expectedChecksum);
}

// Control characters shown as escapes, so that a CR does not break the line.
QString textMeaning(const QByteArray& bytes)
{
    // A fresh decoder on each call means no partial-character state carries over from another
    // event's bytes.
    QStringDecoder decode(TextCodec);
    const QString text = decode(bytes);
    QString shown;
    for (QChar ch : text) {
        if (ch == u'\r')
            shown += QStringLiteral("\\r");
        else if (ch == u'\n')
            shown += QStringLiteral("\\n");
        else if (ch.unicode() < 0x20)
            shown += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += ch;
    }
    return QStringLiteral("текст \"") + shown + QLatin1Char('"');
}

} // namespace

LinkFrameFields LinkFrameFields::of(const QByteArray& frame)
{
    LinkFrameFields fields;
    // For any size other than FrameSize, complete stays false and every field stays zero.
    if (frame.size() != Tmcf::FrameSize)
        return fields;
    // The cast stops bytes above 0x7F from being sign-extended when they are shifted or summed.
    const auto byte = [&](int i) { return std::uint8_t(frame[i]); };
    fields.complete = true;
    fields.bus = byte(BusOffset);
    fields.code = byte(CodeOffset);
    // The address is big-endian: bytes 0x12 then 0x34 give 0x1234.
    fields.address = std::uint16_t(byte(AddressHighOffset) << 8 | byte(AddressLowOffset));
    fields.checksum = byte(ChecksumOffset);
    // The uint8_t cast makes the sum wrap at 8 bits: bytes totalling 0x1A3 give 0xA3.
    for (int i = 0; i < ChecksumOffset; ++i)
        fields.expectedChecksum = std::uint8_t(fields.expectedChecksum + byte(i));
    return fields;
}

QString LinkEventText::time(const LinkEvent& event)
{
    return QDateTime::fromMSecsSinceEpoch(event.msecsSinceEpoch).toString(TimeFormat);
}

QString LinkEventText::direction(const LinkEvent& event)
{
    switch (event.kind) {
    case LinkEvent::Kind::FrameSent:
    case LinkEvent::Kind::TextSent:
        return Out;
    case LinkEvent::Kind::FrameReceived:
    case LinkEvent::Kind::TextReceived:
    case LinkEvent::Kind::Timeout:
    case LinkEvent::Kind::LateReply:
    case LinkEvent::Kind::StrayReply:
        return In;
    // Retry, Purge, Drain and PortNotOpened are the link's own steps, so they get no arrow.
    default:
        return {};
    }
}

QString LinkEventText::hex(const LinkEvent& event)
{
    if (event.kind == LinkEvent::Kind::PortNotOpened)
        return {}; // its bytes are words, not line bytes
    // toHex(' ') puts a space between bytes, so bytes 0x0a and 0xff give "0A FF".
    return QString::fromLatin1(event.bytes.toHex(' ')).toUpper();
}

QString LinkEventText::meaning(const LinkEvent& event)
{
    switch (event.kind) {
    case LinkEvent::Kind::FrameSent:
    case LinkEvent::Kind::FrameReceived:
        return frameMeaning(event.bytes);
    case LinkEvent::Kind::TextSent:
    case LinkEvent::Kind::TextReceived:
        return textMeaning(event.bytes);
    case LinkEvent::Kind::Timeout:
        // Shows how many of the FrameSize bytes arrived before the byte wait ran out.
        return QStringLiteral("нет ответа: принято %1 из %2 байт").arg(event.bytes.size()).arg(Tmcf::FrameSize);
    case LinkEvent::Kind::Retry:
        return QStringLiteral("повтор: попытка %1 из %2").arg(event.number).arg(event.limit);
    case LinkEvent::Kind::Purge:
        return QStringLiteral("очистка буферов");
    case LinkEvent::Kind::Drain:
        return QStringLiteral("сброс запоздавшего ответа: %1 байт").arg(event.number);
    case LinkEvent::Kind::LateReply:
        // Late and stray replies are described as frames, with a prefix saying they were skipped.
        return QStringLiteral("запоздавший ответ пропущен: ") + frameMeaning(event.bytes);
    case LinkEvent::Kind::StrayReply:
        return QStringLiteral("ответ не на этот запрос пропущен: ") + frameMeaning(event.bytes);
    case LinkEvent::Kind::PortNotOpened:
        return QStringLiteral("COM%1 не открыт: ").arg(event.number) + QString::fromUtf8(event.bytes);
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

QString LinkEventText::line(const LinkEvent& event)
{
    // The four columns appear in the same order as the column names that close fileHeader().
    return time(event) + QLatin1Char('\t') + direction(event) + QLatin1Char('\t') + hex(event) + QLatin1Char('\t')
         + meaning(event);
}

QString LinkEventText::fileHeader(const Origin& origin, const QDateTime& saved)
{
    // An empty device name is replaced by a placeholder, so the device line is never blank.
    const QString device = origin.device.isEmpty() ? QStringLiteral("не прочитан") : origin.device;
    // The two-argument arg fills %4 and %5 in one pass, so percent markers inside the device text
    // are not substituted again.
    return QStringLiteral("# %1\n# Порт: COM%2\n# Сетевой адрес: %3\n# Прибор: %4\n# Сохранён: %5\n")
               .arg(origin.program)
               .arg(origin.port)
               .arg(origin.busAddress)
               .arg(device, saved.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
         + QStringLiteral("Время\tНаправление\tБайты\tЗначение\n");
}

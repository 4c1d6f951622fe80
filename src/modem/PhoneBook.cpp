/*
 * Keeps the phone book as the key lines of one settings section, with the number as key and the
 * description as value, and turns entries into the list's "number (description)" text and back.
 * Nothing is cached, so each call goes through the SettingsStore to the file. refusal() holds back
 * what the store would refuse or could not give back unchanged, so that numberOf() of a listed
 * entry finds its key again.
 */
#include "PhoneBook.h"

#include "ModemKeys.h"
#include "SettingsStore.h"

#include <QStringEncoder>

namespace {

const QString NumberEnd = QStringLiteral(" (");
constexpr QChar DescriptionEnd = u')';
constexpr auto FileCodec = "windows-1251";

const QString EmptyNumber = QStringLiteral("Введите номер телефона.");
const QString BlanksAround = QStringLiteral("Номер телефона не может начинаться или заканчиваться пробелом.");
const QString NumberLineBreak = QStringLiteral("Номер телефона не может содержать перевод строки.");
const QString EqualsSign = QStringLiteral("Номер телефона не может содержать знак \"=\".");
const QString Parenthesis = QStringLiteral("Номер телефона не может содержать пробел перед скобкой \" (\".");
const QString SectionOrComment = QStringLiteral("Номер телефона не может начинаться со знака \"[\" или \";\".");
const QString NumberCharacters =
    QStringLiteral("Номер телефона содержит знаки, которые нельзя сохранить в файле настроек.");
const QString DescriptionLineBreak = QStringLiteral("Описание не может содержать перевод строки.");
const QString DescriptionCharacters =
    QStringLiteral("Описание содержит знаки, которые нельзя сохранить в файле настроек.");

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

bool fitsTheFile(const QString& text)
{
    QStringEncoder encoder(FileCodec);
    const QByteArray bytes = encoder.encode(text); // hasError() tells only after encoding
    Q_UNUSED(bytes);
    return !encoder.hasError();
}

} // namespace

PhoneBook::PhoneBook(SettingsStore& store)
    : m_store(store)
{
}

QList<PhoneBook::Entry> PhoneBook::entries() const
{
    QList<Entry> result;
    // keys() gives the section's key lines in file order, and each readText() loads the file again
    // for its value.
    for (const QString& number : m_store.keys(ModemKeys::PhonesSection))
        result.append({number, m_store.readText(ModemKeys::PhonesSection, number, QString())});
    return result;
}

QString PhoneBook::displayText(const Entry& entry)
{
    return entry.number + NumberEnd + entry.description + DescriptionEnd;
}

QString PhoneBook::numberOf(const QString& displayText)
{
    // Numbers never contain " (", so the first one ends the number even when the description has
    // its own: "123 (a (b))" gives "123".
    const qsizetype end = displayText.indexOf(NumberEnd);
    return end < 0 ? displayText : displayText.left(end);
}

int PhoneBook::selectionFor(int count) const
{
    if (count == 1)
        return 0;
    // An index is stored, not a number, so it follows places in the list: with 3 entries and 2
    // remembered, deleting the first leaves count 2, and 2 falls back to 0.
    const int remembered = m_store.readInteger(ModemKeys::Section, ModemKeys::LastNumIndex,
                                               ModemKeys::DefaultLastNumIndex);
    const int position = remembered < count ? remembered : 0;
    // A negative remembered value, or an empty list (0 is not below 0), ends as NoSelection.
    return position >= 0 && position < count ? position : NoSelection;
}

void PhoneBook::rememberChoice(int position)
{
    m_store.writeInteger(ModemKeys::Section, ModemKeys::LastNumIndex, position);
}

bool PhoneBook::add(const QString& number, const QString& description)
{
    // The store matches keys without regard to case, so "ABC" replaces the description of an
    // existing "abc".
    return m_store.writeText(ModemKeys::PhonesSection, number, description);
}

void PhoneBook::remove(const QString& number)
{
    m_store.deleteKey(ModemKeys::PhonesSection, number);
    m_store.flush();
}

QString PhoneBook::refusal(const QString& number, const QString& description)
{
    if (number.isEmpty())
        return EmptyNumber;
    // Tested before the trim check, so a trailing line break gets this message rather than the
    // blanks one.
    if (hasLineBreak(number))
        return NumberLineBreak;
    // The file's key form trims the key, and the list cuts the number at " (".
    if (number != number.trimmed())
        return BlanksAround;
    if (number.contains(u'='))
        return EqualsSign;
    if (number.contains(NumberEnd))
        return Parenthesis;
    if (number.startsWith(u'[') || number.startsWith(u';'))
        return SectionOrComment;
    if (!fitsTheFile(number))
        return NumberCharacters;
    if (hasLineBreak(description))
        return DescriptionLineBreak;
    if (!fitsTheFile(description))
        return DescriptionCharacters;
    return {};
}

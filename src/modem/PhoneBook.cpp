#include "PhoneBook.h"

#include "ModemKeys.h"
#include "SettingsStore.h"

#include <QStringEncoder>

namespace {

const QString kNumberEnd = QStringLiteral(" (");
constexpr QChar kDescriptionEnd = u')';
constexpr auto kFileCodec = "windows-1251";

const QString kEmptyNumber = QStringLiteral("Введите номер телефона.");
const QString kBlanksAround = QStringLiteral("Номер телефона не может начинаться или заканчиваться пробелом.");
const QString kNumberLineBreak = QStringLiteral("Номер телефона не может содержать перевод строки.");
const QString kEqualsSign = QStringLiteral("Номер телефона не может содержать знак \"=\".");
const QString kParenthesis = QStringLiteral("Номер телефона не может содержать пробел перед скобкой \" (\".");
const QString kSectionOrComment = QStringLiteral("Номер телефона не может начинаться со знака \"[\" или \";\".");
const QString kNumberCharacters =
    QStringLiteral("Номер телефона содержит знаки, которые нельзя сохранить в файле настроек.");
const QString kDescriptionLineBreak = QStringLiteral("Описание не может содержать перевод строки.");
const QString kDescriptionCharacters =
    QStringLiteral("Описание содержит знаки, которые нельзя сохранить в файле настроек.");

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

bool fitsTheFile(const QString& text)
{
    QStringEncoder encoder(kFileCodec);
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
    for (const QString& number : m_store.keys(ModemKeys::PhonesSection))
        result.append({number, m_store.readText(ModemKeys::PhonesSection, number, QString())});
    return result;
}

QString PhoneBook::displayText(const Entry& entry)
{
    return entry.number + kNumberEnd + entry.description + kDescriptionEnd;
}

QString PhoneBook::numberOf(const QString& displayText)
{
    const qsizetype end = displayText.indexOf(kNumberEnd);
    return end < 0 ? displayText : displayText.left(end);
}

int PhoneBook::selectionFor(int count) const
{
    if (count == 1)
        return 0;
    const int remembered = m_store.readInteger(ModemKeys::Section, ModemKeys::LastNumIndex,
                                               ModemKeys::DefaultLastNumIndex);
    const int position = remembered < count ? remembered : 0;
    return position >= 0 && position < count ? position : NoSelection;
}

void PhoneBook::rememberChoice(int position)
{
    m_store.writeInteger(ModemKeys::Section, ModemKeys::LastNumIndex, position);
}

bool PhoneBook::add(const QString& number, const QString& description)
{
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
        return kEmptyNumber;
    if (hasLineBreak(number))
        return kNumberLineBreak;
    // The file's key form trims the key, and the list cuts the number at " (".
    if (number != number.trimmed())
        return kBlanksAround;
    if (number.contains(u'='))
        return kEqualsSign;
    if (number.contains(kNumberEnd))
        return kParenthesis;
    if (number.startsWith(u'[') || number.startsWith(u';'))
        return kSectionOrComment;
    if (!fitsTheFile(number))
        return kNumberCharacters;
    if (hasLineBreak(description))
        return kDescriptionLineBreak;
    if (!fitsTheFile(description))
        return kDescriptionCharacters;
    return {};
}

/*
 * Takes the modem's answer out of each text chunk read from the link, dropping echoed command
 * lines that start with "AT". An echo line whose end has not come yet is remembered, so the next
 * chunk is skipped up to its first CR or LF before an answer is looked for.
 */
#include "ModemReply.h"

namespace {

const QString CommandStart = QStringLiteral("AT");
// Every code unit up to space counts as blank, so CR, LF and tabs are trimmed too.
constexpr char16_t LastBlank = 32;

bool isBlank(QChar c)
{
    return c.unicode() <= LastBlank;
}

QString withoutLeadingBlanks(const QString& text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return text.mid(begin);
}

QString withoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.left(end);
}

qsizetype lineEnd(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    return -1;
}

} // namespace

QString ModemReply::answerOf(const QString& chunk)
{
    QString text = chunk;
    if (m_echoOpen) {
        const qsizetype end = lineEnd(text);
        if (end < 0)
            return {};
        // The line end is kept here; the leading-blank strip in the loop removes it.
        text = text.mid(end);
        m_echoOpen = false;
    }
    for (;;) {
        text = withoutLeadingBlanks(text);
        if (!text.startsWith(CommandStart))
            return withoutTrailingBlanks(text);
        const qsizetype end = lineEnd(text);
        // A chunk "ATDP123" with no line end yet gives empty now and skips the echo's rest next
        // time.
        if (end < 0) {
            m_echoOpen = true;
            return {};
        }
        text = text.mid(end);
    }
}

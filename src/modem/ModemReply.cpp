#include "ModemReply.h"

namespace {

const QString kCommandStart = QStringLiteral("AT");
constexpr char16_t kLastBlank = 32;

bool isBlank(QChar c)
{
    return c.unicode() <= kLastBlank;
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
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
    QString text = trimBlanks(chunk);
    while (text.startsWith(kCommandStart)) {
        const qsizetype end = lineEnd(text);
        if (end < 0)
            return {};
        text = trimBlanks(text.mid(end));
    }
    return text;
}

// Arbitrary modem output, cut into the chunks the dial reads one poll at a
// time: the answer taken from each is a piece of that chunk, without blanks
// at either end and never the echo of a command.
#include "ModemReply.h"

#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uint8_t ChunkEnd = 0xFF; // one byte no modem sends: where the fuzzer cuts a poll
constexpr qsizetype MaxChunk = 255;     // one read of the link

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "modem reply: %s\n", why);
    std::abort();
}

bool blank(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ModemReply reply;
    bool echoOpen = false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < size && data[end] != ChunkEnd && qsizetype(end - start) < MaxChunk)
            ++end;
        const bool last = end == size;
        const std::size_t next = end + (!last && data[end] == ChunkEnd ? 1 : 0);
        QStringDecoder decode("windows-1251");
        const QString chunk = decode(QByteArrayView(data + start, qsizetype(end - start)));
        const QString answer = reply.answerOf(chunk);
        if (!answer.isEmpty()) {
            if (blank(answer.front()) || blank(answer.back()))
                fail("answer keeps a blank at an end");
            if (answer.startsWith(QStringLiteral("AT")))
                fail("echo taken for an answer");
            if (!chunk.endsWith(answer) && !chunk.contains(answer))
                fail("answer is no piece of its chunk");
            // The answer runs to the chunk's end, but for trailing blanks.
            const QString rest = chunk.mid(chunk.lastIndexOf(answer) + answer.size());
            for (const QChar c : rest)
                if (!blank(c))
                    fail("answer cut short");
        }
        // A chunk without an echo and without an open echo line is its own answer, trimmed.
        QString trimmed = chunk;
        while (!trimmed.isEmpty() && blank(trimmed.front()))
            trimmed.remove(0, 1);
        if (!echoOpen && !trimmed.startsWith(QStringLiteral("AT"))) {
            while (!trimmed.isEmpty() && blank(trimmed.back()))
                trimmed.chop(1);
            if (answer != trimmed)
                fail("plain answer changed");
        }
        // Whether this chunk left an echo line open: the last "AT" line it opened has no end.
        {
            QString text = chunk;
            if (echoOpen) {
                qsizetype lineEnd = -1;
                for (qsizetype i = 0; i < text.size() && lineEnd < 0; ++i)
                    if (text[i] == u'\r' || text[i] == u'\n')
                        lineEnd = i;
                if (lineEnd < 0) {
                    if (!answer.isEmpty())
                        fail("rest of an echo taken for an answer");
                    if (last)
                        break;
                    start = next;
                    continue;
                }
                text = text.mid(lineEnd);
                echoOpen = false;
            }
            for (;;) {
                while (!text.isEmpty() && blank(text.front()))
                    text.remove(0, 1);
                if (!text.startsWith(QStringLiteral("AT")))
                    break;
                qsizetype lineEnd = -1;
                for (qsizetype i = 0; i < text.size() && lineEnd < 0; ++i)
                    if (text[i] == u'\r' || text[i] == u'\n')
                        lineEnd = i;
                if (lineEnd < 0) {
                    echoOpen = true;
                    break;
                }
                text = text.mid(lineEnd);
            }
        }
        if (last)
            break;
        start = next;
    }
    return 0;
}

#pragma once

#include <QString>

// The modem's answer to a dial command, read out of the chunks of its reply as
// they arrive, one chunk per poll.
//
// A chunk is taken without the characters of code 32 or less at either end and
// without the echo of a command ("AT..." up to its line end) in front of it. An
// answer in the same chunk as the echo (e.g. "ATDT123\r\r\nBUSY") is kept, so an
// immediate ERROR or NO DIALTONE is not lost; and an echo longer than one read
// of the link, whose rest opens the next chunk, is not taken for an answer.
class ModemReply
{
public:
    // The answer in this chunk; empty when it held nothing but blanks and echo.
    QString answerOf(const QString& chunk);

private:
    // The last chunk ended inside an echo line.
    bool m_echoOpen = false;
};

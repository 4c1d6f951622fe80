#pragma once

#include <QString>

// What the modem said in one chunk of its reply, as the dial tests it.
namespace ModemReply {

// The chunk without the characters of code 32 or less at either end and
// without the echo of a command ("AT..." up to its line end) in front of it.
// Empty when the chunk held nothing else. An answer that comes in the same
// chunk as the echo (e.g. "ATDT123\r\r\nBUSY") is kept, so an immediate ERROR
// or NO DIALTONE is not lost.
QString answerOf(const QString& chunk);

} // namespace ModemReply

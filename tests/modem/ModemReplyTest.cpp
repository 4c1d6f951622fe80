/*
 * Checks the two pure helpers behind dialing: ModemReply::answerOf, which turns what the modem
 * sends into its answer by trimming blanks and control characters and dropping the echo of the
 * command in front of it, and ModemDial::dialCommand, which builds the AT dial command from a list
 * entry. A ModemReply keeps state between calls, so an echo cut across reads is still dropped.
 */
#include "ModemDial.h"
#include "ModemReply.h"

#include <gtest/gtest.h>

namespace {

TEST(ModemReply, TrimsBlanksAndDropsTheEchoInFrontOfTheAnswer)
{
    struct Case { const char* chunk; const char* answer; };
    // Example: "ATDT5551234\r\r\nERROR\r\n" loses the echo up to its carriage return, then the
    // surrounding blanks, leaving "ERROR"; an echo alone gives an empty answer.
    const Case cases[] = {
        {"", ""},
        {" \r\n\t ", ""},
        {"\r\nCONNECT 9600\r\n", "CONNECT 9600"},
        {"\x01 BUSY\x1f", "BUSY"},
        {"connect 9600", "connect 9600"},
        // Only the echo of the dial command: still nothing to go on.
        {"ATDT5551234\r", ""},
        // The echo and the answer in one chunk: the answer counts.
        {"ATDT5551234\r\r\nERROR\r\n", "ERROR"},
        {"ATDP5551234\r\nNO DIALTONE", "NO DIALTONE"},
        {"ATDP5551234\r\r\nCONNECT 9600\r\n", "CONNECT 9600"},
        {"ATE1\r\r\nATDT1\r\r\nBUSY", "BUSY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(ModemReply().answerOf(QString::fromUtf8(c.chunk)), QString::fromUtf8(c.answer));
    }
}

TEST(ModemReply, AnEchoLongerThanOneReadIsDroppedAcrossChunks)
{
    struct Case { std::vector<const char*> chunks; std::vector<const char*> answers; };
    const Case cases[] = {
        {{"ATDP7777", "77\r\r\nNO CARRIER\r\n"}, {"", "NO CARRIER"}},
        {{"ATDP7777", "7777", "7\r", "\r\nCONNECT 9600\r\n"}, {"", "", "", "CONNECT 9600"}},
        // Cut right before its carriage return.
        {{"ATDT5551234", "\r\r\nBUSY\r\n"}, {"", "BUSY"}},
        // A whole echo leaves nothing open.
        {{"ATDT5551234\r", "\r\nBUSY\r\n"}, {"", "BUSY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunks.front());
        // One object per case, so the part of the echo still open carries from one chunk to the
        // next.
        ModemReply reply;
        std::vector<QString> answers;
        std::vector<QString> expected;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            answers.push_back(reply.answerOf(QString::fromUtf8(c.chunks[i])));
            expected.push_back(QString::fromUtf8(c.answers[i]));
        }
        EXPECT_EQ(answers, expected);
    }
}

TEST(ModemReply, DialCommandTakesTheNumberBeforeTheDescription)
{
    struct Case { const char* entry; bool pulse; const char* command; };
    // The number is everything before the first " (", so parentheses without a space in front, or
    // spaces elsewhere, stay in the number; "P" for pulse, "T" for tone.
    const Case cases[] = {
        {"5551234 (Котельная)", true, "ATDP5551234"},
        {"5551234 (Котельная)", false, "ATDT5551234"},
        {"777 ()", false, "ATDT777"},
        {"8(495)123-45-67 (a (b) c)", true, "ATDP8(495)123-45-67"},
        {"+7 495 1234567 (Склад)", false, "ATDT+7 495 1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ModemDial::dialCommand(QString::fromUtf8(c.entry), c.pulse), QString::fromUtf8(c.command));
    }
}

} // namespace

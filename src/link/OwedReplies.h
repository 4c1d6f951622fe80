#pragma once

#include "LinkClock.h"

#include <QHash>
#include <chrono>
#include <cstdint>
#include <deque>

// Replies the controller may still send for attempts that timed out. A reply
// can come late by any amount: after the retry, after the next block, seconds
// later, and it passes the reply code and the checksum. Controllers repeat
// the request's bus, command and device address in it, so a reply that
// carries those of an owed attempt, while the request in flight has others,
// is that late answer and never the data asked for now.
class OwedReplies
{
public:
    // Bus, command and device address as a request and its reply carry them.
    using Target = std::uint32_t;

    // How long an unanswered attempt may still be answered: seconds, far
    // beyond any byte wait, so that a slow controller cannot outlast it.
    static constexpr std::chrono::seconds Lifetime{10};

    static Target target(std::uint8_t bus, std::uint8_t command, std::uint8_t addressHigh, std::uint8_t addressLow);

    // One more reply to `target` may come, until `now` + Lifetime.
    void owe(Target target, LinkClock::TimePoint now);
    // Whether a reply to `target` is owed; one that is counts as answered.
    bool settle(Target target, LinkClock::TimePoint now);
    void clear();

private:
    struct Debt
    {
        LinkClock::TimePoint until;
        Target target;
    };

    void expire(LinkClock::TimePoint now);

    QHash<Target, int> m_count;
    std::deque<Debt> m_debts; // in the order owed, so the oldest expire first
};

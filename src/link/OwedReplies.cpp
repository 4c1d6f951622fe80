#include "OwedReplies.h"

OwedReplies::Target OwedReplies::target(std::uint8_t bus, std::uint8_t command, std::uint8_t addressHigh,
                                        std::uint8_t addressLow)
{
    return Target(bus) << 24 | Target(command) << 16 | Target(addressHigh) << 8 | Target(addressLow);
}

void OwedReplies::owe(Target target, LinkClock::TimePoint now)
{
    expire(now);
    ++m_count[target];
    m_debts.push_back({now + Lifetime, target});
}

bool OwedReplies::settle(Target target, LinkClock::TimePoint now)
{
    expire(now);
    const auto found = m_count.find(target);
    if (found == m_count.end())
        return false;
    if (--found.value() == 0)
        m_count.erase(found);
    return true;
}

void OwedReplies::clear()
{
    m_count.clear();
    m_debts.clear();
}

// A debt that expires takes one reply off its target's count, unless the
// target was settled meanwhile: which attempt a late reply answered is not
// known, only how many may still come.
void OwedReplies::expire(LinkClock::TimePoint now)
{
    while (!m_debts.empty() && m_debts.front().until <= now) {
        const auto found = m_count.find(m_debts.front().target);
        if (found != m_count.end() && --found.value() == 0)
            m_count.erase(found);
        m_debts.pop_front();
    }
}

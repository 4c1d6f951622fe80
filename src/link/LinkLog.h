#pragma once

#include "LinkEvent.h"

#include <cstdint>
#include <vector>

// The last `capacity` events of the line, oldest first. A long read overwrites
// its oldest events instead of growing without bound.
class LinkLog
{
public:
    static constexpr int DefaultCapacity = 100000;

    explicit LinkLog(int capacity = DefaultCapacity);

    void append(LinkEvent::Kind kind, const QByteArray& bytes = {}, int number = 0, int limit = 0);
    void clear();

    int capacity() const;
    int size() const;
    // 0 is the oldest event still kept.
    const LinkEvent& at(int index) const;
    // Events appended since creation or the last clear(), dropped ones included;
    // a viewer tells new events and dropped ones apart by it.
    std::int64_t appendedCount() const;

private:
    int m_capacity;
    std::vector<LinkEvent> m_events; // grows to capacity, then used as a ring
    std::int64_t m_appended = 0;
};

/*
 * Keeps events in a vector that grows to capacity and is then reused as a ring. The total append
 * count locates both the slot to overwrite and the oldest event.
 */
#include "LinkLog.h"

#include <QDateTime>
#include <algorithm>

LinkLog::LinkLog(int capacity)
    : m_capacity(std::max(capacity, 1))
{
}

void LinkLog::append(LinkEvent::Kind kind, const QByteArray& bytes, int number, int limit)
{
    LinkEvent event {QDateTime::currentMSecsSinceEpoch(), kind, number, limit, bytes};
    if (int(m_events.size()) < m_capacity)
        m_events.push_back(std::move(event));
    else
        m_events[std::size_t(m_appended % m_capacity)] = std::move(event);
    ++m_appended;
}

void LinkLog::clear()
{
    m_events.clear();
    m_appended = 0;
}

int LinkLog::capacity() const
{
    return m_capacity;
}

int LinkLog::size() const
{
    return int(m_events.size());
}

const LinkEvent& LinkLog::at(int index) const
{
    if (int(m_events.size()) < m_capacity)
        return m_events[std::size_t(index)];
    return m_events[std::size_t((m_appended + index) % m_capacity)];
}

std::int64_t LinkLog::appendedCount() const
{
    return m_appended;
}

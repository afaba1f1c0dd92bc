#include "PendingEdits.h"

#include <algorithm>

void PendingEdits::add(QObject *context, Source source)
{
    dropDead();
    m_entries.push_back({context, std::move(source), ++m_lastSerial});
}

void PendingEdits::remove(QObject *context)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [context](const Entry &e) { return !e.context || e.context == context; }),
                    m_entries.end());
}

std::exception_ptr PendingEdits::handIn()
{
    // A control handing in its value may make others come or go.
    const std::vector<Entry> asked = m_entries;
    for (const Entry &e : asked) {
        if (!e.context || !holds(e.serial))
            continue;
        if (std::exception_ptr refusal = e.source())
            return refusal;
    }
    return nullptr;
}

bool PendingEdits::holds(quint64 serial) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [serial](const Entry &e) { return e.serial == serial; });
}

// The source of a control that has gone is never asked again.
void PendingEdits::dropDead()
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return !e.context; }),
                    m_entries.end());
}

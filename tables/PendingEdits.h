#pragma once

#include <QPointer>
#include <exception>
#include <functional>
#include <vector>

// The bound controls of a table that may hold a value typed but not yet given
// to the record. Before the table posts or leaves the record it asks each of
// them, in the order they were added, to hand that value in. A control whose
// value the field refuses answers with the error rather than raising it: the
// table raises it from its own operation, so no error of ours ever travels
// through Qt's signal delivery, which is built without exception support.
class PendingEdits
{
public:
    // Hands the control's pending value to the record; returns the error
    // that refused it, or null.
    using Source = std::function<std::exception_ptr()>;

    // The source lasts as long as its context object, or until removed.
    void add(QObject *context, Source source);
    void remove(QObject *context);

    // Asks every source in turn and returns the first refusal, or null when
    // every value went in. A source added or removed meanwhile is not asked.
    std::exception_ptr handIn();

private:
    struct Entry
    {
        QPointer<QObject> context;
        Source source;
        quint64 serial = 0;
    };
    bool holds(quint64 serial) const;
    void dropDead();

    std::vector<Entry> m_entries;
    quint64 m_lastSerial = 0;
};

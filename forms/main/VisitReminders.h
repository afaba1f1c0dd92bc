#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class Table;

// Announces the booked visits of today and tomorrow through the desktop's
// notification service (org.freedesktop.Notifications on the session bus),
// each visit once on each day. Where no bus or no such service runs,
// nothing is shown and nothing fails; nothing waits for the service either,
// as its answer is never awaited.
class VisitReminders : public QObject
{
    Q_OBJECT

public:
    explicit VisitReminders(Table *appointments, QObject *parent = nullptr);

    // Announces each visit of today or tomorrow not yet announced today.
    void check(const QDate &today);

    // The words of an announcement: its title and its text.
    static QString summary(const QDate &visit, const QDate &today);
    static QString body(const QDate &visit, const QString &description);

private:
    QPointer<Table> m_appointments;
    QSet<QString> m_announced; // visit's identity, its day, the day announced
};

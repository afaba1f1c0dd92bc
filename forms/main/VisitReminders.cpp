#include "VisitReminders.h"

#include "DateFormat.h"
#include "Field.h"
#include "Table.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QLocale>
#include <QVariantMap>

namespace {

// Sent without waiting for the answer: a service that is slow, missing or
// failing costs the program nothing.
void notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // Servers read the text as simple markup.
    call << QStringLiteral("Nidora") << uint(0) << QString() << summary << body.toHtmlEscaped() << QStringList()
         << hints << int(-1);
    bus.asyncCall(call);
}

} // namespace

VisitReminders::VisitReminders(Table *appointments, QObject *parent)
    : QObject(parent), m_appointments(appointments)
{
}

QString VisitReminders::summary(const QDate &visit, const QDate &today)
{
    return visit == today ? QStringLiteral("Visita oggi") : QStringLiteral("Visita domani");
}

QString VisitReminders::body(const QDate &visit, const QString &description)
{
    const QString day = QStringLiteral("%1 %2").arg(QLocale(QLocale::Italian, QLocale::Italy).dayName(visit.dayOfWeek()),
                                                    DateFormat::formatDate(visit));
    const QString what = description.trimmed().isEmpty() ? QStringLiteral("visita prenotata") : description.trimmed();
    return QStringLiteral("%1: %2").arg(day, what);
}

void VisitReminders::check(const QDate &today)
{
    if (!m_appointments || !m_appointments->active() || !today.isValid())
        return;
    const Field *date = m_appointments->findField(QStringLiteral("Data"));
    const Field *description = m_appointments->findField(QStringLiteral("Appuntamento"));
    if (!date || !description)
        return;
    for (const Row &row : m_appointments->storedRows()) {
        const QDate day = row.values.value(date->index()).toDate();
        if (day != today && day != today.addDays(1))
            continue;
        const QString key = QStringLiteral("%1/%2/%3").arg(QString::number(row.id), day.toString(Qt::ISODate),
                                                           today.toString(Qt::ISODate));
        if (m_announced.contains(key))
            continue;
        m_announced.insert(key);
        notify(summary(day, today), body(day, row.values.value(description->index()).toString()));
    }
}

#pragma once

// For the date tests registered under several time zones and locales (Qt Core
// and Qt Test only, so that a test of a Qt-Core-only library can use it).
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

// Call from initTestCase: logs the locale and zone the run took and fails the
// run when the zone named in TZ is not the one in force.
inline void checkTimeZoneInForce()
{
    qInfo() << "locale" << QLocale::system().name() << "time zone" << qgetenv("TZ");
    // Without the zone's data the C library quietly falls back to UTC.
    const QByteArray zone = qgetenv("TZ");
    if (!zone.isEmpty()) {
        QVERIFY2(QTimeZone(zone).isValid(), "time zone data missing (Debian package tzdata)");
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    }
}

// The date separator the run's locale uses, as its registration names it in
// NIDORA_DATE_SEPARATOR ("/" when unset).
inline QChar expectedSeparator()
{
    const QByteArray sep = qgetenv("NIDORA_DATE_SEPARATOR");
    return sep.isEmpty() ? QLatin1Char('/') : QLatin1Char(sep.at(0));
}

// A date text written with "/", in the run's separator.
inline QString withSeparator(QString text)
{
    return text.replace(QLatin1Char('/'), expectedSeparator());
}

#pragma once

// For the date tests registered under several time zones (Qt Core and Qt Test
// only, so that a test of a Qt-Core-only library can use it). Call from
// initTestCase: it logs the locale and zone the run took and fails the run
// when the zone named in TZ is not the one in force.
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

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

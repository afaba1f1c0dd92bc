#pragma once

#include "DatabaseError.h"
#include "Table.h"

#include <QDate>
#include <QFile>
#include <QTest>
#include <QVector>
#include <functional>
#include <sqlite3.h>

// A small table for the engine tests: five numbered records, a string of 50
// characters, a memo and a date.
inline TableDef sampleTable(int rows = 5)
{
    TableDef def;
    def.fileName = QStringLiteral("prove.db");
    def.sqlName = QStringLiteral("prove");
    def.fields = {
        {QStringLiteral("Numero"), FieldType::SmallInt, 0},
        {QStringLiteral("Testo"), FieldType::String, 50},
        {QStringLiteral("Nota"), FieldType::Memo, 240},
        {QStringLiteral("Giorno"), FieldType::Date, 0},
    };
    def.seedRows = [rows] {
        QVector<QVariantList> seed;
        for (int i = 1; i <= rows; ++i)
            seed.append({i, QStringLiteral("riga %1").arg(i), QString(), QDate(2011, 3, i)});
        return seed;
    };
    return def;
}

// Numbers of the records the table lets one reach, in order.
inline QList<int> reachable(Table &table)
{
    QList<int> numbers;
    for (int row = 0; row < table.recordCount(); ++row)
        numbers << table.valueAt(row, 0).toInt();
    return numbers;
}

// The text of the error the call raises, or "" when it raises none.
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const NidoraError &error) {
        return error.message();
    }
    return QString();
}

// Runs SQL on a file through a connection of its own; fails the test when it
// cannot.
inline void execute(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

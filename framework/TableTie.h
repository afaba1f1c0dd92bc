#pragma once

#include "PendingEdits.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <functional>

class Table;

// What a bound control (or a grid's model) keeps of the table its data
// source names: its connections to the table's signals, and its place among
// those the table asks for typed values before it moves or posts.
class TableTie
{
public:
    using Connect = std::function<QList<QMetaObject::Connection>(Table *table)>;

    // Drops every tie to the table followed until now; then, given a table,
    // makes the new connections and hands the table the owner's pending value
    // source (the owner is its context).
    void follow(QObject *owner, Table *table, const Connect &connect, PendingEdits::Source pendingValue);

private:
    QList<QMetaObject::Connection> m_connections;
    QPointer<Table> m_askedBy; // the table the pending value is handed to
};

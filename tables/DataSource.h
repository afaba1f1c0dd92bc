#pragma once

#include <QObject>
#include <QPointer>

#include "Table.h"

// Connects bound controls to a table: they show and edit its current record.
// The table is given once, when the data source is made.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Table *table = nullptr, QObject *parent = nullptr);

    Table *dataSet() const { return m_table; }

private:
    QPointer<Table> m_table;
};

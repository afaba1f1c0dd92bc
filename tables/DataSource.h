#pragma once

#include <QObject>
#include <QPointer>

#include "Table.h"

// Connects bound controls to a table: they show and edit its current record.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Table *table = nullptr, QObject *parent = nullptr);

    Table *dataSet() const { return m_table; }
    void setDataSet(Table *table);

signals:
    void dataSetChanged();

private:
    QPointer<Table> m_table;
};

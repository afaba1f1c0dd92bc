#include "DataSource.h"

#include "Table.h"

DataSource::DataSource(Table *table, QObject *parent)
    : QObject(parent), m_table(table)
{
}

void DataSource::setDataSet(Table *table)
{
    if (m_table == table)
        return;
    m_table = table;
    emit dataSetChanged();
}

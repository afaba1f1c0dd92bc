#include "DataSource.h"

#include "Table.h"

DataSource::DataSource(Table *table, QObject *parent)
    : QObject(parent), m_table(table)
{
}

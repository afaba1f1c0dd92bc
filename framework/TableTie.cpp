#include "TableTie.h"

#include "Table.h"

#include <QObject>
#include <utility>

void TableTie::follow(QObject *owner, Table *table, const Connect &connect, PendingEdits::Source pendingValue)
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    if (m_askedBy)
        m_askedBy->pendingEdits().remove(owner);
    m_askedBy = table;
    if (!table)
        return;
    m_connections = connect(table);
    table->pendingEdits().add(owner, std::move(pendingValue));
}

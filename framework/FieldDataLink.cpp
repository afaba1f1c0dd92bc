#include "FieldDataLink.h"

#include "Application.h"
#include "DataSource.h"
#include "Table.h"

FieldDataLink::FieldDataLink(QObject *control, std::function<void()> reload, std::function<void()> push)
    : QObject(control), m_reload(std::move(reload)), m_push(std::move(push))
{
}

void FieldDataLink::setDataSource(DataSource *source)
{
    m_source = source;
    attach();
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    reload();
}

Table *FieldDataLink::table() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field *FieldDataLink::field() const
{
    Table *t = table();
    if (!t || !t->active())
        return nullptr;
    return t->findField(m_fieldName);
}

void FieldDataLink::attach()
{
    const auto connectTo = [this](Table *t) {
        return QList<QMetaObject::Connection>{
            connect(t, &Table::recordChanged, this,
                    [this] {
                        m_modified = false;
                        reload();
                        emit stateChanged();
                    }),
            connect(t, &Table::fieldChanged, this,
                    [this](int index) {
                        Field *f = field();
                        if (f && f->index() == index && !m_modified)
                            reload();
                    }),
            connect(t, &Table::stateChanged, this, [this] {
                if (!editing())
                    m_modified = false;
                emit stateChanged();
            })};
    };
    m_tie.follow(this, table(), connectTo, [this] { return handInPendingValue(); });
    reload();
    emit stateChanged();
}

void FieldDataLink::reload()
{
    m_modified = false;
    m_reload();
}

void FieldDataLink::setRequiresRecord(bool on)
{
    m_requiresRecord = on;
    emit stateChanged();
}

bool FieldDataLink::canModify() const
{
    Table *t = table();
    if (!field())
        return false;
    return !m_requiresRecord || t->hasCurrentRecord();
}

bool FieldDataLink::editing() const
{
    Table *t = table();
    return t && (t->state() == Table::Edit || t->state() == Table::Insert);
}

void FieldDataLink::updateRecord()
{
    if (m_modified && field() && editing()) {
        m_modified = false;
        m_push();
    }
}

// The table asks for the typed value before it posts or leaves the record.
// The field's refusal is the answer, for the table to raise, not an error
// thrown back through the table's call.
std::exception_ptr FieldDataLink::handInPendingValue()
{
    try {
        updateRecord();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

bool FieldDataLink::beginEdit()
{
    Table *t = table();
    if (!t || !field())
        return false;
    if (!editing() && !Application::guard([t] { t->edit(); }))
        return false;
    m_modified = true;
    return true;
}

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include "DataSource.h"
#include "TableTie.h"
class Field;
class Table;

// The tie between one bound control and one field of a data source's table.
// It tells the control when to show the field afresh, asks it for its pending
// value when the table needs it, and puts the table into edit state when the
// user starts typing.
class FieldDataLink : public QObject
{
    Q_OBJECT

public:
    // reload: show the field's value; push: write the control's value to the field.
    FieldDataLink(QObject *control, std::function<void()> reload, std::function<void()> push);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    Table *table() const;
    Field *field() const; // null while the table is closed or has no such field

    // When set, the control accepts typing only while its table has a record.
    void setRequiresRecord(bool on);
    bool canModify() const;

    bool editing() const; // the table is in edit or insert state
    // Called when the user has just changed the control. Puts the table into
    // edit state (an error is shown) and marks the value as typed. Returns
    // false when the table could not be edited.
    bool beginEdit();
    bool modified() const { return m_modified; }
    // Hands a typed value to the record (the table stays in edit state), as
    // when the control loses the focus. Raises the field's refusal.
    void updateRecord();

signals:
    // The table opened, closed or changed state: read-only rules may change.
    void stateChanged();

private:
    void attach();
    void reload();
    std::exception_ptr handInPendingValue();

    std::function<void()> m_reload;
    std::function<void()> m_push;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    TableTie m_tie; // to the table this link hands its typed value to
    bool m_modified = false;
    bool m_requiresRecord = false;
};

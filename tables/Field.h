#pragma once

#include <QString>
#include <QVariant>

class Table;

enum class FieldType { Date, String, Memo, SmallInt };

struct FieldDef
{
    QString name;
    FieldType type;
    int size = 0; // characters kept by a string field; declared size of a memo
    // The version of the table's file that first has this field: a file of
    // an earlier version gains it when opened for writing.
    int since = 1;
};

// A handle on one field of a table: reads and writes the current record (or,
// inside a record filter, the record being examined).
class Field
{
public:
    Field(Table *table, int index, const FieldDef &def);

    Table *table() const { return m_table; }
    int index() const { return m_index; }
    const QString &fieldName() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }

    QVariant value() const;
    bool isNull() const;
    int asInteger() const;     // empty reads as 0
    double asDateValue() const; // empty reads as 0 (30/12/1899)
    QDate asDate() const;       // invalid when empty
    QString asString() const;  // empty reads as ""

    // Assigning requires the table to be in edit or insert state.
    void setValue(const QVariant &value);
    void setAsInteger(int value);
    void setAsDateValue(double value);
    void setAsString(const QString &text);
    void clear();

    // The value as the field stores it: strings cut to size, dates to the day,
    // integers checked against -32768..32767. Throws EConvertError.
    QVariant normalized(const QVariant &value) const;

private:
    Table *m_table;
    int m_index;
    FieldDef m_def;
};

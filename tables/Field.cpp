#include "Field.h"

#include "Characters.h"
#include "DatabaseError.h"
#include "DateValue.h"
#include "Table.h"

Field::Field(Table *table, int index, const FieldDef &def)
    : m_table(table), m_index(index), m_def(def)
{
}

QVariant Field::value() const
{
    return m_table->currentValue(m_index);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (m_def.type == FieldType::Date)
        return int(DateValue::fromDate(v.toDate()));
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return n;
}

double Field::asDateValue() const
{
    const QDate d = asDate();
    return d.isValid() ? DateValue::fromDate(d) : 0.0;
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDate();
    return v.toDate();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (m_def.type == FieldType::Date)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

QVariant Field::normalized(const QVariant &value) const
{
    if (value.isNull())
        return QVariant();
    switch (m_def.type) {
    case FieldType::String: {
        const QString s = value.toString();
        if (s.isEmpty())
            return QVariant();
        return Characters::left(s, m_def.size);
    }
    case FieldType::Memo: {
        const QString s = value.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
        return DateValue::toDate(d);
    }
    case FieldType::SmallInt: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = value.typeId() == QMetaType::QString
                                ? value.toString().trimmed().toLongLong(&ok)
                                : value.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        if (n < -32768 || n > 32767)
            throw EConvertError(QStringLiteral("%1 is not a valid value for field '%2'. "
                                               "The allowed range is -32768 to 32767")
                                    .arg(QString::number(n), m_def.name));
        return int(n);
    }
    }
    return value;
}

void Field::setValue(const QVariant &value)
{
    m_table->assign(m_index, normalized(value));
}

void Field::setAsInteger(int value)
{
    setValue(value);
}

void Field::setAsDateValue(double value)
{
    setValue(DateValue::toDate(value));
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

void Field::clear()
{
    setValue(QVariant());
}

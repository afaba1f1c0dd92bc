#include "Table.h"

#include "DatabaseError.h"
#include "Session.h"
#include "TableError.h"

#include <QDate>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

Table::Table(Session *session, const TableDef &def, QObject *parent)
    : QObject(parent), m_session(session), m_def(def), m_filtered(def.filteredAtOpen), m_store(def)
{
    for (int i = 0; i < m_def.fields.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i, m_def.fields.at(i)));
}

Table::~Table() = default;

void Table::requireActive() const
{
    if (m_state == Inactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Table::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

Field *Table::findField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field *Table::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_def.fileName, name));
}

// ---- opening and closing -----------------------------------------------

// The rows of a new file, as its fields store them.
QVector<QVariantList> Table::seedRows() const
{
    QVector<QVariantList> rows;
    for (const QVariantList &seed : m_def.seedRows()) {
        QVariantList values;
        values.reserve(int(m_fields.size()));
        for (const auto &f : m_fields)
            values.append(f->normalized(seed.value(f->index())));
        rows.append(values);
    }
    return rows;
}

void Table::open()
{
    if (m_state != Inactive)
        return;
    if (!m_session || !m_session->active())
        throw tableError(m_def.fileName, QStringLiteral("the database session is not active"));
    m_rows = m_store.open(m_def.seedRows ? RowStore::SeedRows([this] { return seedRows(); }) : RowStore::SeedRows(),
                          m_session->locksTableFiles());
    sortRows();
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
    m_state = Browse;
    emit stateChanged();
    emit layoutChanged();
    emit recordChanged();
}

void Table::close()
{
    if (m_state == Inactive)
        return;
    m_store.close();
    m_rows.clear();
    m_view.clear();
    m_current = -1;
    m_eof = true;
    m_buffer = Row();
    m_modified = false;
    m_state = Inactive;
    emit stateChanged();
    emit layoutChanged();
    emit recordChanged();
}

// ---- record states -------------------------------------------------------

void Table::edit()
{
    requireActive();
    if (m_state == Edit || m_state == Insert)
        return;
    if (m_view.isEmpty()) {
        insert();
        return;
    }
    checkBrowseMode();
    m_buffer = m_rows.at(m_view.at(m_current));
    m_modified = false;
    setState(Edit);
}

void Table::insert()
{
    requireActive();
    checkBrowseMode();
    startInsert(m_current < 0 ? 0 : m_current);
}

void Table::append()
{
    requireActive();
    checkBrowseMode();
    m_current = m_view.size() - 1;
    startInsert(m_view.size());
}

// The new record's place is set before anyone hears of it.
void Table::startInsert(int position)
{
    m_insertPos = position;
    m_buffer = Row();
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_buffer.values.append(QVariant());
    m_modified = false;
    setState(Insert);
    emit layoutChanged();
    emit recordChanged();
}

// A value a bound control holds goes into the record; one the field refuses
// is raised here, with the record still in edit and nothing written.
void Table::takePendingEdits()
{
    if (const std::exception_ptr refusal = m_pendingEdits.handIn())
        std::rethrow_exception(refusal);
}

void Table::post()
{
    if (m_state != Edit && m_state != Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    takePendingEdits();
    // A record that reads as it is stored is not written again: a data set
    // that cannot be written can still be opened and browsed.
    if (m_state == Insert || changesStoredRecord())
        writeRecord();

    const QVector<int> oldView = m_view;
    const Row row = m_buffer;
    bool moved = false;
    if (m_state == Insert) {
        m_rows.insert(sortedPosition(row), row);
    } else {
        const int at = indexOfId(row.id);
        if (m_def.sortField >= 0) {
            m_rows.remove(at);
            const int to = sortedPosition(row);
            m_rows.insert(to, row);
            moved = to != at;
        } else {
            m_rows[at] = row;
        }
    }
    m_buffer = Row();
    m_modified = false;
    const int previous = m_current;
    rebuildView();
    const int at = indexOfId(row.id);
    const int viewRow = m_view.indexOf(at);
    m_current = viewRow >= 0 ? viewRow : qMin(qMax(previous, 0), int(m_view.size()) - 1);
    m_eof = m_view.isEmpty();
    const bool layout = m_state == Insert || moved || oldView != m_view;
    m_state = Browse;
    emit stateChanged();
    if (layout)
        emit layoutChanged();
    emit recordChanged();
}

void Table::cancel()
{
    if (m_state != Edit && m_state != Insert)
        return;
    const bool wasInsert = m_state == Insert;
    m_buffer = Row();
    m_modified = false;
    m_state = Browse;
    emit stateChanged();
    if (wasInsert)
        emit layoutChanged();
    emit recordChanged();
}

void Table::checkBrowseMode()
{
    if (m_state != Edit && m_state != Insert)
        return;
    takePendingEdits();
    if (m_modified)
        post();
    else
        cancel();
}

void Table::remove()
{
    requireActive();
    if (m_state == Edit || m_state == Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));

    const int at = m_view.at(m_current);
    m_store.remove(m_rows.at(at).id);

    m_rows.remove(at);
    const int previous = m_current;
    rebuildView();
    m_current = qMin(previous, int(m_view.size()) - 1);
    m_eof = m_view.isEmpty();
    emit layoutChanged();
    emit recordChanged();
}

void Table::writeRecord()
{
    if (m_state == Insert)
        m_buffer.id = m_store.insert(m_buffer.values);
    else
        m_store.update(m_buffer, changedFields());
}

// The fields of the record being edited whose values differ from the stored
// ones: only they are written, so that a stored value the table could not
// read (and shows as empty) stays as it is.
QVector<int> Table::changedFields() const
{
    const int at = indexOfId(m_buffer.id);
    QVector<int> fields;
    for (int i = 0; i < m_buffer.values.size(); ++i) {
        if (at < 0 || m_rows.at(at).values.at(i) != m_buffer.values.at(i))
            fields << i;
    }
    return fields;
}

bool Table::changesStoredRecord() const
{
    const int at = indexOfId(m_buffer.id);
    return at < 0 || m_rows.at(at).values != m_buffer.values;
}

// ---- filtering and navigation ----------------------------------------------

bool Table::accepts(int rowIndex)
{
    if (!m_filterHandler)
        return true;
    struct Examine
    {
        int &slot;
        ~Examine() { slot = -1; }
    } examine{m_examined};
    m_examined = rowIndex;
    bool accept = true;
    m_filterHandler(*this, accept);
    return accept;
}

void Table::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool filter = m_filtered && m_filterHandler;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!filter || accepts(i))
            m_view.append(i);
    }
}

void Table::setFiltered(bool on)
{
    if (m_state == Inactive) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    m_filtered = on;
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
    emit layoutChanged();
    emit recordChanged();
}

bool Table::hasCurrentRecord() const
{
    return m_state == Edit || m_state == Insert || m_current >= 0;
}

void Table::moveCurrent(int row)
{
    m_current = m_view.isEmpty() ? -1 : qBound(0, row, int(m_view.size()) - 1);
    emit recordChanged();
}

void Table::first()
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    moveCurrent(0);
}

void Table::last()
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    moveCurrent(m_view.size() - 1);
}

void Table::next()
{
    requireActive();
    checkBrowseMode();
    if (m_current + 1 >= m_view.size()) {
        m_eof = true;
        return;
    }
    moveCurrent(m_current + 1);
}

void Table::moveTo(int row)
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    if (row != m_current)
        moveCurrent(row);
}

// ---- values ----------------------------------------------------------------

QVariant Table::currentValue(int fieldIndex) const
{
    if (m_examined >= 0)
        return m_rows.at(m_examined).values.at(fieldIndex);
    if (m_state == Edit || m_state == Insert)
        return m_buffer.values.at(fieldIndex);
    if (m_current >= 0)
        return m_rows.at(m_view.at(m_current)).values.at(fieldIndex);
    return QVariant();
}

QVariant Table::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size())
        return QVariant();
    if ((m_state == Edit) && row == m_current)
        return m_buffer.values.at(fieldIndex);
    return m_rows.at(m_view.at(row)).values.at(fieldIndex);
}

qint64 Table::recordId(int row) const
{
    if (row < 0 || row >= m_view.size())
        return 0;
    return m_rows.at(m_view.at(row)).id;
}

int Table::rowOfRecord(qint64 id) const
{
    const int at = id ? indexOfId(id) : -1;
    return at < 0 ? -1 : int(m_view.indexOf(at));
}

void Table::assign(int fieldIndex, const QVariant &value)
{
    if (m_state != Edit && m_state != Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer.values[fieldIndex] = value;
    m_modified = true;
    emit fieldChanged(fieldIndex);
}

// ---- stored order ------------------------------------------------------------

// Puts the rows, read in order of entry, in the stored order (see lessThan):
// a date or an integer is compared as a number worked out once per record;
// equal keys keep the order of entry.
void Table::sortRows()
{
    if (m_def.sortField < 0)
        return;
    const int field = m_def.sortField;
    const FieldType type = m_def.fields.at(field).type;
    if (type != FieldType::Date && type != FieldType::SmallInt) {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [this](const Row &a, const Row &b) { return lessThan(a, b); });
        return;
    }
    std::vector<std::pair<qint64, int>> keys; // (key, position in order of entry)
    keys.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant &v = m_rows.at(i).values.at(field);
        const qint64 key = v.isNull() ? std::numeric_limits<qint64>::min()
                         : type == FieldType::Date ? v.toDate().toJulianDay()
                                                   : qint64(v.toInt());
        keys.emplace_back(key, i);
    }
    std::sort(keys.begin(), keys.end());
    QVector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const auto &key : keys)
        sorted.append(std::move(m_rows[key.second]));
    m_rows = std::move(sorted);
}

bool Table::lessThan(const Row &a, const Row &b) const
{
    if (m_def.sortField >= 0) {
        const QVariant &x = a.values.at(m_def.sortField);
        const QVariant &y = b.values.at(m_def.sortField);
        if (x.isNull() != y.isNull())
            return x.isNull();
        if (!x.isNull()) {
            const int c = QVariant::compare(x, y) == QPartialOrdering::Less ? -1
                        : QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0;
            if (c != 0)
                return c < 0;
        }
    }
    return a.id < b.id;
}

int Table::sortedPosition(const Row &row) const
{
    if (m_def.sortField < 0 && (m_rows.isEmpty() || m_rows.last().id < row.id))
        return m_rows.size();
    const auto it = std::upper_bound(m_rows.cbegin(), m_rows.cend(), row,
                                     [this](const Row &a, const Row &b) { return lessThan(a, b); });
    return int(it - m_rows.cbegin());
}

int Table::indexOfId(qint64 id) const
{
    if (m_def.sortField < 0) {
        const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), id,
                                         [](const Row &r, qint64 v) { return r.id < v; });
        if (it != m_rows.cend() && it->id == id)
            return int(it - m_rows.cbegin());
        return -1;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

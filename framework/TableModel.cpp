#include "TableModel.h"

#include "DataSource.h"
#include "DatabaseError.h"
#include "DateFormat.h"
#include "Field.h"
#include "Table.h"
#include "TypedDate.h"

#include <algorithm>

namespace {

// A typed text as the value the field is given.
// A typed date takes every form the date pickers take, what is not typed
// coming from the date the cell held; the rest is refused in their words.
QVariant valueFromText(const Field &field, const QString &text, const QString &before)
{
    if (field.type() != FieldType::Date)
        return text;
    if (text.trimmed().isEmpty())
        return QVariant();
    const QDate date = TypedDate::parse(text, DateFormat::parseDate(before));
    if (!date.isValid())
        throw EConvertError(TypedDate::refusal(text.trimmed()));
    return date;
}

} // namespace

TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TableModel::setDataSource(DataSource *source)
{
    m_source = source;
    attach();
}

Table *TableModel::table() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void TableModel::attach()
{
    const auto connectTo = [this](Table *t) {
        return QList<QMetaObject::Connection>{connect(t, &Table::stateChanged, this, &TableModel::onStateChanged),
                                              connect(t, &Table::layoutChanged, this, &TableModel::sync),
                                              connect(t, &Table::recordChanged, this, &TableModel::onRecordChanged),
                                              connect(t, &Table::fieldChanged, this, &TableModel::onFieldChanged)};
    };
    m_tie.follow(this, table(), connectTo,
                 [this] { return m_pendingEdit ? m_pendingEdit() : std::exception_ptr(); });
    reset();
    emit tableStateChanged();
    emit recordMoved();
}

void TableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_ids = tableIds();
    endResetModel();
}

Field *TableModel::fieldAt(int column) const
{
    Table *t = table();
    if (!t || column < 0)
        return nullptr;
    if (m_columns.isEmpty())
        return column < t->fieldCount() ? t->field(column) : nullptr;
    return column < m_columns.size() ? t->findField(m_columns.at(column).fieldName) : nullptr;
}

// ---- rows ------------------------------------------------------------------------

int TableModel::currentRow() const
{
    Table *t = table();
    if (!t || !t->active())
        return -1;
    if (t->state() == Table::Insert)
        return t->insertRow();
    return t->recNo();
}

bool TableModel::isPendingRow(int row) const
{
    Table *t = table();
    return t && t->state() == Table::Insert && row >= 0 && row < m_ids.size() && m_ids.at(row) == kPending;
}

int TableModel::tableRow(int row) const
{
    Table *t = table();
    const int pending = t ? t->insertRow() : -1;
    if (pending < 0 || row < pending)
        return row;
    return row == pending ? -1 : row - 1;
}

int TableModel::modelRow(int tableRow) const
{
    Table *t = table();
    const int pending = t ? t->insertRow() : -1;
    return pending >= 0 && tableRow >= pending ? tableRow + 1 : tableRow;
}

void TableModel::moveToRow(int row)
{
    Table *t = table();
    if (!t || !t->active() || row < 0 || row >= rowCount() || isPendingRow(row))
        return;
    // The row as the views know it, found by its record's identity.
    const qint64 known = m_ids.value(row);
    int target = tableRow(row);
    if (target < 0 || t->recordId(target) != known)
        target = t->rowOfRecord(known);
    if (target < 0 || (t->state() != Table::Insert && target == t->recNo()))
        return;
    const qint64 id = t->recordId(target);
    t->checkBrowseMode();
    const int now = t->rowOfRecord(id);
    t->moveTo(now >= 0 ? now : target);
}

void TableModel::beginEdit(int row)
{
    Table *t = table();
    if (!t || !t->active())
        return;
    if (row != currentRow())
        moveToRow(row);
    t->edit();
}

// ---- cells -------------------------------------------------------------------------

QVariant TableModel::valueAt(int row, int column) const
{
    Table *t = table();
    Field *f = fieldAt(column);
    if (!t || !f || !t->active() || row < 0 || row >= m_ids.size())
        return QVariant();
    // The row as the views know it: while the table has changed and the
    // views are being told, the record is found by its identity.
    const qint64 id = m_ids.at(row);
    if (id == kPending)
        return t->state() == Table::Insert ? f->value() : QVariant();
    int at = tableRow(row);
    if (at < 0 || t->recordId(at) != id)
        at = t->rowOfRecord(id);
    return at < 0 ? QVariant() : t->valueAt(at, f->index());
}

QString TableModel::cellText(const QModelIndex &index) const
{
    const Field *f = fieldAt(index.column());
    const QVariant v = valueAt(index.row(), index.column());
    if (!f || v.isNull())
        return QString();
    if (f->type() == FieldType::Date)
        return DateFormat::formatDate(v.toDate());
    return v.toString();
}

void TableModel::setCellText(const QModelIndex &index, const QString &text)
{
    Table *t = table();
    Field *f = fieldAt(index.column());
    if (!t || !f || !t->active())
        return;
    // Checked before anything moves: a refused text leaves the table as it was.
    const QVariant value = f->normalized(valueFromText(*f, text, cellText(index)));
    beginEdit(index.row());
    f->setValue(value);
}

// ---- item model ----------------------------------------------------------------------

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return m_columns.size();
    Table *t = table();
    return t ? t->fieldCount() : 0;
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(index);
    case Qt::TextAlignmentRole: {
        const Field *f = fieldAt(index.column());
        const bool number = f && f->type() == FieldType::SmallInt;
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return QString();
        if (role != IndicatorRole)
            return QVariant();
        Table *t = table();
        if (!t || section != currentRow())
            return NoIndicator;
        switch (t->state()) {
        case Table::Insert: return InsertIndicator;
        case Table::Edit: return EditIndicator;
        default: return CurrentIndicator;
        }
    }
    if (section < 0 || section >= columnCount())
        return QVariant();
    const bool own = !m_columns.isEmpty();
    if (role == Qt::DisplayRole) {
        if (own)
            return m_columns.at(section).title;
        const Field *f = fieldAt(section);
        return f ? f->fieldName() : QString();
    }
    if (role == Qt::TextAlignmentRole && own)
        return QVariant::fromValue(m_columns.at(section).titleAlignment);
    return QVariant();
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (fieldAt(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !checkIndex(index))
        return false;
    try {
        setCellText(index, value.toString());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---- following the table ------------------------------------------------------------------

QVector<qint64> TableModel::tableIds() const
{
    QVector<qint64> ids;
    Table *t = table();
    if (!t || !t->active())
        return ids;
    const int pending = t->insertRow();
    const int count = t->recordCount();
    ids.reserve(count + 1);
    for (int row = 0; row < count; ++row) {
        if (row == pending)
            ids.append(kPending);
        ids.append(t->recordId(row));
    }
    if (pending >= count)
        ids.append(kPending);
    return ids;
}

void TableModel::reset()
{
    beginResetModel();
    m_ids = tableIds();
    endResetModel();
}

void TableModel::sync()
{
    // A view told of a change may move the table's record at once (the
    // removed row was the current one): that change is told after this one.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        m_syncAgain = false;
        syncOnce();
    } while (m_syncAgain);
    m_syncing = false;
}

void TableModel::syncOnce()
{
    const QVector<qint64> now = tableIds();
    // Not QVector's ==: with two empty lists it hands memcmp a null pointer.
    if (std::equal(now.cbegin(), now.cend(), m_ids.cbegin(), m_ids.cend()))
        return;
    const int oldSize = int(m_ids.size());
    const int newSize = int(now.size());
    int first = 0;
    while (first < oldSize && first < newSize && m_ids.at(first) == now.at(first))
        ++first;
    int tail = 0;
    while (tail < oldSize - first && tail < newSize - first
           && m_ids.at(oldSize - 1 - tail) == now.at(newSize - 1 - tail))
        ++tail;
    const int oldMiddle = oldSize - first - tail;
    const int newMiddle = newSize - first - tail;

    if (oldMiddle == 0) {
        beginInsertRows(QModelIndex(), first, first + newMiddle - 1);
        m_ids = now;
        endInsertRows();
        return;
    }
    if (newMiddle == 0) {
        beginRemoveRows(QModelIndex(), first, first + oldMiddle - 1);
        m_ids = now;
        endRemoveRows();
        return;
    }
    if (oldMiddle == 1 && newMiddle == 1) { // the pending row posted in its place
        m_ids = now;
        if (columnCount() > 0)
            emit dataChanged(index(first, 0), index(first, columnCount() - 1));
        return;
    }
    if (oldMiddle == newMiddle) {
        // One row left one end of the stretch and one came in at the other:
        // a record the post moved, or the pending row posted elsewhere.
        const int last = first + oldMiddle - 1;
        const auto oldAt = m_ids.cbegin();
        const auto newAt = now.cbegin();
        const bool down = std::equal(oldAt + first + 1, oldAt + last + 1, newAt + first);
        const bool up = !down && std::equal(oldAt + first, oldAt + last, newAt + first + 1);
        if (down || up) {
            const int from = down ? first : last;
            const int to = down ? last : first;
            if (m_ids.at(from) == now.at(to)) {
                beginMoveRows(QModelIndex(), from, from, QModelIndex(), down ? last + 1 : first);
                m_ids = now;
                endMoveRows();
            } else {
                beginRemoveRows(QModelIndex(), from, from);
                m_ids.remove(from);
                endRemoveRows();
                beginInsertRows(QModelIndex(), to, to);
                m_ids.insert(to, now.at(to));
                endInsertRows();
            }
            return;
        }
    }
    beginResetModel();
    m_ids = now;
    endResetModel();
}

void TableModel::updateIndicator()
{
    const int now = currentRow() < rowCount() ? currentRow() : -1;
    if (m_indicatorRow >= 0 && m_indicatorRow < rowCount() && m_indicatorRow != now)
        emit headerDataChanged(Qt::Vertical, m_indicatorRow, m_indicatorRow);
    if (now >= 0)
        emit headerDataChanged(Qt::Vertical, now, now);
    m_indicatorRow = now;
}

void TableModel::onStateChanged()
{
    sync();
    updateIndicator();
    emit tableStateChanged();
}

void TableModel::onRecordChanged()
{
    sync();
    // A move, a post or a cancel shows the current record afresh; the rows
    // that moved were told above.
    const int row = currentRow();
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    updateIndicator();
    emit recordMoved();
}

void TableModel::onFieldChanged(int fieldIndex)
{
    sync();
    const int row = currentRow();
    if (row < 0 || row >= rowCount())
        return;
    for (int c = 0; c < columnCount(); ++c) {
        const Field *f = fieldAt(c);
        if (f && f->index() == fieldIndex)
            emit dataChanged(index(row, c), index(row, c));
    }
}

#include "TableModel.h"

#include "DataSource.h"
#include "DatabaseError.h"
#include "DateFormat.h"
#include "Field.h"
#include "Table.h"

namespace {

// A typed text as the value the field is given.
QVariant valueFromText(const Field &field, const QString &text)
{
    if (field.type() != FieldType::Date)
        return text;
    if (text.trimmed().isEmpty())
        return QVariant();
    const QDate date = DateFormat::parseDate(text);
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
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
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_askedBy)
        m_askedBy->pendingEdits().remove(this);
    m_askedBy = table();
    if (Table *t = table()) {
        m_connections << connect(t, &Table::stateChanged, this, &TableModel::onStateChanged);
        m_connections << connect(t, &Table::layoutChanged, this, &TableModel::reset);
        m_connections << connect(t, &Table::recordChanged, this, &TableModel::onRecordChanged);
        m_connections << connect(t, &Table::fieldChanged, this, &TableModel::onFieldChanged);
        t->pendingEdits().add(this, [this] { return m_pendingEdit ? m_pendingEdit() : std::exception_ptr(); });
    }
    reset();
    emit tableStateChanged();
    emit recordMoved();
}

void TableModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_rowCount = rowCount();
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
    return t && t->state() == Table::Insert && row == t->insertRow();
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
    const int target = tableRow(row);
    if (t->state() != Table::Insert && target == t->recNo())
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
    if (!t || !f || !t->active())
        return QVariant();
    if (isPendingRow(row))
        return f->value();
    return t->valueAt(tableRow(row), f->index());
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
    const QVariant value = f->normalized(valueFromText(*f, text));
    beginEdit(index.row());
    f->setValue(value);
}

// ---- item model ----------------------------------------------------------------------

int TableModel::rowCount(const QModelIndex &parent) const
{
    Table *t = table();
    if (parent.isValid() || !t || !t->active())
        return 0;
    return t->recordCount() + (t->state() == Table::Insert ? 1 : 0);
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

void TableModel::reset()
{
    beginResetModel();
    m_rowCount = rowCount();
    endResetModel();
}

void TableModel::onStateChanged()
{
    if (rowCountChanged())
        reset();
    else if (m_rowCount > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
    emit tableStateChanged();
}

void TableModel::onRecordChanged()
{
    if (rowCountChanged()) {
        reset();
    } else if (m_rowCount > 0 && columnCount() > 0) {
        // A reload (cancel, a post that re-sorts) may touch any row.
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
    }
    emit recordMoved();
}

void TableModel::onFieldChanged(int fieldIndex)
{
    if (rowCountChanged()) {
        reset();
        return;
    }
    const int row = currentRow();
    if (row < 0 || row >= m_rowCount)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        const Field *f = fieldAt(c);
        if (f && f->index() == fieldIndex)
            emit dataChanged(index(row, c), index(row, c));
    }
}

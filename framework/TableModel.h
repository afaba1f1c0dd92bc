#pragma once

#include "PendingEdits.h"
#include "TableTie.h"

#include <QAbstractTableModel>
#include <QPointer>

class DataSource;
class Field;
class Table;

// The records of a data source's table as rows of an item model, one column
// per chosen field. While a new record is pending, it stands as an extra row
// where the table put it. Edits go through the table's own operations, so a
// row change performs the browse-mode check and a typed value is checked by
// the field. The table changes first and tells afterwards: the model keeps
// the identities of the rows as the views last learned them and passes a
// change on as what it is, one row removed, inserted, moved or changed (a
// screen reader follows that at once, where a reset makes it read every
// cell again), and only a change of many rows at once (a filter, a table
// reopened) as a reset.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        QString title;
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    // What the row indicator shows beside a row (headerData, vertical).
    enum Indicator { NoIndicator, CurrentIndicator, EditIndicator, InsertIndicator };
    static constexpr int IndicatorRole = Qt::UserRole + 1;

    explicit TableModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Table *table() const;

    // Without columns, every field of the table is shown under its own name.
    void setColumns(const QList<Column> &columns);
    Field *fieldAt(int column) const; // null without a table or such a field

    // Row of the table's current record (or of the pending new one), or -1.
    int currentRow() const;
    bool isPendingRow(int row) const;
    // The table's position of a model row (-1 for the pending row) and back.
    int tableRow(int row) const;
    int modelRow(int tableRow) const;

    // Makes the record of a row the current one. The browse-mode check comes
    // first; the record is followed by its identity, so a post that moves
    // rows around still lands on it. Raises the table's errors.
    void moveToRow(int row);
    // Puts the record of a row into edit state.
    void beginEdit(int row);
    // Text shown in a cell, and a typed text stored into its field: a date
    // read in the program-wide format, an integer checked by the field.
    // Raises EConvertError for a text the field cannot hold.
    QString cellText(const QModelIndex &index) const;
    void setCellText(const QModelIndex &index, const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Generic item-model editing: false when the text was refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The view's typed but not yet stored cell, handed in when the table asks
    // its bound controls for their values (see PendingEdits).
    void setPendingEdit(PendingEdits::Source source) { m_pendingEdit = std::move(source); }

signals:
    // The table's current record moved or was reloaded.
    void recordMoved();
    // The table's state changed (browse, edit, insert, inactive).
    void tableStateChanged();

private:
    void attach();
    void reset();
    // The identities of the table's rows now, the pending row as kPending.
    QVector<qint64> tableIds() const;
    // Tells the views how the rows changed since they last learned them.
    void sync();
    void syncOnce();
    void updateIndicator();
    void onStateChanged();
    void onRecordChanged();
    void onFieldChanged(int fieldIndex);
    QVariant valueAt(int row, int column) const;

    QPointer<DataSource> m_source;
    QList<Column> m_columns;
    TableTie m_tie; // to the table the pending edit is handed to
    PendingEdits::Source m_pendingEdit;
    static constexpr qint64 kPending = -1;
    QVector<qint64> m_ids;   // the rows as the views last learned them
    int m_indicatorRow = -1; // the row whose indicator was last drawn
    bool m_syncing = false;
    bool m_syncAgain = false;
};

#pragma once

#include "RowStore.h" // TableDef, Row
#include "Field.h"
#include "PendingEdits.h"

#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Session;

// A table of records kept in one SQLite file, with the record states and
// operations the windows rely on: open/close, edit, insert, post, cancel,
// delete, a record filter, and a current record that bound controls follow.
// The file itself is its RowStore's: every post is one durable transaction
// there. Errors are raised as EDatabaseError.
class Table : public QObject
{
    Q_OBJECT

public:
    enum State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    using FilterHandler = std::function<void(Table &table, bool &accept)>;

    Table(Session *session, const TableDef &def, QObject *parent = nullptr);
    ~Table() override;

    const QString &tableName() const { return m_def.fileName; }
    // The absolute path of the file while the table is open, or "".
    QString filePath() const { return m_store.path(); }
    const TableDef &definition() const { return m_def; }
    State state() const { return m_state; }
    bool active() const { return m_state != Inactive; }
    bool modified() const { return m_modified; }

    void open();
    void close();
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove();
    void checkBrowseMode();

    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);
    void setFilterHandler(FilterHandler handler) { m_filterHandler = std::move(handler); }

    // Navigation among the records the table lets one reach (the accepted ones
    // while filtered). Each move first performs the browse-mode check.
    int recordCount() const { return m_view.size(); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_current; } // -1 when there is no current record
    bool hasCurrentRecord() const;
    void first();
    void last();
    void next();
    void moveTo(int row);
    bool eof() const { return m_eof; }

    int fieldCount() const { return m_fields.size(); }
    Field *field(int index) const { return m_fields.at(index).get(); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws when missing

    // Value of a field of a reachable record, for views listing many rows.
    QVariant valueAt(int row, int fieldIndex) const;
    // Where the pending new record stands among the reachable ones, or -1.
    int insertRow() const { return m_state == Insert ? m_insertPos : -1; }
    // The stored identity of a reachable record (0 when there is none): it
    // does not change when the record is edited or the table reopened, and
    // is never given to another record of the file.
    qint64 recordId(int row) const;
    // Where the record with that identity stands among the reachable ones, or -1.
    int rowOfRecord(qint64 id) const;
    // Every record of the file in its stored order, whatever the filter, as
    // last read or posted (a pending edit is not among them).
    const QVector<Row> &storedRows() const { return m_rows; }

    // Used by Field.
    QVariant currentValue(int fieldIndex) const;
    void assign(int fieldIndex, const QVariant &value);

    // The bound controls asked for their typed values before a post and
    // before the browse-mode check; a refusal stops the operation there.
    PendingEdits &pendingEdits() { return m_pendingEdits; }

signals:
    void stateChanged();
    // The current record moved or was reloaded: bound controls show it afresh.
    void recordChanged();
    // One field of the current record was assigned.
    void fieldChanged(int fieldIndex);
    // The set or order of reachable records changed.
    void layoutChanged();

private:
    void requireActive() const;
    void takePendingEdits();
    void setState(State state);
    void startInsert(int position);
    QVector<QVariantList> seedRows() const;
    bool changesStoredRecord() const;
    QVector<int> changedFields() const;
    void rebuildView();
    bool accepts(int rowIndex);
    void sortRows();
    int sortedPosition(const Row &row) const;
    bool lessThan(const Row &a, const Row &b) const;
    int indexOfId(qint64 id) const;
    void moveCurrent(int row);
    void writeRecord();

    Session *m_session;
    TableDef m_def;
    std::vector<std::unique_ptr<Field>> m_fields;
    State m_state = Inactive;
    bool m_filtered = false;
    FilterHandler m_filterHandler;
    PendingEdits m_pendingEdits;

    RowStore m_store;     // the file, open while the table is active
    QVector<Row> m_rows;  // every record, in stored order
    QVector<int> m_view;  // indices into m_rows of the reachable records
    int m_current = -1;   // index into m_view
    bool m_eof = true;

    Row m_buffer;         // the record being edited or inserted
    bool m_modified = false;
    int m_insertPos = -1;
    int m_examined = -1;  // row under the record filter, or -1
};

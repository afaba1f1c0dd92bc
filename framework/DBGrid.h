#pragma once

#include <QAbstractItemDelegate>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <exception>

class DataSource;
class QLineEdit;
class Table;
class TableModel;

// A grid over the records of a data source's table: a row indicator, column
// titles, in-place editing through the table's operations, a new row on
// Insert or when moving down past the last row, and deletion of the current
// row on Ctrl+Delete after a question. The current row is the table's
// current record, both ways.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        QString title;
        int width = -1; // -1: the default width
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    void setColumns(const QList<Column> &columns);
    TableModel *tableModel() const { return m_model; }
    Table *table() const;

    // The font of the column titles; the windows' default (8 pt) unless set.
    void setTitleFont(const QFont &font);
    QFont titleFont() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Delegate;
    class RowIndicator;
    // A refused value is shown again when the user tries again (Always), but
    // not twice for one attempt that both moves focus and changes row (Once).
    enum class Report { Always, Once };

    void editorOpened(QLineEdit *editor, const QModelIndex &index);
    void beginCellEdit(QLineEdit *editor);
    bool commitEditor(QWidget *editor, Report report);
    std::exception_ptr pushPendingEdit();
    void discardEditor();
    void followTable();
    void refuseMove(const QModelIndex &stay);
    void announceCurrent(const QModelIndex &current, const QModelIndex &previous);
    void deleteRecord();
    void applyColumnWidths();
    int defaultWidth(int column) const;
    void updateRowHeight();

    TableModel *m_model;
    QList<Column> m_columns;
    QHash<int, int> m_userWidths; // widths the user dragged, by column
    int m_columnsFontSize = 0;    // the font's pixel size when the columns were set
    bool m_applyingWidths = false;
    bool m_following = false;     // moving the current cell after the table
    int m_column = 0;             // column kept when the table moves
    QPointer<QLineEdit> m_editor; // the open cell editor
    int m_rowsGoing = 0;          // rows of the model being removed
    QPersistentModelIndex m_editorIndex;
    QPointer<QWidget> m_refusedEditor; // editor whose value the field refused
    QString m_refusedText;
    bool m_committing = false;
    bool m_currentHidden = false; // no current cell while the focus is elsewhere
};

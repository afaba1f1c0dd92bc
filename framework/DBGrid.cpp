#include "DBGrid.h"

#include "Accessibility.h"
#include "Application.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Field.h"
#include "Fonts.h"
#include "Table.h"
#include "TableModel.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <cmath>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int kIndicatorWidth = 12;

bool isEditing(const Table *t)
{
    return t && (t->state() == Table::Edit || t->state() == Table::Insert);
}

} // namespace

// ---- row indicator -----------------------------------------------------------------

// The vertical header: a triangle beside the current row, an I-beam while it
// is being edited and an asterisk beside a new row.
class DBGrid::RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QWidget *parent)
        : QHeaderView(Qt::Vertical, parent)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    // The table view takes only the width; the header's own hint would
    // measure the titles of a hundred rows at every reset to find a height.
    QSize sizeHint() const override { return QSize(kIndicatorWidth, defaultSectionSize()); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        const int kind = model()->headerData(logicalIndex, Qt::Vertical, TableModel::IndicatorRole).toInt();
        if (kind == TableModel::NoIndicator)
            return;
        painter->save();
        // The style leaves its own clip behind after drawing the section.
        painter->setClipRect(rect);
        const QColor ink = palette().color(QPalette::ButtonText);
        painter->setPen(QPen(ink, 1));
        painter->setBrush(ink);
        const QPoint c = rect.center();
        switch (kind) {
        case TableModel::CurrentIndicator: {
            const QPoint triangle[3] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
            painter->drawPolygon(triangle, 3);
            break;
        }
        case TableModel::EditIndicator:
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
            painter->drawLine(c.x() - 2, c.y() - 5, c.x() - 1, c.y() - 5);
            painter->drawLine(c.x() + 1, c.y() - 5, c.x() + 2, c.y() - 5);
            painter->drawLine(c.x() - 2, c.y() + 5, c.x() - 1, c.y() + 5);
            painter->drawLine(c.x() + 1, c.y() + 5, c.x() + 2, c.y() + 5);
            break;
        default: // an asterisk
            painter->drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
            painter->drawLine(c.x() - 3, c.y() - 2, c.x() + 3, c.y() + 2);
            painter->drawLine(c.x() - 3, c.y() + 2, c.x() + 3, c.y() - 2);
            break;
        }
        painter->restore();
    }
};

// ---- cell editor -------------------------------------------------------------------

// Opens a line editor on a cell and decides when its text reaches the record:
// Enter, Tab or leaving the cell hands it to the grid, which may refuse it;
// Escape drops it.
class DBGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(DBGrid *grid)
        : QStyledItemDelegate(grid), m_grid(grid)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (const Field *f = m_grid->m_model->fieldAt(index.column())) {
            if (f->type() == FieldType::String)
                edit->setMaxLength(f->size());
            if (f->type() == FieldType::SmallInt)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        m_grid->editorOpened(edit, index);
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit && !edit->isModified())
            edit->setText(m_grid->m_model->cellText(index));
    }

    // The grid hands typed text to the record itself, so that it can refuse it.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (!editor)
            return QStyledItemDelegate::eventFilter(object, event);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Escape:
                emit closeEditor(editor, RevertModelCache);
                return true;
            case Qt::Key_Enter:
            case Qt::Key_Return:
                if (m_grid->commitEditor(editor, Report::Always))
                    emit closeEditor(editor, NoHint);
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (m_grid->commitEditor(editor, Report::Always))
                    emit closeEditor(editor, static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab
                                                 ? EditNextItem : EditPreviousItem);
                return true;
            default:
                return false;
            }
        case QEvent::FocusOut: {
            // Another window coming up (an error box, a menu) leaves the cell as it is.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
                if (w == editor)
                    return false;
            }
            if (m_grid->commitEditor(editor, Report::Always))
                emit closeEditor(editor, NoHint);
            return false;
        }
        default:
            return false;
        }
    }

private:
    DBGrid *m_grid;
};

// ---- grid -------------------------------------------------------------------------------

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), m_model(new TableModel(this))
{
    setVerticalHeader(new RowIndicator(this));
    setItemDelegate(new Delegate(this));
    // Connected before the view's own handlers (setModel): while rows go
    // away, the view moves its current cell by itself; that is no move of
    // the user's, and an editor on a row that goes is dropped, never
    // committed to the row that takes its place. The grid follows the
    // table's record when the table tells it (recordMoved).
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        ++m_rowsGoing;
        if (m_editorIndex.isValid() && m_editorIndex.row() >= first && m_editorIndex.row() <= last) {
            m_editor = nullptr;
            m_editorIndex = QPersistentModelIndex();
            m_refusedEditor = nullptr;
        }
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { --m_rowsGoing; });
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setFont(defaultFormFont());
    horizontalHeader()->setMinimumSectionSize(8);
    updateRowHeight();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applyingWidths)
            m_userWidths.insert(column, size);
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_editor = nullptr;
        m_refusedEditor = nullptr;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        followTable();
    });
    connect(m_model, &TableModel::recordMoved, this, &DBGrid::followTable);
    m_model->setPendingEdit([this] { return pushPendingEdit(); });
    connect(m_model, &TableModel::tableStateChanged, this, [this] {
        if (!isEditing(table()))
            discardEditor();
        verticalHeader()->viewport()->update();
    });
}

// The model outlives the grid's own part of the destruction: the table must
// not ask a grid that is going for its cell.
DBGrid::~DBGrid()
{
    m_model->setPendingEdit(nullptr);
}

void DBGrid::setDataSource(DataSource *source)
{
    m_model->setDataSource(source);
}

DataSource *DBGrid::dataSource() const
{
    return m_model->dataSource();
}

Table *DBGrid::table() const
{
    return m_model->table();
}

void DBGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    m_columnsFontSize = font().pixelSize();
    m_userWidths.clear();
    QList<TableModel::Column> own;
    for (const Column &c : columns)
        own.append({c.fieldName, c.title, c.titleAlignment});
    m_model->setColumns(own);
}

void DBGrid::setTitleFont(const QFont &font)
{
    horizontalHeader()->setFont(font);
    applyColumnWidths();
}

QFont DBGrid::titleFont() const
{
    return horizontalHeader()->font();
}

// ---- sizes -----------------------------------------------------------------------------------

int DBGrid::defaultWidth(int column) const
{
    // Room for the field's usual number of characters, or for its title.
    int chars = 10;
    if (const Field *f = m_model->fieldAt(column)) {
        if (f->type() == FieldType::String)
            chars = f->size();
        else if (f->type() == FieldType::SmallInt)
            chars = 6;
    }
    const int text = chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 6;
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(title) + 8;
    return qMax(text, titleWidth);
}

void DBGrid::applyColumnWidths()
{
    m_applyingWidths = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        int width = m_userWidths.value(c, -1);
        if (width < 0 && c < m_columns.size()) {
            width = m_columns.at(c).width;
            // A width fixed with the columns grows and shrinks with the grid's font.
            if (width > 0 && m_columnsFontSize > 0 && font().pixelSize() > 0)
                width = int(std::lround(qreal(width) * font().pixelSize() / m_columnsFontSize));
        }
        setColumnWidth(c, width >= 0 ? width : defaultWidth(c));
    }
    m_applyingWidths = false;
}

void DBGrid::updateRowHeight()
{
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void DBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateRowHeight();
        applyColumnWidths();
    }
}

// ---- the current row follows the table, and the table the current row ------------------------------

void DBGrid::followTable()
{
    const int row = m_model->currentRow();
    const int columns = m_model->columnCount();
    const QModelIndex target = row >= 0 && columns > 0 ? m_model->index(row, qBound(0, m_column, columns - 1))
                                                       : QModelIndex();
    if (m_currentHidden) {
        // The focus is elsewhere: the row is shown selected, and becomes the
        // current cell when the focus comes back.
        selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
    } else if (target != currentIndex()) {
        m_following = true;
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        m_following = false;
    }
    if (target.isValid())
        scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_rowsGoing > 0) {
        announceCurrent(current, previous);
        return;
    }
    if (!m_following && m_editor && m_editorIndex.isValid() && m_editorIndex != current) {
        if (!commitEditor(m_editor, Report::Once)) {
            refuseMove(previous);
            return;
        }
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }
    announceCurrent(current, previous);
    if (current.isValid())
        m_column = current.column();
    if (m_following || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    // Leaving a row posts or abandons what is pending there, which may
    // reorder the rows: the grid then follows the table, not the click.
    Application::guard([&] { m_model->moveToRow(current.row()); });
    followTable();
}

// The table view tells a screen reader that the new current cell has the
// focus even when the grid has not, or its window is hidden (the setup
// window's grid follows the periods the week bar selects): then it is told
// nothing.
void DBGrid::announceCurrent(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus() && Accessibility::onScreen(this))
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
}

// A screen reader reads the current cell as the one with the focus: while
// the focus is elsewhere the grid has no current cell (the row stays
// selected), and it comes back with the focus. An open cell editor, a
// pop-up menu over the grid or another window coming up keeps it.
void DBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason
        || m_currentHidden || m_editor)
        return;
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == this)
            return;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    m_currentHidden = true;
    {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    if (QAccessible::isActive()) {
        if (QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(this)) {
            if (QAccessibleTableInterface *cells = grid->tableInterface()) {
                if (QAccessibleInterface *cell = cells->cellAt(current.row(), current.column())) {
                    QAccessible::State changed;
                    changed.focused = true;
                    QAccessibleStateChangeEvent left(cell, changed);
                    QAccessible::updateAccessibility(&left);
                }
            }
        }
    }
    viewport()->update();
}

void DBGrid::focusInEvent(QFocusEvent *event)
{
    if (m_currentHidden) {
        m_currentHidden = false;
        followTable();
    }
    QTableView::focusInEvent(event);
}

void DBGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (Accessibility::onScreen(this))
        QTableView::selectionChanged(selected, deselected);
    else
        QAbstractItemView::selectionChanged(selected, deselected);
}

void DBGrid::refuseMove(const QModelIndex &stay)
{
    m_following = true;
    selectionModel()->setCurrentIndex(stay, QItemSelectionModel::NoUpdate);
    m_following = false;
    // The click that asked for the move goes on to select the cell it hit.
    QTimer::singleShot(0, this, [this] {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        if (m_editor)
            m_editor->setFocus();
    });
}

// ---- editing -------------------------------------------------------------------------------

void DBGrid::editorOpened(QLineEdit *editor, const QModelIndex &index)
{
    m_editor = editor;
    m_editorIndex = index;
    m_refusedEditor = nullptr;
    connect(editor, &QLineEdit::textEdited, this, [this, editor] { beginCellEdit(editor); });
}

void DBGrid::beginCellEdit(QLineEdit *editor)
{
    Table *t = table();
    if (editor != m_editor || !t || isEditing(t))
        return;
    const QString typed = editor->text();
    if (!Application::guard([this] { m_model->beginEdit(m_editorIndex.row()); })) {
        discardEditor();
        return;
    }
    // Putting the record into edit may have shown it afresh; keep what was typed.
    if (m_editor && m_editor->text() != typed) {
        m_editor->setText(typed);
        m_editor->setModified(true);
    }
}

bool DBGrid::commitEditor(QWidget *editor, Report report)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || edit != m_editor || !edit->isModified())
        return true;
    if (m_committing)
        return false;
    const QString text = edit->text();
    if (report == Report::Once && editor == m_refusedEditor && text == m_refusedText)
        return false;
    m_committing = true;
    const QModelIndex index = m_editorIndex;
    const bool ok = Application::guard([&] { m_model->setCellText(index, text); });
    m_committing = false;
    if (edit != m_editor)
        return ok;
    if (ok) {
        edit->setModified(false);
        m_refusedEditor = nullptr;
    } else {
        m_refusedEditor = edit;
        m_refusedText = text;
    }
    return ok;
}

// The table wants the pending values (a post, a move, a re-filter): a typed
// cell goes in, and a refused one is returned for the table to raise, which
// stops the operation.
std::exception_ptr DBGrid::pushPendingEdit()
{
    QLineEdit *edit = m_editor;
    if (!edit || !edit->isModified() || m_committing || !m_editorIndex.isValid()
        || m_editorIndex.row() != m_model->currentRow())
        return nullptr;
    const QString text = edit->text();
    m_committing = true;
    std::exception_ptr refusal;
    try {
        m_model->setCellText(m_editorIndex, text);
    } catch (...) {
        refusal = std::current_exception();
    }
    m_committing = false;
    if (refusal) {
        m_refusedEditor = edit;
        m_refusedText = text;
    } else if (edit == m_editor) {
        edit->setModified(false);
        m_refusedEditor = nullptr;
    }
    return refusal;
}

void DBGrid::commitData(QWidget *editor)
{
    commitEditor(editor, Report::Once);
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool drop = hint == QAbstractItemDelegate::RevertModelCache;
    // A refused value stays in its cell until it is corrected or dropped.
    if (!drop && (editor == m_refusedEditor || (m_committing && editor == m_editor)))
        return;
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editorIndex = QPersistentModelIndex();
    }
    if (editor == m_refusedEditor)
        m_refusedEditor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void DBGrid::discardEditor()
{
    if (m_editor)
        closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
}

// ---- keys ------------------------------------------------------------------------------------

void DBGrid::deleteRecord()
{
    Table *t = table();
    if (!t->hasCurrentRecord())
        return;
    if (!confirmBox(QStringLiteral("Delete record?"), MessageKind::Warning, this))
        return;
    Application::guard([t] { t->remove(); });
}

// The right button opens the grid's menu, if any, and leaves the record where it is.
void DBGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    Table *t = table();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!t || !t->active() || (mods != Qt::NoModifier && mods != Qt::ControlModifier)) {
        QTableView::keyPressEvent(event);
        return;
    }
    const bool plain = mods == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (plain) {
            Application::guard([t] { t->insert(); });
            return;
        }
        break;
    case Qt::Key_Delete:
        if (!plain) {
            deleteRecord();
            return;
        }
        break;
    case Qt::Key_Down: {
        const int row = m_model->currentRow();
        if (plain && row >= m_model->rowCount() - 1) {
            if (m_editor && !commitEditor(m_editor, Report::Always))
                return;
            // Past the last row a new one starts; an untouched new row stays as it is.
            if (!m_model->isPendingRow(row) || t->modified())
                Application::guard([t] { t->append(); });
            return;
        }
        break;
    }
    case Qt::Key_Escape:
        if (plain && isEditing(t)) {
            Application::guard([t] { t->cancel(); });
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

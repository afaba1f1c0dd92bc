// The setup window driven as a user would: opened from the pop-up menu of the
// main window's examination list, edited through its bound controls, closed
// with "Salva", "Annulla" or the close box.
#include "Application.h"
#include "Clock.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DBText.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "F_Parametri.h"
#include "F_Qresami.h"
#include "F_splash.h"
#include "Field.h"
#include "FieldDataLink.h"
#include "Fonts.h"
#include "Label.h"
#include "TableModel.h"
#include "NidoraProgram.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "TableFiles.h"
#include "StderrCapture.h"
#include "TestSupport.h"
#include "TrackBar.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The clock is pinned to this day, so the week worked out from the stored date stays the same
// whenever the tests run. init() derives that date from kToday and kWeek together, so both can be
// changed without touching it, as long as kWeek stays beyond the last period below.
const QDate kToday(2024, 3, 15);
const int kWeek = 20; // the main window's week on kToday

// Two periods leave weeks 19 and later without examinations.
const QVector<QVariantList> kPeriods{
    {1, 13, QStringLiteral("Esami del primo periodo"), QString(), QStringLiteral("Primo periodo")},
    {14, 18, QStringLiteral("Esami del secondo periodo"), QString(), QStringLiteral("Secondo periodo")},
};

// Reads the table from disk rather than through the program's open tables, so a change still
// pending in memory does not show here. A missing row or field gives an invalid QVariant, which
// makes the caller's comparison fail instead of stopping the run on an index out of range.
QVariant stored(const TableDef &def, int row, int field)
{
    return storedRows(def).value(row).value(field);
}

// Answers "OK" to every error box that comes up while it lives, noting its text.
class ErrorBoxes : public QObject
{
public:
    // An error box runs its own event loop and blocks the code that raised it. Timer events are
    // still delivered in that loop, so polling every 10 ms can answer the box from inside the
    // blocked call.
    ErrorBoxes() { startTimer(10); }
    QStringList texts;

protected:
    void timerEvent(QTimerEvent *) override
    {
        // With no modal window up, the cast yields null and the tick does nothing. The setup
        // window is modal too, but it is no QMessageBox and so is passed over.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->objectName() == QLatin1String("errorBox") && box->isVisible()) {
            // The text is read before the click, because "OK" ends the box.
            texts << box->text();
            clickButton(box, QStringLiteral("OK"));
        }
    }
};

// The enumerators are positions in a stored row, in the order in which init() and kPeriods list
// the values. ReportHeading is the column that DBMemo4 edits. Both enums are unscoped and share a
// namespace, so the title of a period cannot be called Titolo as well.
enum SettingsField { DUM, Nominativo, Contatti, ReportHeading, Titolo };
enum PeriodField { Weekstart, Weekend, Esami, Note, TitoloPeriodo };

} // namespace

// Each test starts from freshly written tables: init() writes them and starts the program, the
// test drives the setup window through openSetup(), and cleanup() takes it all down. Checks made
// while the window is open look at table states and controls; those made afterwards mostly compare
// the stored rows. QTest runs init() and cleanup() around every data row too. A failed QCOMPARE or
// QVERIFY returns just from the function or lambda it stands in, so a failure inside whileOpen
// does not stop the test function around it.
class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void saveOrAbandonPendingEdits_data();
    void saveOrAbandonPendingEdits();
    void closeBoxLeavesSettingsPending();
    void titleTakesAtMostFiftyCharacters();
    void rowLeftInTheGridStaysPosted_data();
    void rowLeftInTheGridStaysPosted();
    void newPeriodShowsOnceItCoversTheWeek();
    void badWeekBoundIsRefused_data();
    void badWeekBoundIsRefused();
    void openedFromKeyboardAndNamed();

private:
    void checkControls();
    // Opens the setup window from the "Setup" item of the examination list's
    // pop-up menu and runs whileOpen once it is up; whileOpen must close it.
    void openSetup(const std::function<void()> &whileOpen);
    // Types at the start of a bound control, as the user would.
    static void typeInto(QWidget *widget, const QString &text);
    // Clicks a button by its caption, or presses "Escape" or "Alt+<letter>"
    // in the control where she typed last.
    static void endSetup(const QString &how, QWidget *typedIn);
    // Clicks a cell of the setup grid, opens its editor with F2 and replaces
    // its text; typeInCell then presses Enter. Both return the cell's editor.
    static QLineEdit *editCell(int row, int column, const QString &text);
    static QLineEdit *typeInCell(int row, int column, const QString &text);

    // The program works on tables written to this folder, so init() makes the folder first and
    // cleanup() removes it after the program.
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<NidoraProgram> m_windows;
    // The contact text as first stored, kept so that tests can build the expected text, typed part
    // plus original.
    QString m_contatti;
    std::unique_ptr<StderrCapture> m_stderr;
};

void TestSetup::init()
{
    // Capturing starts before anything else, so that errors reported while the program starts are
    // caught as well.
    m_stderr = std::make_unique<StderrCapture>();
    m_dir = std::make_unique<TempWorkDir>();
    // The date must be set before the program is built, since the main window takes its week from
    // it.
    Clock::setToday(kToday);
    m_contatti = QStringLiteral("Ostetrica: tel. 000");
    // 7 * 20 + 3 = 143 days before kToday: 20 full weeks and 3 days. The 3 odd days keep the date
    // away from a week boundary, where being one day out would change the week.
    writeTable(NidoraTables::settings(), {{kToday.addDays(-7 * kWeek - 3), QStringLiteral("Anna"), m_contatti,
                            QStringLiteral("Intestazione"), QStringLiteral("Titolo stampa")}});
    writeTable(NidoraTables::examinations(), kPeriods);
    completeTables();
    // Built after the tables are written, so that it opens on these rows.
    m_windows = std::make_unique<NidoraProgram>();
    FNidora->show();
    // Many expectations rest on week 20, which no period covers. If the week is wrong, the test
    // fails here and its body is not run.
    QCOMPARE(control<TrackBar>(FNidora, "TBSettimane")->position(), kWeek);
}

void TestSetup::cleanup()
{
    // FNidora is null if init() failed before the main window existed. Closing goes through the
    // window's own close handling, which posts settings still pending.
    if (FNidora)
        FNidora->close();
    // The windows go before the captured text is read, so that an error reported while they are
    // taken down counts too.
    m_windows.reset();
    m_dir.reset();
    Clock::reset();
    // Every refusal was caught where it was raised, none by the last resort.
    QVERIFY(!saysErrorEscaped(m_stderr->text()));
    m_stderr.reset();
}

// Choosing the menu item does not return until the setup window has closed, so everything to be
// done in the window is handed over beforehand through answerModal().
void TestSetup::openSetup(const std::function<void()> &whileOpen)
{
    // Stays false when no dialog comes up or when another one does. In the second case whileOpen
    // is not run, and the check after the click fails.
    bool opened = false;
    answerModal([&](QWidget *dialog) {
        opened = dialog == FParametri;
        if (opened) {
            whileOpen();
            // A check that fails in whileOpen leaves it before the line that closes the window.
            // Without this close, the modal window would keep the menu click from returning.
            if (FParametri->isVisible())
                FParametri->close(); // leave no window behind on a failed check
        }
    });
    // The memo is a scroll area, so mouse and context menu events over its text go to the
    // viewport, not to the memo itself.
    QWidget *list = control<DBMemo>(FNidora, "DBMemo1")->viewport();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20), list->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(list, &request);
    QMenu *menu = control<QMenu>(FNidora, "PMSetup");
    QTRY_VERIFY(menu->isVisible());
    // A menu item is an action, not a widget, so the click goes to the menu at the centre of the
    // place where the item is drawn.
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(control<QAction>(FNidora, "ModificaAnalisi1")).center());
    // Checked without waiting: the window has opened and closed within the click above.
    QVERIFY(opened);
    QVERIFY(!FParametri->isVisible());
}

void TestSetup::endSetup(const QString &how, QWidget *typedIn)
{
    // Qt matches a mnemonic such as Alt+S just in the active window, so the keyboard cases need
    // the window activated first.
    FParametri->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FParametri));
    // The text chooses the way out: "Escape" is that key, "Alt+S" takes its last letter and sends
    // Alt with "s", and anything else is taken as the caption of a button.
    if (how == QLatin1String("Escape"))
        QTest::keyClick(typedIn, Qt::Key_Escape);
    else if (how.startsWith(QLatin1String("Alt+")))
        QTest::keyClick(typedIn, how.back().toLower().toLatin1(), Qt::AltModifier);
    else
        clickButton(FParametri, how);
    // A mnemonic presses its button the way a click does, a moment later.
    QTRY_VERIFY(!FParametri->isVisible());
}

// Existing text is kept and the new text lands in front of it: typing "Consultorio. " into the
// contacts gives "Consultorio. Ostetrica: tel. 000". Tests build their expected values in that
// order.
void TestSetup::typeInto(QWidget *widget, const QString &text)
{
    widget->setFocus();
    // Ctrl+Home goes to the start of the whole text; Home alone would stop at the start of the
    // current line in a memo.
    QTest::keyClick(widget, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(widget, text);
}

// Returns null when no editor opened, and then presses nothing. Enter commits the cell, so the
// returned pointer should not be relied on afterwards; a test that needs the open editor calls
// editCell() instead.
QLineEdit *TestSetup::typeInCell(int row, int column, const QString &text)
{
    QLineEdit *editor = editCell(row, column, text);
    if (editor)
        QTest::keyClick(editor, Qt::Key_Return);
    return editor;
}

// Row and column are those of the grid, not of the stored table: grid columns 0, 1 and 2 show the
// fields Weekstart, Weekend and Titolo, which are stored at 0, 1 and 4.
QLineEdit *TestSetup::editCell(int row, int column, const QString &text)
{
    DBGrid *grid = control<DBGrid>(FParametri, "DBGrid1");
    const QModelIndex cell = grid->model()->index(row, column);
    // visualRect() is in viewport coordinates, so the click goes to the viewport. It also makes
    // the cell current, which F2 needs in order to edit it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    // The view may give no line edit for the cell directly, for instance when the editor sits
    // inside another widget; then the first line edit found under the viewport is taken.
    if (!editor)
        editor = grid->viewport()->findChild<QLineEdit *>();
    if (!editor)
        return nullptr;
    // Selecting the old text first makes the typing replace it: a cell holding 13 ends up as 12,
    // not as a mix of both.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    return editor;
}

// The controls as the window opens: they are made when it is first shown.
void TestSetup::checkControls()
{
    // Pairs a control with its designed place, so that one loop can check them all. The first
    // mismatch ends checkControls(), and the later groups are then not checked.
    struct Place
    {
        QWidget *widget;
        QRect rect; // an empty size: a label, sized by its text
    };
    TFParametri *w = FParametri;
    const QList<Place> places{
        {control<Label>(w, "Label1"), {8, 8, 0, 0}},
        {control<DBGrid>(w, "DBGrid1"), {8, 24, 473, 225}},
        {control<Label>(w, "Label2"), {488, 8, 0, 0}},
        {control<DBMemo>(w, "DBMemo1"), {488, 24, 297, 225}},
        {control<Label>(w, "Label4"), {496, 256, 0, 0}},
        {control<DBMemo>(w, "DBMemo2"), {488, 280, 297, 105}},
        {control<Label>(w, "Label3"), {48, 264, 0, 0}},
        {control<DBMemo>(w, "DBMemo3"), {48, 280, 401, 161}},
        {control<Label>(w, "Label5"), {48, 464, 0, 0}},
        {control<DBEdit>(w, "DBEdit1"), {48, 488, 297, 21}},
        {control<DBMemo>(w, "DBMemo4"), {48, 512, 297, 73}},
        {control<QPushButton>(w, "BitBtn1"), {544, 544, 75, 25}},
        {control<QPushButton>(w, "BitBtn2"), {696, 544, 75, 25}},
    };
    for (const Place &p : places) {
        // A rectangle with zero width and height counts as empty, so labels are compared by
        // position alone and the other controls by position and size.
        if (p.rect.isEmpty())
            QCOMPARE(p.widget->pos(), p.rect.topLeft());
        else
            QCOMPARE(p.widget->geometry(), p.rect);
    }

    // Size and weight are compared below, not the font family, which depends on the fonts
    // installed.
    const QFont labelFont = formFont(QStringLiteral("MS Sans Serif"), 10, true);
    const QList<std::pair<Label *, QString>> labels{
        {control<Label>(w, "Label1"), QStringLiteral("Periodo Esami per settimana:")},
        {control<Label>(w, "Label2"), QStringLiteral("Esami suggeriti:")},
        {control<Label>(w, "Label3"), QStringLiteral("Informazione Contatti:")},
        {control<Label>(w, "Label4"), QStringLiteral("Note:")},
        {control<Label>(w, "Label5"), QStringLiteral("Etichetta Stampe:")},
    };
    for (const auto &[label, text] : labels) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), labelFont.pixelSize());
        QVERIFY(label->font().bold());
    }
    // Underlined letters, the captions as they are.
    QCOMPARE(control<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("&Salva"));
    // The "&" makes S and A the mnemonics that endSetup() presses as Alt+S and Alt+A.
    QCOMPARE(control<QPushButton>(w, "BitBtn2")->text(), QStringLiteral("&Annulla"));

    // Bindings: every control edits the main window's tables.
    QCOMPARE(control<DBGrid>(w, "DBGrid1")->dataSource(), FNidora->data().DSEsami);
    const QAbstractItemModel *grid = control<DBGrid>(w, "DBGrid1")->model();
    const QList<std::tuple<QString, QString, Qt::Alignment>> columns{
        {QStringLiteral("Weekstart"), QStringLiteral("Dalla Sett."), Qt::AlignHCenter},
        {QStringLiteral("Weekend"), QStringLiteral("Fino alla Sett."), Qt::AlignHCenter},
        {QStringLiteral("Titolo"), QStringLiteral("Note Periodo Esami"), Qt::AlignLeft},
    };
    // Compared first, so that the loop below asks for no column that is missing, and a surplus
    // column is noticed as well.
    QCOMPARE(grid->columnCount(), int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        const auto &[field, title, alignment] = columns.at(c);
        QCOMPARE(control<DBGrid>(w, "DBGrid1")->tableModel()->fieldAt(c), FNidora->data().Tesami->fieldByName(field));
        QCOMPARE(grid->headerData(c, Qt::Horizontal).toString(), title);
        const auto align = grid->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        // The role also carries vertical flags; the mask drops them, so that AlignHCenter with
        // AlignVCenter still equals AlignHCenter.
        QCOMPARE(align & Qt::AlignHorizontal_Mask, alignment);
    }
    QCOMPARE(control<DBGrid>(w, "DBGrid1")->titleFont().pixelSize(), defaultFormFont().pixelSize());
    // The first two memos share DSEsami with the grid and so follow its current row. The other
    // three controls edit the settings through DSNidora. This split is why an edit can leave one
    // table pending and the other not.
    const QList<std::tuple<FieldDataLink *, DataSource *, QString>> links{
        {control<DBMemo>(w, "DBMemo1")->dataLink(), FNidora->data().DSEsami, QStringLiteral("Esami")},
        {control<DBMemo>(w, "DBMemo2")->dataLink(), FNidora->data().DSEsami, QStringLiteral("Note")},
        {control<DBMemo>(w, "DBMemo3")->dataLink(), FNidora->data().DSNidora, QStringLiteral("Contatti")},
        {control<DBMemo>(w, "DBMemo4")->dataLink(), FNidora->data().DSNidora, QStringLiteral("Report")},
        {control<DBEdit>(w, "DBEdit1")->dataLink(), FNidora->data().DSNidora, QStringLiteral("Titolo")},
    };
    for (const auto &[link, source, field] : links) {
        QCOMPARE(link->dataSource(), source);
        QCOMPARE(link->fieldName(), field);
    }

    // Tab order, as the focus chain runs through the window's controls.
    const QList<QWidget *> expected{control<DBGrid>(w, "DBGrid1"),      control<DBMemo>(w, "DBMemo1"),
                                    control<DBMemo>(w, "DBMemo2"),      control<DBMemo>(w, "DBMemo3"),
                                    control<DBMemo>(w, "DBMemo4"),      control<QPushButton>(w, "BitBtn1"),
                                    control<QPushButton>(w, "BitBtn2"), control<DBEdit>(w, "DBEdit1")};
    QList<QWidget *> chain;
    QWidget *next = control<DBGrid>(w, "DBGrid1");
    // The focus chain is a ring that also passes through labels and inner widgets, so just the
    // expected controls are collected. The walk ends once all are found or it is back at the grid;
    // a control missing from the ring leaves the list short and the comparison fails. DBEdit1
    // comes last although it stands above DBMemo4.
    do {
        if (expected.contains(next))
            chain << next;
        next = next->nextInFocusChain();
    } while (next != control<DBGrid>(w, "DBGrid1") && chain.size() < expected.size());
    QCOMPARE(chain, expected);
}

void TestSetup::layout()
{
    TFParametri *w = FParametri;
    // Shown: the designed place and outer size, the examination periods
    // unfiltered, the main window blocked.
    openSetup([&] {
        checkControls();
        QCOMPARE(w->windowTitle(), QStringLiteral("Nidora Impostazioni parametri programma"));
        // The frame geometry includes the title bar and borders, so this checks the outer size.
        QCOMPARE(w->frameGeometry(), QRect(196, 68, 812, 637));
        QVERIFY(w->isModal());
        // The main window filters the periods by its week. While setup is open that filter is off,
        // so both periods can be edited although neither covers week 20.
        QVERIFY(!FNidora->data().Tesami->filtered());
        QCOMPARE(FNidora->data().Tesami->recordCount(), int(kPeriods.size()));
        QCOMPARE(control<DBMemo>(w, "DBMemo1")->toPlainText(), kPeriods.at(0).at(Esami).toString());
        QCOMPARE(control<DBMemo>(w, "DBMemo3")->toPlainText(), m_contatti);
        QTest::mouseClick(control<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
    });
    // Closing the window puts the week filter back: the count falls from 2 to 0.
    QVERIFY(FNidora->data().Tesami->filtered());
    QCOMPARE(FNidora->data().Tesami->recordCount(), 0); // no period covers week 20
}

void TestSetup::saveOrAbandonPendingEdits_data()
{
    // "button" goes to endSetup() as it is; "kept" tells whether changes still pending are
    // expected in the stored rows. rowLeftInTheGridStaysPosted() uses the same rows.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Salva") << QStringLiteral("Salva") << true;
    QTest::newRow("Annulla") << QStringLiteral("Annulla") << false;
    // From the keyboard, where the last text was typed.
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
    QTest::newRow("Alt+S") << QStringLiteral("Alt+S") << true;
    QTest::newRow("Alt+A") << QStringLiteral("Alt+A") << false;
}

void TestSetup::saveOrAbandonPendingEdits()
{
    QFETCH(QString, button);
    QFETCH(bool, kept);
    const QString original = kPeriods.at(0).at(Esami).toString();
    openSetup([&] {
        typeInto(control<DBMemo>(FParametri, "DBMemo1"), QStringLiteral("Nuovo: "));
        typeInto(control<DBMemo>(FParametri, "DBMemo3"), QStringLiteral("Consultorio. "));
        typeInto(control<DBMemo>(FParametri, "DBMemo4"), QStringLiteral("Note: "));
        // Both tables must be in edit before the window is ended. Otherwise an abandon would pass
        // simply because there was nothing to undo.
        QCOMPARE(FNidora->data().Tesami->state(), Table::Edit);
        QCOMPARE(FNidora->data().TNidora->state(), Table::Edit);
        // DBMemo4 was typed in last, so the keyboard cases press their key there, with the focus
        // where a user would have it.
        endSetup(button, control<DBMemo>(FParametri, "DBMemo4"));
    });
    // Whether saved or abandoned, neither table may stay in edit; that sets these ways out apart
    // from the close box.
    QCOMPARE(FNidora->data().TNidora->state(), Table::Browse);
    QCOMPARE(FNidora->data().Tesami->state(), Table::Browse);

    // With "Salva" the first period reads "Nuovo: Esami del primo periodo"; with "Annulla" it
    // stays "Esami del primo periodo".
    const QString esami = kept ? QStringLiteral("Nuovo: ") + original : original;
    const QString contatti = kept ? QStringLiteral("Consultorio. ") + m_contatti : m_contatti;
    const QString report = kept ? QStringLiteral("Note: Intestazione") : QStringLiteral("Intestazione");
    QCOMPARE(stored(NidoraTables::examinations(), 0, Esami).toString(), esami);
    QCOMPARE(stored(NidoraTables::settings(), 0, Contatti).toString(), contatti);
    QCOMPARE(stored(NidoraTables::settings(), 0, ReportHeading).toString(), report);
    // Besides the stored row, the open table's field and the main window's own memo must agree, so
    // an abandon has to undo what they show as well.
    QCOMPARE(FNidora->data().TNidoraContatti->asString(), contatti);
    QCOMPARE(control<DBMemo>(FNidora, "DBMEBiglietto")->toPlainText(), contatti);

    // Nothing of it survives an abandon: the next opening shows what is stored.
    openSetup([&] {
        QCOMPARE(control<DBMemo>(FParametri, "DBMemo1")->toPlainText(), esami);
        QCOMPARE(control<DBMemo>(FParametri, "DBMemo4")->toPlainText(), report);
        QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn2"), Qt::LeftButton);
    });
}

void TestSetup::closeBoxLeavesSettingsPending()
{
    const QString original = kPeriods.at(0).at(Esami).toString();
    openSetup([&] {
        // One change in each table, because closing treats the two differently.
        typeInto(control<DBMemo>(FParametri, "DBMemo1"), QStringLiteral("Chiuso: "));
        typeInto(control<DBMemo>(FParametri, "DBMemo3"), QStringLiteral("In sospeso. "));
        FParametri->close(); // the close box
    });
    // Putting the filter back posted the modified period...
    QCOMPARE(FNidora->data().Tesami->state(), Table::Browse);
    QCOMPARE(stored(NidoraTables::examinations(), 0, Esami).toString(), QStringLiteral("Chiuso: ") + original);
    // ...while the settings change waits for the next post of its table.
    QCOMPARE(FNidora->data().TNidora->state(), Table::Edit);
    QCOMPARE(stored(NidoraTables::settings(), 0, Contatti).toString(), m_contatti);

    // A later "Salva" posts it, even with nothing new typed.
    openSetup([&] {
        // The setting was not lost on closing: the window shows the pending text, though the
        // stored row still holds the old one.
        QCOMPARE(control<DBMemo>(FParametri, "DBMemo3")->toPlainText(), QStringLiteral("In sospeso. ") + m_contatti);
        QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn1"), Qt::LeftButton);
    });
    QCOMPARE(FNidora->data().TNidora->state(), Table::Browse);
    QCOMPARE(stored(NidoraTables::settings(), 0, Contatti).toString(), QStringLiteral("In sospeso. ") + m_contatti);

    // Closed again with a pending settings change, closing the main window posts it.
    openSetup([&] {
        typeInto(control<DBMemo>(FParametri, "DBMemo3"), QStringLiteral("Ultimo. "));
        FParametri->close();
    });
    // Still pending after the second close, so the post checked below comes from closing the main
    // window.
    QCOMPARE(FNidora->data().TNidora->state(), Table::Edit);
    QVERIFY(FNidora->close());
    // Each text was typed at the start, so the latest one, "Ultimo. ", comes first.
    QCOMPARE(stored(NidoraTables::settings(), 0, Contatti).toString(),
             QStringLiteral("Ultimo. In sospeso. ") + m_contatti);
}

void TestSetup::titleTakesAtMostFiftyCharacters()
{
    // Ten characters more than the field takes.
    const QString typed = QString(60, QLatin1Char('x'));
    openSetup([&] {
        control<DBEdit>(FParametri, "DBEdit1")->setFocus();
        // The stored title has 13 characters, which would count towards the 50; selecting it lets
        // the typing replace it.
        control<DBEdit>(FParametri, "DBEdit1")->selectAll();
        QTest::keyClicks(control<DBEdit>(FParametri, "DBEdit1"), typed);
        // The limit already applies while typing, not just on saving: the last 10 characters do
        // not get in.
        QCOMPARE(control<DBEdit>(FParametri, "DBEdit1")->text(), typed.left(50));
        QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn1"), Qt::LeftButton);
    });
    QCOMPARE(stored(NidoraTables::settings(), 0, Titolo).toString(), typed.left(50));
}

void TestSetup::rowLeftInTheGridStaysPosted_data()
{
    saveOrAbandonPendingEdits_data();
}

// Moving to another row of the grid posts the row left behind: the buttons
// only decide about the row still pending.
void TestSetup::rowLeftInTheGridStaysPosted()
{
    QFETCH(QString, button);
    QFETCH(bool, kept);
    openSetup([&] {
        DBGrid *grid = control<DBGrid>(FParametri, "DBGrid1");
        // Grid column 2 is the period's title, so row 0 gets one change made in the grid and one
        // made through a memo; both belong to the same pending record.
        typeInCell(0, 2, QStringLiteral("Primo, rivisto"));
        typeInto(control<DBMemo>(FParametri, "DBMemo1"), QStringLiteral("Rivisto: "));
        QTest::keyClick(grid, Qt::Key_Down);
        // recNo() counts from 0, so 1 is the second period. Browse shows that moving there posted
        // the first one.
        QCOMPARE(FNidora->data().Tesami->recNo(), 1);
        QCOMPARE(FNidora->data().Tesami->state(), Table::Browse);
        typeInCell(1, 2, QStringLiteral("Secondo, rivisto"));
        typeInto(control<DBMemo>(FParametri, "DBMemo2"), QStringLiteral("Nota sul secondo"));
        QCOMPARE(FNidora->data().Tesami->state(), Table::Edit);
        endSetup(button, control<DBMemo>(FParametri, "DBMemo2"));
    });
    const QVector<QVariantList> rows = storedRows(NidoraTables::examinations());
    QCOMPARE(rows.size(), 2);
    // Row 0 is expected changed for every way of ending the window, "Annulla" and Escape included;
    // just row 1 depends on "kept".
    QCOMPARE(rows.at(0).at(TitoloPeriodo).toString(), QStringLiteral("Primo, rivisto"));
    QCOMPARE(rows.at(0).at(Esami).toString(), QStringLiteral("Rivisto: ") + kPeriods.at(0).at(Esami).toString());
    QCOMPARE(rows.at(1).at(TitoloPeriodo).toString(),
             kept ? QStringLiteral("Secondo, rivisto") : kPeriods.at(1).at(TitoloPeriodo).toString());
    QCOMPARE(rows.at(1).at(Note).toString(), kept ? QStringLiteral("Nota sul secondo") : QString());
}

// A period whose start comes after its end is stored and matches no week;
// once its bounds cover the week of the main window, the main window shows it.
void TestSetup::newPeriodShowsOnceItCoversTheWeek()
{
    openSetup([&] {
        DBGrid *grid = control<DBGrid>(FParametri, "DBGrid1");
        // The last row must be current first, because Down adds a row just from there.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 0)).center());
        QTest::keyClick(grid, Qt::Key_Down); // past the last row: a new one
        QCOMPARE(FNidora->data().Tesami->state(), Table::Insert);
        // The bounds 20 and 19 are the wrong way round: week 20 is not below the start but lies
        // past the end, so the period matches no week.
        typeInCell(2, 0, QStringLiteral("20"));
        typeInCell(2, 1, QStringLiteral("19"));
        typeInCell(2, 2, QStringLiteral("Terzo periodo"));
        typeInto(control<DBMemo>(FParametri, "DBMemo1"), QStringLiteral("Esami del terzo periodo"));
        QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn1"), Qt::LeftButton);
    });
    QVector<QVariantList> rows = storedRows(NidoraTables::examinations());
    QCOMPARE(rows.size(), 3);
    // Nothing was typed into the note of the new row, so it comes back as a null value rather than
    // as text.
    QCOMPARE(rows.at(2),
             (QVariantList{20, 19, QStringLiteral("Esami del terzo periodo"), QVariant(), QStringLiteral("Terzo periodo")}));
    QCOMPARE(FNidora->data().Tesami->recordCount(), 0);
    QCOMPARE(control<DBMemo>(FNidora, "DBMemo1")->toPlainText(), QString());

    // The filter is off again while setup is open, so the new row can be reached at grid row 2
    // although the main window does not show it.
    openSetup([&] {
        typeInCell(2, 1, QStringLiteral("23"));
        QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn1"), Qt::LeftButton);
    });
    QCOMPARE(stored(NidoraTables::examinations(), 2, Weekend).toInt(), 23);
    // 20 to 23 now covers week 20, so the filtered table holds this one period and the main
    // window's list and title show it.
    QCOMPARE(FNidora->data().Tesami->recordCount(), 1);
    QCOMPARE(control<DBMemo>(FNidora, "DBMemo1")->toPlainText(), QStringLiteral("Esami del terzo periodo"));
    QCOMPARE(control<DBText>(FNidora, "DBText1")->text(), QStringLiteral("Terzo periodo"));
}

void TestSetup::badWeekBoundIsRefused_data()
{
    // "message" is the start of the expected text, not all of it. Text that is no whole number is
    // quoted in the message; a whole number out of range is not.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("bySalva"); // the cell left open and "Salva" clicked, instead of Enter
    QTest::newRow("letters") << QStringLiteral("dieci") << QStringLiteral("'dieci' is not a valid integer value")
                             << false;
    QTest::newRow("fraction") << QStringLiteral("1.5") << QStringLiteral("'1.5' is not a valid integer value")
                              << false;
    // A bound is held to the range of a 16-bit signed integer, -32768 to 32767; this value and the
    // next lie one step outside it.
    QTest::newRow("above range") << QStringLiteral("32768") << QStringLiteral("32768 is not a valid value") << false;
    QTest::newRow("below range") << QStringLiteral("-32769") << QStringLiteral("-32769 is not a valid value")
                                 << false;
    QTest::newRow("letters, Salva") << QStringLiteral("dieci")
                                    << QStringLiteral("'dieci' is not a valid integer value") << true;
}

// A refused week bound is reported; the row stays in edit with everything
// typed so far, and once corrected it is saved with the rest.
void TestSetup::badWeekBoundIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, bySalva);
    // Must exist before the bad value is entered: the error box blocks until someone answers it.
    ErrorBoxes errors;
    // Noted inside the lambda and checked after it, because the window is closed by then.
    bool stayedOpen = false;
    QString note;
    openSetup([&] {
        // Typed into another field of the same row first, to show that the refusal does not throw
        // away the rest of the pending record.
        typeInto(control<DBMemo>(FParametri, "DBMemo2"), QStringLiteral("Nota"));
        // The pointer is kept because the same editor must still be open, with the refused text in
        // it, after the error.
        QLineEdit *editor = editCell(0, 1, typed);
        QVERIFY(editor);
        if (bySalva)
            QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn1"), Qt::LeftButton);
        else
            QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!errors.texts.isEmpty());
        stayedOpen = FParametri->isVisible();
        QCOMPARE(FNidora->data().Tesami->state(), Table::Edit);
        QCOMPARE(editor->text(), typed);
        note = control<DBMemo>(FParametri, "DBMemo2")->toPlainText();
        // The correction is made in the editor that was refused, as the user would do it: 12
        // replaces the bad text, Enter commits it and "Salva" posts the row along with the note.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("12"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(control<QPushButton>(FParametri, "BitBtn1"), Qt::LeftButton);
    });
    QVERIFY(stayedOpen);
    // More than one box may have come up; each of them must carry the expected message.
    for (const QString &text : std::as_const(errors.texts))
        QVERIFY2(text.startsWith(message), qPrintable(text));
    QCOMPARE(note, QStringLiteral("Nota"));
    const QVariantList row = storedRows(NidoraTables::examinations()).value(0);
    QCOMPARE(row.value(Weekend).toInt(), 12);
    QCOMPARE(row.value(Note).toString(), QStringLiteral("Nota"));
}

// Shift+F10 on the examination list opens the same pop-up menu as a right
// click; the window's controls are named for a screen reader after their
// captions.
void TestSetup::openedFromKeyboardAndNamed()
{
    QMap<QString, QString> names;
    bool opened = false;
    // Set up here directly, since openSetup() opens the window with the mouse and this test has to
    // use the keyboard alone.
    answerModal([&](QWidget *dialog) {
        opened = dialog == FParametri;
        if (!opened)
            return;
        for (const char *name : {"DBGrid1", "DBMemo1", "DBMemo2", "DBMemo3", "DBEdit1", "DBMemo4"}) {
            QWidget *widget = FParametri->findChild<QWidget *>(QLatin1String(name));
            // A missing control or accessible interface gives an empty name, so the comparison at
            // the end shows which control it was instead of the test crashing here.
            QAccessibleInterface *readable = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
            names.insert(QLatin1String(name), readable ? readable->text(QAccessible::Name) : QString());
        }
        FParametri->close();
    });
    control<DBMemo>(FNidora, "DBMemo1")->setFocus();
    QTest::keyClick(control<DBMemo>(FNidora, "DBMemo1"), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = control<QMenu>(FNidora, "PMSetup");
    QTRY_VERIFY(menu->isVisible());
    // Down in a freshly opened menu activates its first item, which must be the setup item; Return
    // then triggers it.
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), control<QAction>(FNidora, "ModificaAnalisi1"));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(opened);
    QVERIFY(!FParametri->isVisible());

    // The names follow the labels without the colon and with small letters inside. DBEdit1 and
    // DBMemo4 stand under one label, "Etichetta Stampe:", so "titolo" and "intestazione" tell them
    // apart.
    const QMap<QString, QString> expected{
        {"DBGrid1", "Periodo esami per settimana"},
        {"DBMemo1", "Esami suggeriti"},
        {"DBMemo2", "Note"},
        {"DBMemo3", "Informazione contatti"},
        {"DBEdit1", "Etichetta stampe, titolo"},
        {"DBMemo4", "Etichetta stampe, intestazione"},
    };
    QCOMPARE(names, expected);
}

// The application object must exist before any widget does. The exit code is that of qExec(), zero
// when no test failed.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestSetup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_setup.moc"

// The bound edit box, memo and text over a real table: they show the current
// record, typing puts the table into edit state, and what was typed reaches
// the record at the next post or browse-mode check. A window that was hidden
// while its record moved shows the current record, and labels sized to their
// texts, as soon as it is shown again. A typed value the field refuses stops
// the post or the move, with the record still in edit and nothing written.

#include "DataSource.h"
#include "DatabaseError.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DBText.h"
#include "Field.h"
#include "Label.h"
#include "Session.h"
#include "Table.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

TableDef contacts(int rows)
{
    TableDef def;
    def.fileName = QStringLiteral("contatti.db");
    def.sqlName = QStringLiteral("contatti");
    def.fields = {
        {QStringLiteral("Nome"), FieldType::String, 20},
        {QStringLiteral("Nota"), FieldType::Memo, 200},
        {QStringLiteral("Numero"), FieldType::SmallInt, 0},
    };
    def.seedRows = [rows] {
        QVector<QVariantList> seed;
        const QStringList names{QStringLiteral("Anna"), QStringLiteral("Bice"), QStringLiteral("Carla")};
        for (int i = 0; i < rows; ++i)
            seed.append({names.at(i), QStringLiteral("nota di %1\r\nseconda riga").arg(names.at(i)), i + 1});
        return seed;
    };
    return def;
}

} // namespace

class TestBoundControls : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showCurrentRecordAndFollowMoves();
    void closedTableIsReadOnly();
    void editMaxLengthIsFieldSize();
    void typingPutsTableInEdit();
    void typedValueReachesRecordAtPost();
    void typedValueSavedByBrowseModeCheck();
    void refusedValueStopsThePost_data();
    void refusedValueStopsThePost();
    void cancelShowsStoredValue();
    void typingIntoEmptyTableInserts();
    void memoTyping();
    void longMemoRoundTrips();
    void longLineEdits_data();
    void longLineEdits();
    void untouchedMemoIsNotRewritten();
    void hiddenWindowShowsCurrentRecordWhenShown_data();
    void hiddenWindowShowsCurrentRecordWhenShown();
    void hiddenLabelsAreSizedWhenShown();

private:
    void build(int rows = 3);

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Table> m_table;
    std::unique_ptr<QWidget> m_window;
    DataSource *m_source = nullptr;
    DBEdit *m_edit = nullptr;
    DBMemo *m_memo = nullptr;
    DBText *m_text = nullptr;
};

void TestBoundControls::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_session = std::make_unique<Session>(QStringLiteral("Nidora"));
    m_session->setActive(true);
}

void TestBoundControls::cleanup()
{
    m_window.reset();
    m_table.reset();
    m_session.reset();
    m_dir.reset();
}

void TestBoundControls::build(int rows)
{
    m_table = std::make_unique<Table>(m_session.get(), contacts(rows));
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_source = new DataSource(m_table.get(), m_window.get());
    m_edit = new DBEdit(m_window.get());
    m_edit->bind(m_source, QStringLiteral("Nome"));
    m_memo = new DBMemo(m_window.get());
    m_memo->bind(m_source, QStringLiteral("Nota"));
    m_text = new DBText(m_window.get());
    m_text->bind(m_source, QStringLiteral("Numero"));
    layout->addWidget(m_edit);
    layout->addWidget(m_memo);
    layout->addWidget(m_text);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestBoundControls::showCurrentRecordAndFollowMoves()
{
    build();
    m_table->open();
    QCOMPARE(m_edit->text(), QStringLiteral("Anna"));
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("nota di Anna\nseconda riga"));
    QCOMPARE(m_text->text(), QStringLiteral("1"));
    m_table->next();
    QCOMPARE(m_edit->text(), QStringLiteral("Bice"));
    QCOMPARE(m_text->text(), QStringLiteral("2"));
    m_table->last();
    QCOMPARE(m_edit->text(), QStringLiteral("Carla"));
    m_table->setFilterHandler([](Table &t, bool &accept) {
        accept = t.fieldByName(QStringLiteral("Numero"))->asInteger() == 2;
    });
    m_table->setFiltered(true);
    QCOMPARE(m_edit->text(), QStringLiteral("Bice"));
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("nota di Bice\nseconda riga"));
}

void TestBoundControls::closedTableIsReadOnly()
{
    build();
    QVERIFY(m_edit->isReadOnly());
    QVERIFY(m_memo->isReadOnly());
    m_table->open();
    QVERIFY(!m_edit->isReadOnly());
    QVERIFY(!m_memo->isReadOnly());
    m_table->close();
    QVERIFY(m_edit->isReadOnly());
    QCOMPARE(m_edit->text(), QString());
    QCOMPARE(m_text->text(), QString());
    m_edit->setFocus();
    QTest::keyClicks(m_edit, QStringLiteral("x"));
    QCOMPARE(m_table->state(), Table::Inactive);
}

void TestBoundControls::editMaxLengthIsFieldSize()
{
    build();
    m_table->open();
    QCOMPARE(m_edit->maxLength(), 20);
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("Maria Vittoria Benedetta Rossi"));
    QCOMPARE(m_edit->text(), QStringLiteral("Maria Vittoria Bened"));
    m_table->post();
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Maria Vittoria Bened"));
}

void TestBoundControls::typingPutsTableInEdit()
{
    build();
    m_table->open();
    m_edit->setCursorPosition(4);
    QTest::keyClicks(m_edit, QStringLiteral("lisa"));
    QCOMPARE(m_table->state(), Table::Edit);
    QCOMPARE(m_edit->text(), QStringLiteral("Annalisa"));
    // The record itself takes the value only at the post.
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Anna"));
}

void TestBoundControls::typedValueReachesRecordAtPost()
{
    build();
    m_table->open();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("Giulia"));
    m_table->post();
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Giulia"));
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("contatti.db")),
                          QStringLiteral("SELECT Nome FROM contatti ORDER BY id LIMIT 1")),
             QStringLiteral("Giulia"));
    QCOMPARE(m_edit->text(), QStringLiteral("Giulia"));
}

void TestBoundControls::typedValueSavedByBrowseModeCheck()
{
    build();
    m_table->open();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("Giulia"));
    m_table->next(); // moving checks browse mode
    QCOMPARE(m_edit->text(), QStringLiteral("Bice"));
    m_table->first();
    QCOMPARE(m_edit->text(), QStringLiteral("Giulia"));
    m_table->close();
    m_table->open();
    QCOMPARE(m_edit->text(), QStringLiteral("Giulia"));
}

void TestBoundControls::refusedValueStopsThePost_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("post") << 0;
    QTest::newRow("moving to the next record") << 1;
    QTest::newRow("browse-mode check") << 2;
}

void TestBoundControls::refusedValueStopsThePost()
{
    QFETCH(int, operation);
    build();
    auto *number = new DBEdit(m_window.get());
    number->bind(m_source, QStringLiteral("Numero"));
    m_window->layout()->addWidget(number);
    m_table->open();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("Giulia"));
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("12x"));
    QCOMPARE(m_table->state(), Table::Edit);

    const std::function<void()> operations[] = {
        [this] { m_table->post(); },
        [this] { m_table->next(); },
        [this] { m_table->checkBrowseMode(); },
    };
    QString refusal;
    try {
        operations[operation]();
    } catch (const EConvertError &error) {
        refusal = error.message();
    }
    QCOMPARE(refusal, QStringLiteral("'12x' is not a valid integer value"));
    QCOMPARE(m_table->state(), Table::Edit);
    QCOMPARE(m_table->recNo(), 0);
    QCOMPARE(number->text(), QStringLiteral("12x"));
    QCOMPARE(m_edit->text(), QStringLiteral("Giulia"));
    const QString file = m_dir->file(QStringLiteral("contatti.db"));
    const QString stored = QStringLiteral("SELECT Nome, Numero FROM contatti ORDER BY id LIMIT 1");
    QCOMPARE(sqlite3Query(file, stored), QStringLiteral("Anna|1"));

    // Corrected, both values go in.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("12"));
    m_table->post();
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(sqlite3Query(file, stored), QStringLiteral("Giulia|12"));
}

void TestBoundControls::cancelShowsStoredValue()
{
    build();
    m_table->open();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("Giulia"));
    m_table->cancel();
    QCOMPARE(m_table->state(), Table::Browse);
    QCOMPARE(m_edit->text(), QStringLiteral("Anna"));
    // Typing again starts a new edit.
    QTest::keyClicks(m_edit, QStringLiteral("!"));
    QCOMPARE(m_table->state(), Table::Edit);
}

void TestBoundControls::typingIntoEmptyTableInserts()
{
    build(0);
    m_table->open();
    QCOMPARE(m_edit->text(), QString());
    QTest::keyClicks(m_edit, QStringLiteral("Giulia"));
    QCOMPARE(m_table->state(), Table::Insert);
    QCOMPARE(m_edit->text(), QStringLiteral("Giulia"));
    QTest::keyClicks(m_memo, QStringLiteral("prima nota"));
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("prima nota"));
    m_table->post();
    QCOMPARE(m_table->recordCount(), 1);
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("Giulia"));
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nota"))->asString(), QStringLiteral("prima nota"));
}

void TestBoundControls::memoTyping()
{
    build();
    m_table->open();
    m_memo->moveCursor(QTextCursor::End);
    QTest::keyClick(m_memo, Qt::Key_Return);
    QTest::keyClicks(m_memo, QStringLiteral("terza"));
    QCOMPARE(m_table->state(), Table::Edit);
    m_table->post();
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nota"))->asString(),
             QStringLiteral("nota di Anna\nseconda riga\nterza"));
}

void TestBoundControls::longMemoRoundTrips()
{
    QString memo;
    for (int i = 0; memo.size() < 100000; ++i)
        memo += QStringLiteral("Settimana %1: è tutto più facile, «così»\n").arg(i);
    memo.truncate(100000);

    build();
    m_table->open();
    m_memo->selectAll();
    m_memo->insertPlainText(memo); // a paste
    QCOMPARE(m_table->state(), Table::Edit);
    m_table->post();
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nota"))->asString(), memo);

    m_table->close();
    m_table->open();
    QCOMPARE(m_memo->toPlainText(), memo);
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nota"))->asString(), memo);
}

// A line longer than the memo lays out in one piece is shown as several lines
// of the box; those breaks are never part of the text, whatever is done next
// to them, and a break the user deletes joins the parts again.
void TestBoundControls::longLineEdits_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected"); // "X" and "\n" at the first break, or "same"

    QString word(5000, QLatin1Char('a'));
    word[1999] = QChar(0xd83d); // an emoji across the break's place is kept whole
    word[2000] = QChar(0xde00);
    QString words;
    while (words.size() < 5000)
        words += QStringLiteral("parola ");
    for (const auto &[name, line] : {std::pair{"one word", word}, std::pair{"words", words}}) {
        const QByteArray n(name);
        QTest::newRow(n + ", untouched") << line << "none" << "same";
        QTest::newRow(n + ", typed at the end of the first piece") << line << "end X" << "X";
        QTest::newRow(n + ", typed at the start of the second piece") << line << "start X" << "X";
        QTest::newRow(n + ", Enter at the break") << line << "end Enter" << "\n";
        QTest::newRow(n + ", Backspace over the break") << line << "start Backspace" << "same";
        QTest::newRow(n + ", Delete over the break") << line << "end Delete" << "same";
        QTest::newRow(n + ", break deleted, then Enter there") << line << "end Delete Enter" << "\n";
    }
}

void TestBoundControls::longLineEdits()
{
    QFETCH(QString, line);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    const QString note = QStringLiteral("prima riga\n") + line + QStringLiteral("\nultima riga");

    build();
    m_table->open();
    m_memo->selectAll();
    m_memo->insertPlainText(note);
    m_table->post();
    m_table->close();
    m_table->open();
    QCOMPARE(m_memo->text(), note);
    QVERIFY(m_memo->blockCount() > 4);
    for (QTextBlock b = m_memo->document()->begin(); b.isValid(); b = b.next())
        QVERIFY(b.length() - 1 <= DBMemo::kDisplayLine);

    // The first break follows the second block of the box.
    const QTextBlock piece = m_memo->document()->findBlockByNumber(1);
    const int breakAt = piece.position() + piece.length() - 1;
    const int noteAt = breakAt; // the same offset in the note: no break before it
    QVERIFY(!note.at(noteAt - 1).isHighSurrogate());

    // Copying across the break gives the note's characters.
    QTextCursor c = m_memo->textCursor();
    c.setPosition(breakAt - 3);
    c.setPosition(breakAt + 4, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(c);
    m_memo->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), note.mid(noteAt - 3, 6));

    const QStringList steps = action.split(QLatin1Char(' '));
    c.setPosition(steps.first() == QLatin1String("end") ? breakAt : breakAt + 1);
    m_memo->setTextCursor(c);
    m_memo->setFocus();
    for (const QString &step : steps.mid(1)) {
        if (step == QLatin1String("X"))
            QTest::keyClicks(m_memo, step);
        else
            QTest::keyClick(m_memo, step == QLatin1String("Enter")       ? Qt::Key_Return
                                    : step == QLatin1String("Delete")    ? Qt::Key_Delete
                                                                         : Qt::Key_Backspace);
    }
    QString want = note;
    if (expected != QLatin1String("same"))
        want.insert(noteAt, expected);
    QCOMPARE(m_memo->text(), want);
    if (m_table->state() == Table::Edit)
        m_table->post();
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nota"))->asString(), want);
}

// Posting a record whose memo was not touched keeps the memo byte for byte,
// line breaks included.
void TestBoundControls::untouchedMemoIsNotRewritten()
{
    build();
    m_table->open();
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("Giulia"));
    m_table->post();
    QCOMPARE(m_table->fieldByName(QStringLiteral("Nota"))->asString(), QStringLiteral("nota di Anna\r\nseconda riga"));
}


void TestBoundControls::hiddenWindowShowsCurrentRecordWhenShown_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("note");
    QTest::newRow("moved to the last record") << false << QStringLiteral("nota di Carla\nseconda riga");
    QTest::newRow("filtered to the second") << true << QStringLiteral("nota di Bice\nseconda riga");
}

void TestBoundControls::hiddenWindowShowsCurrentRecordWhenShown()
{
    QFETCH(bool, filtered);
    QFETCH(QString, note);
    build();
    m_table->open();
    m_window->hide();
    if (filtered) {
        m_table->setFilterHandler([](Table &t, bool &accept) {
            accept = t.fieldByName(QStringLiteral("Numero"))->asInteger() == 2;
        });
        m_table->setFiltered(true);
    } else {
        m_table->last();
    }
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_memo->toPlainText(), note);
    QCOMPARE(m_edit->text(), filtered ? QStringLiteral("Bice") : QStringLiteral("Carla"));

    // The memo shown late is as editable as ever: typing edits that record.
    m_memo->setFocus();
    QTest::keyClicks(m_memo, QStringLiteral("X"));
    QCOMPARE(m_table->state(), Table::Edit);
    m_table->post();
    QVERIFY(m_table->fieldByName(QStringLiteral("Nota"))->asString().contains(QLatin1Char('X')));

    // A record stored while the window was hidden replaces a text shown before.
    m_window->hide();
    m_table->edit();
    m_table->fieldByName(QStringLiteral("Nota"))->setAsString(QStringLiteral("riscritta"));
    m_table->post();
    m_window->show();
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("riscritta"));
}

void TestBoundControls::hiddenLabelsAreSizedWhenShown()
{
    QWidget window;
    auto *label = new Label(QStringLiteral("Settimana:"), &window);
    label->setFont(QFont(label->font().family(), 20));
    auto *fitted = new Label(QStringLiteral("|   1   |"), &window);
    fitted->fitTextToWidth(300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(fitted->size(), QSize(300, fitted->sizeHint().height()));

    // Changed while hidden, sized again when shown.
    window.hide();
    label->setText(QStringLiteral("Settimana dal concepimento:"));
    window.show();
    QCOMPARE(label->size(), label->sizeHint());
    QVERIFY(label->width() > QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("Settimana dal")));

    // A label shown with its window follows its text at once.
    label->setText(QStringLiteral("Giorni:"));
    QCOMPARE(label->size(), label->sizeHint());
}

QTEST_MAIN(TestBoundControls)
#include "tst_boundcontrols.moc"

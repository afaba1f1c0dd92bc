// The appointments diary of the main window, driven as a user would: the
// date picker, "Nuovo" with its question and description box, "Cancella"
// with its question, the grid and the notes panel, all with the real dialogs.
#include "Application.h"
#include "Clock.h"
#include "MainWindowHolder.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DatePicker.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "Field.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "StderrCapture.h"
#include "TestSupport.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QDate kToday(2011, 3, 1);

// What a dialog showed before it was answered.
struct Seen
{
    bool shown = false;
    QString title;
    QString text;
    QString detail;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString edit; // the input box's line when it came up
};

// Answers the next modal dialog as it shows, which must have that object
// name (confirmBox, inputBox, errorBox); what it showed stays readable
// afterwards. Answers armed before go to the dialogs shown before.
std::shared_ptr<Seen> answer(const QString &name, std::function<void(QWidget *)> act, int timeoutMs = 60000)
{
    auto seen = std::make_shared<Seen>();
    answerModal([=](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), name);
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->text = dialogText(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            seen->detail = box->informativeText();
            seen->icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                seen->buttons << b->text().remove(QLatin1Char('&'));
        }
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("inputEdit")))
            seen->edit = edit->text();
        act(dialog);
    }, timeoutMs);
    return seen;
}

// Answers every error box with OK while it lasts, and counts them.
class ErrorBoxes : public QObject
{
public:
    ErrorBoxes()
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->objectName() != QLatin1String("errorBox") || box == m_answered)
                return;
            m_answered = box;
            texts << box->text() + QStringLiteral(" (") + box->informativeText() + QLatin1Char(')');
            clickButton(box, QStringLiteral("OK"));
        });
        timer->start(10);
    }

    QStringList texts;

private:
    QPointer<QMessageBox> m_answered;
};

std::function<void(QWidget *)> press(const QString &button)
{
    return [button](QWidget *dialog) { clickButton(dialog, button); };
}

// Types into the description box, then presses the button.
std::function<void(QWidget *)> typeAndPress(const QString &text, const QString &button)
{
    return [text, button](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("inputEdit"));
        QTest::keyClicks(edit, text);
        clickButton(dialog, button);
    };
}

// The stored appointments (date, description, notes), read through a
// connection of their own.
QVector<QVariantList> storedAppointments()
{
    Session session(QStringLiteral("Check"));
    session.setActive(true);
    Table table(&session, NidoraTables::appointments());
    table.open();
    QVector<QVariantList> rows;
    for (int r = 0; r < table.recordCount(); ++r)
        rows << QVariantList{table.valueAt(r, 0), table.valueAt(r, 1), table.valueAt(r, 2)};
    return rows;
}

} // namespace

class TestDiary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionNamesThePickedDate();
    void nuovoStoresTheAppointment_data();
    void nuovoStoresTheAppointment();
    void noToTheQuestionAddsNothing();
    void diaryReadsByDateThenEntry();
    void cancellaDeletesTheSelectedAppointment_data();
    void cancellaDeletesTheSelectedAppointment();
    void cancellaOnAnEmptyDiary();
    void cancellaAbandonsAPendingRow();
    void notesFollowTheCurrentAppointment();
    void dateTypedInTheGridAsInThePickers_data();
    void dateTypedInTheGridAsInThePickers();
    void badDateTypedInTheGridStaysInEdit_data();
    void badDateTypedInTheGridStaysInEdit();
    void badDateInTheGridStopsTheClose();

private:
    void addAppointment(const QDate &date, const QString &description, const QString &notes = QString());
    void clickNuovo(const QDate &date, const QString &description);
    QStringList gridRows() const; // "date | description", top to bottom
    void clickRow(int row, int column = 1);
    // Clicks the date of the first row and opens its editor with F2.
    QLineEdit *editFirstDate();

    std::unique_ptr<TempWorkDir> m_dir;
    MainWindowHolder m_form;
    std::unique_ptr<StderrCapture> m_stderr;
};

void TestDiary::init()
{
    m_stderr = std::make_unique<StderrCapture>();
    Clock::setToday(kToday);
    m_dir = std::make_unique<TempWorkDir>();
    m_form.create();
    QVERIFY(showActive(m_form.get()));
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
}

void TestDiary::cleanup()
{
    if (m_form)
        m_form->close();
    m_form.reset();
    m_dir.reset();
    Clock::reset();
    // Every refusal was caught where it was raised, none by the last resort.
    QVERIFY(!saysErrorEscaped(m_stderr->text()));
    m_stderr.reset();
}

void TestDiary::addAppointment(const QDate &date, const QString &description, const QString &notes)
{
    Table *t = m_form->data().TPrenotazioni;
    t->append();
    m_form->data().TPrenotazioniData->setValue(date);
    m_form->data().TPrenotazioniAppuntamento->setAsString(description);
    m_form->data().TPrenotazioniNote->setAsString(notes);
    t->post();
}

// The whole "Nuovo" road: pick the date, Yes, type the description, OK.
void TestDiary::clickNuovo(const QDate &date, const QString &description)
{
    control<DatePicker>(m_form.get(), "DTPAppuntamento")->setPickedDate(date);
    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("Yes")));
    const auto input = answer(QStringLiteral("inputBox"), typeAndPress(description, QStringLiteral("OK")));
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBNew"), Qt::LeftButton);
    QVERIFY(question->shown);
    QVERIFY(input->shown);
}

QStringList TestDiary::gridRows() const
{
    QStringList rows;
    const QAbstractItemModel *model = control<DBGrid>(m_form.get(), "DBGrid1")->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + QStringLiteral(" | ") + model->index(r, 1).data().toString();
    return rows;
}

void TestDiary::clickRow(int row, int column)
{
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, column)).center());
}

QLineEdit *TestDiary::editFirstDate()
{
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    clickRow(0, 0);
    QTest::keyClick(grid, Qt::Key_F2);
    return qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(0, 0)));
}

void TestDiary::questionNamesThePickedDate()
{
    control<DatePicker>(m_form.get(), "DTPAppuntamento")->setPickedDate(QDate(2011, 3, 5));
    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("No")));
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBNew"), Qt::LeftButton);
    QVERIFY(question->shown);
    QCOMPARE(question->text, QStringLiteral("Vuoi aggiungere un nuovo appuntamento per il 05/03/2011"));
    QCOMPARE(question->icon, QMessageBox::Question);
    QCOMPARE(question->buttons, (QStringList{"Yes", "No"}));
}

void TestDiary::nuovoStoresTheAppointment_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("description") << "Visita ostetrica" << "OK" << QVariant("Visita ostetrica");
    QTest::newRow("60 characters kept as 50")
        << "Ecografia morfologica del secondo trimestre, portare referti" << "OK"
        << QVariant("Ecografia morfologica del secondo trimestre, porta");
    QTest::newRow("Cancel stores an empty description") << "scritto e annullato" << "Cancel" << QVariant();
}

void TestDiary::nuovoStoresTheAppointment()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QVariant, stored);

    control<DatePicker>(m_form.get(), "DTPAppuntamento")->setPickedDate(QDate(2011, 3, 5));
    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("Yes")));
    const auto input = answer(QStringLiteral("inputBox"), typeAndPress(typed, button));
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBNew"), Qt::LeftButton);
    QVERIFY(question->shown);
    QVERIFY(input->shown);
    QCOMPARE(input->title, QStringLiteral("Descrizione"));
    QVERIFY2(input->text.contains(QStringLiteral("Appuntamento:")), qPrintable(input->text));
    QCOMPARE(input->edit, QString());

    Table *t = m_form->data().TPrenotazioni;
    QCOMPARE(t->state(), Table::Browse);
    QCOMPARE(t->recordCount(), 1);
    const QVector<QVariantList> rows = storedAppointments();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(0), QVariant(QDate(2011, 3, 5)));
    QCOMPARE(rows.at(0).at(1), stored);
    // The grid shows it, its date in the display format, and it is the current row.
    QCOMPARE(gridRows(), QStringList{QStringLiteral("05/03/2011 | ") + stored.toString()});
    QCOMPARE(control<DBGrid>(m_form.get(), "DBGrid1")->currentIndex().row(), 0);
}

void TestDiary::noToTheQuestionAddsNothing()
{
    addAppointment(QDate(2011, 3, 10), QStringLiteral("prima"));
    addAppointment(QDate(2011, 3, 20), QStringLiteral("seconda"));
    clickRow(0);
    QCOMPARE(m_form->data().TPrenotazioni->recNo(), 0);

    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("No")));
    const auto input = answer(QStringLiteral("inputBox"), press(QStringLiteral("OK")), 300);
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBNew"), Qt::LeftButton);
    QVERIFY(question->shown);
    QVERIFY(!input->shown); // it would have run inside the click
    QCOMPARE(storedAppointments().size(), 2);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
    QCOMPARE(m_form->data().TPrenotazioni->recNo(), 0);
    // The focus is on Nuovo: the grid shows the row selected, with no current cell.
    const DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    QCOMPARE(grid->selectionModel()->selectedIndexes().value(0).row(), 0);
    QVERIFY(!grid->currentIndex().isValid());
}

void TestDiary::diaryReadsByDateThenEntry()
{
    clickNuovo(QDate(2011, 4, 2), QStringLiteral("terza per data"));
    clickNuovo(QDate(2011, 3, 5), QStringLiteral("prima per data"));
    clickNuovo(QDate(2011, 4, 2), QStringLiteral("stesso giorno, dopo"));
    clickNuovo(QDate(2011, 3, 20), QStringLiteral("seconda per data"));
    const QStringList expected{"05/03/2011 | prima per data", "20/03/2011 | seconda per data",
                               "02/04/2011 | terza per data", "02/04/2011 | stesso giorno, dopo"};
    QCOMPARE(gridRows(), expected);
    // The last one added is the current row, wherever it landed.
    QCOMPARE(control<DBGrid>(m_form.get(), "DBGrid1")->currentIndex().row(), 1);

    // The same order after the program starts again.
    m_form->close();
    m_form.create();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(gridRows(), expected);
}

void TestDiary::cancellaDeletesTheSelectedAppointment_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << "Yes" << QStringList{"05/03/2011 | prima", "20/03/2011 | terza"};
    QTest::newRow("no") << "No"
                        << QStringList{"05/03/2011 | prima", "10/03/2011 | seconda", "20/03/2011 | terza"};
}

void TestDiary::cancellaDeletesTheSelectedAppointment()
{
    QFETCH(QString, button);
    QFETCH(QStringList, left);
    addAppointment(QDate(2011, 3, 5), QStringLiteral("prima"));
    addAppointment(QDate(2011, 3, 10), QStringLiteral("seconda"));
    addAppointment(QDate(2011, 3, 20), QStringLiteral("terza"));
    clickRow(1);

    const auto question = answer(QStringLiteral("confirmBox"), press(button));
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBCancella"), Qt::LeftButton);
    QVERIFY(question->shown);
    QCOMPARE(question->text, QStringLiteral("Vuoi cancellare l'appuntamento selezionato?"));
    QCOMPARE(question->icon, QMessageBox::Warning);
    QCOMPARE(question->buttons, (QStringList{"Yes", "No"}));
    QCOMPARE(gridRows(), left);
    QCOMPARE(storedAppointments().size(), left.size());
    // After a deletion the next appointment is the current one.
    QCOMPARE(m_form->data().TPrenotazioniAppuntamento->asString(),
             button == QLatin1String("Yes") ? QStringLiteral("terza") : QStringLiteral("seconda"));
}

void TestDiary::cancellaOnAnEmptyDiary()
{
    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("Yes")));
    const auto error = answer(QStringLiteral("errorBox"), press(QStringLiteral("OK")));
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBCancella"), Qt::LeftButton);
    QVERIFY(question->shown);
    QVERIFY(error->shown);
    QCOMPARE(error->text, QStringLiteral("Cannot perform this operation on an empty dataset"));
    QCOMPARE(error->detail, QStringLiteral("EDatabaseError"));
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
    QCOMPARE(m_form->data().TPrenotazioni->recordCount(), 0);
    QCOMPARE(storedAppointments().size(), 0);
    QCOMPARE(control<DBGrid>(m_form.get(), "DBGrid1")->model()->rowCount(), 0);
}

void TestDiary::cancellaAbandonsAPendingRow()
{
    addAppointment(QDate(2011, 3, 5), QStringLiteral("prima"));
    addAppointment(QDate(2011, 3, 10), QStringLiteral("seconda"));
    // A new row begun in the grid, past the last one, with a description typed.
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    clickRow(1);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Insert);
    QTest::keyClick(grid, Qt::Key_V);
    auto *edit = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(2, 1)));
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("isita"));

    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("Yes")));
    QTest::mouseClick(control<QPushButton>(m_form.get(), "BBCancella"), Qt::LeftButton);
    QVERIFY(question->shown);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
    QCOMPARE(gridRows(), (QStringList{"05/03/2011 | prima", "10/03/2011 | seconda"}));
    QCOMPARE(storedAppointments().size(), 2);
}

void TestDiary::notesFollowTheCurrentAppointment()
{
    addAppointment(QDate(2011, 3, 5), QStringLiteral("prima"), QStringLiteral("portare le analisi"));
    addAppointment(QDate(2011, 3, 10), QStringLiteral("seconda"), QStringLiteral("a digiuno"));
    DBMemo *notes = control<DBMemo>(m_form.get(), "DBMemo3");
    clickRow(0);
    QCOMPARE(notes->toPlainText(), QStringLiteral("portare le analisi"));
    clickRow(1);
    QCOMPARE(notes->toPlainText(), QStringLiteral("a digiuno"));

    // Notes typed here are kept when the user moves to another appointment.
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes, QStringLiteral(", dalle 8"));
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Edit);
    clickRow(0);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
    QCOMPARE(notes->toPlainText(), QStringLiteral("portare le analisi"));
    QCOMPARE(storedAppointments().at(1).at(2), QVariant(QStringLiteral("a digiuno, dalle 8")));
}

void TestDiary::dateTypedInTheGridAsInThePickers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("dots") << "5.6.2027" << QDate(2027, 6, 5);
    QTest::newRow("hyphens, two-digit year") << "15-6-27" << QDate(2027, 6, 15);
    QTest::newRow("one-digit day and month") << "1/1/2027" << QDate(2027, 1, 1);
    QTest::newRow("day and month: the year stays") << "20/4" << QDate(2011, 4, 20);
}

// The date cell reads typing as the pickers do, from real keys; Enter stores it.
void TestDiary::dateTypedInTheGridAsInThePickers()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    addAppointment(QDate(2011, 3, 5), QStringLiteral("prima"));
    QLineEdit *edit = editFirstDate();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Edit);
    m_form->data().TPrenotazioni->post();
    QCOMPARE(storedAppointments().at(0).at(0), QVariant(stored));
}

void TestDiary::badDateTypedInTheGridStaysInEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no such day") << "31/02/2025";
    QTest::newRow("not a date") << "abc";
    QTest::newRow("29 February of a common year") << "29.2.2027";
}

void TestDiary::badDateTypedInTheGridStaysInEdit()
{
    QFETCH(QString, typed);
    addAppointment(QDate(2011, 3, 5), QStringLiteral("prima"));
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    QLineEdit *edit = editFirstDate();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("05/03/2011"));
    edit->selectAll();
    QTest::keyClicks(edit, typed);

    const auto error = answer(QStringLiteral("errorBox"), press(QStringLiteral("OK")));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(error->shown);
    QCOMPARE(error->text,
             QStringLiteral("Data inesistente: \"%1\". Scrivi giorno, mese e anno, per esempio 15/06/2027.").arg(typed));
    QCOMPARE(error->detail, QStringLiteral("EConvertError"));
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Edit);
    QCOMPARE(edit->text(), typed);

    // Escape drops the text, a second Escape the edit: the stored day is untouched.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
    QCOMPARE(storedAppointments().at(0).at(0), QVariant(QDate(2011, 3, 5)));
    QCOMPARE(gridRows(), QStringList{QStringLiteral("05/03/2011 | prima")});
}

void TestDiary::badDateInTheGridStopsTheClose()
{
    addAppointment(QDate(2011, 3, 5), QStringLiteral("prima"));
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    QLineEdit *edit = editFirstDate();
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("31/02/2025"));
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Edit);

    // Closing posts the table, which takes the cell first: the field refuses
    // it, one error box says so, and the window stays with nothing lost.
    StderrCapture stderrText;
    ErrorBoxes boxes;
    QVERIFY(!m_form->close());
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Data inesistente: \"31/02/2025\". Scrivi giorno, mese e anno, per "
                                                     "esempio 15/06/2027. (EConvertError)")});
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Edit);
    QCOMPARE(grid->indexWidget(grid->model()->index(0, 0)), edit);
    QCOMPARE(edit->text(), QStringLiteral("31/02/2025"));
    QCOMPARE(storedAppointments().at(0).at(0), QVariant(QDate(2011, 3, 5)));

    // A second close posts each table on its own and names what failed before
    // closing without it; No keeps the window and the cell as they are.
    const auto question = answer(QStringLiteral("confirmBox"), press(QStringLiteral("No")));
    QVERIFY(!m_form->close());
    QVERIFY(question->shown);
    QVERIFY2(question->text.contains(QStringLiteral("Data inesistente: \"31/02/2025\"")), qPrintable(question->text));
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Edit);
    QCOMPARE(edit->text(), QStringLiteral("31/02/2025"));
    // Every refusal was raised from the table's own call and caught by a guard.
    QVERIFY(!saysErrorEscaped(stderrText.text()));

    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(m_form->data().TPrenotazioni->state(), Table::Browse);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestDiary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diary.moc"

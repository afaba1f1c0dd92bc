// The main window with the keyboard alone: the shortcuts open what their
// buttons and menu open, wherever the focus stands; Alt with a letter
// presses a button or does nothing, never types; and a date of last period
// that is most likely a slip is questioned under the picker, in words.

#include "Application.h"
#include "Clock.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DatePicker.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "Label.h"
#include "MainWindowFixture.h"
#include "NidoraData.h"
#include "Table.h"
#include "TrackBar.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shortcutsWhereverTheFocus_data();
    void shortcutsWhereverTheFocus();
    void altLetterNeverTypes_data();
    void altLetterNeverTypes();
    void altLetterPressesItsButton();
    void lastPeriodQuestioned_data();
    void lastPeriodQuestioned();
    void typedSlipQuestionedUntilConfirmed();

private:
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }
    void focus(QWidget *widget);

    std::unique_ptr<MainWindowFixture> m_fixture;
    TFNidora *m_form = nullptr;
    std::unique_ptr<QDialog> m_info;
    int m_previews = 0;
};

void TestKeyboard::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    m_fixture->writeStandardTables(100);
    m_form = m_fixture->open();
    QVERIFY(m_form);
    m_info = std::make_unique<QDialog>();
    m_info->setObjectName(QStringLiteral("infoStandIn"));
    m_form->setInfoWindow(m_info.get());
    m_previews = 0;
    m_form->setReportPreview([this] { ++m_previews; });
}

void TestKeyboard::cleanup()
{
    DialogAnswers::clear();
    m_fixture.reset();
    m_info.reset();
    m_form = nullptr;
}

void TestKeyboard::focus(QWidget *widget)
{
    QVERIFY(widget);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
}

void TestKeyboard::shortcutsWhereverTheFocus_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("focus");
    for (const char *shortcut : {"F1", "Ctrl+P", "Ctrl+E", "Ctrl+Q"}) {
        // A line edit and a memo take Ctrl+E and Ctrl+P for their own
        // moves on some systems: the window's keys win there too.
        for (const char *where : {"TBSettimane", "DBEMamma", "DBMemo5", "DMestruazione"})
            QTest::addRow("%s in %s", shortcut, where) << QString::fromLatin1(shortcut) << QString::fromLatin1(where);
    }
}

void TestKeyboard::shortcutsWhereverTheFocus()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, focus);
    const QString before = control(QStringLiteral("DBEMamma"))->property("text").toString();
    this->focus(control(focus));
    const QString exported = m_fixture->file(QStringLiteral("esportato.ics"));
    bool infoShown = false;
    if (shortcut == QLatin1String("F1"))
        answerModal([&](QWidget *dialog) {
            infoShown = dialog == m_info.get();
            static_cast<QDialog *>(dialog)->accept();
        });
    if (shortcut == QLatin1String("Ctrl+E"))
        DialogAnswers::setNextFileName(exported);

    const QKeySequence keys(shortcut);
    QTest::keySequence(QApplication::focusWidget(), keys);

    if (shortcut == QLatin1String("F1"))
        QTRY_VERIFY(infoShown);
    else if (shortcut == QLatin1String("Ctrl+P"))
        QTRY_COMPARE(m_previews, 1);
    else if (shortcut == QLatin1String("Ctrl+E"))
        QTRY_VERIFY(QFile::exists(exported));
    else
        QTRY_VERIFY(!m_form->isVisible());
    if (shortcut != QLatin1String("Ctrl+Q")) {
        QVERIFY(m_form->isVisible());
        QCOMPARE(control(QStringLiteral("DBEMamma"))->property("text").toString(), before);
    }
}

void TestKeyboard::altLetterNeverTypes_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("name") << "DBEMamma";
    QTest::newRow("progress notes") << "DBMemo5";
    QTest::newRow("period notes") << "DBMemo4";
    QTest::newRow("appointment date") << "DTPAppuntamento";
}

// Letters that no caption underlines: nothing is typed, nothing edited.
void TestKeyboard::altLetterNeverTypes()
{
    QFETCH(QString, where);
    QWidget *field = control(where);
    focus(field);
    auto textOf = [field] {
        if (auto *memo = qobject_cast<DBMemo *>(field))
            return memo->toPlainText();
        return field->property("text").toString();
    };
    const QString before = textOf();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // all selected: a typed letter would replace it
    for (char letter : {'k', 'z', 'x', 'w', 'j'})
        QTest::keyClick(field, letter, Qt::AltModifier);
    QCOMPARE(textOf(), before);
    for (Table *table : m_form->data().tables())
        QCOMPARE(table->state(), Table::Browse);
    // The same letters without Alt do type.
    if (where == QLatin1String("DBEMamma")) {
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, 'k');
        QCOMPARE(textOf(), before + QLatin1Char('k'));
    }
}

void TestKeyboard::altLetterPressesItsButton()
{
    QWidget *name = control(QStringLiteral("DBEMamma"));
    focus(name);
    const QString before = name->property("text").toString();
    // Alt+C shows the contact card, a second Alt+C hides it.
    QWidget *card = control(QStringLiteral("DBMEBiglietto"));
    QTest::keyClick(name, 'c', Qt::AltModifier);
    QTRY_VERIFY(card->isVisible());
    focus(name);
    QTest::keyClick(name, 'c', Qt::AltModifier);
    QTRY_VERIFY(!card->isVisible());
    // Alt+S prints, Alt+I opens the credits.
    focus(name);
    QTest::keyClick(name, 's', Qt::AltModifier);
    QTRY_COMPARE(m_previews, 1);
    bool infoShown = false;
    answerModal([&](QWidget *dialog) {
        infoShown = dialog == m_info.get();
        static_cast<QDialog *>(dialog)->accept();
    });
    focus(name);
    QTest::keyClick(name, 'i', Qt::AltModifier);
    QTRY_VERIFY(infoShown);
    QCOMPARE(name->property("text").toString(), before);
    // The underline adds nothing to the captions as they are read.
    for (const auto &[button, caption] : {std::pair{"BBInfo", "Info e Riconoscimenti"}, {"BBContatti", "Contatti"},
                                          {"BBStampa", "Stampa"}, {"BBNew", "Nuovo"}, {"BBCancella", "Cancella"}}) {
        auto *b = m_form->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY(b);
        QCOMPARE(b->text().remove(QLatin1Char('&')), QLatin1String(caption));
    }
}

void TestKeyboard::lastPeriodQuestioned_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QString>("words"); // empty: nothing said
    QTest::addColumn<QString>("weeks"); // the figures as the computation gives them
    QTest::newRow("today") << 0 << QString() << "0";
    QTest::newRow("tomorrow") << -1 << "Data dopo oggi: controlla" << "0";
    QTest::newRow("a year ahead, a slip of the year") << -365 << "Data dopo oggi: controlla" << "52";
    QTest::newRow("40 weeks back") << 280 << QString() << "40";
    QTest::newRow("exactly 44 weeks back") << 308 << QString() << "44";
    QTest::newRow("44 weeks and a day back") << 309 << "Oltre 44 settimane: controlla" << "44";
    QTest::newRow("a century back") << 36524 << "Oltre 44 settimane: controlla" << "5217";
}

// Stored dates too are questioned at start; the figures are the
// computation's own, whatever is said.
void TestKeyboard::lastPeriodQuestioned()
{
    QFETCH(int, daysAgo);
    QFETCH(QString, words);
    QFETCH(QString, weeks);
    m_fixture.reset(); // before the next one sets the clock
    m_fixture = std::make_unique<MainWindowFixture>();
    m_fixture->writeStandardTables(daysAgo);
    m_form = m_fixture->open();
    auto *warning = m_form->findChild<Label *>(QStringLiteral("LDumAvviso"));
    QVERIFY(warning);
    QCOMPARE(m_form->findChild<Label *>(QStringLiteral("Lsettimane"))->text(), weeks);
    QCOMPARE(warning->isVisible(), !words.isEmpty());
    if (words.isEmpty())
        return;
    QCOMPARE(warning->text(), words);
    QVERIFY(warning->toolTip().contains(QStringLiteral("controlla l'anno")));
    QVERIFY(control(QStringLiteral("DMestruazione"))->accessibleDescription().contains(QStringLiteral("controlla")));
    // It fits under the picker, clear of the logo and of the due date's row.
    const QRect at = warning->geometry();
    QVERIFY(at.top() >= control(QStringLiteral("DMestruazione"))->geometry().bottom());
    QVERIFY2(at.right() < control(QStringLiteral("Image3"))->x(), qPrintable(QString::number(at.right())));
    QVERIFY(at.bottom() < control(QStringLiteral("Label7"))->y());
}

// A year typed wrong is questioned at once; the date is computed and
// stored as any other, and the words go when she confirms it with Enter or
// types a likely date.
void TestKeyboard::typedSlipQuestionedUntilConfirmed()
{
    auto *picker = m_form->findChild<DatePicker *>(QStringLiteral("DMestruazione"));
    auto *warning = m_form->findChild<Label *>(QStringLiteral("LDumAvviso"));
    QVERIFY(!warning->isVisible());
    focus(picker);
    const QDate slip = MainWindowFixture::kToday.addYears(1);
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, slip.toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(picker->date(), slip);
    QVERIFY(warning->isVisible());
    QCOMPARE(m_form->data().TNidoraDUM->asDate(), slip);

    QTest::keyClick(picker, Qt::Key_Return);
    QVERIFY(!warning->isVisible());
    QCOMPARE(picker->date(), slip);

    // Another slip is questioned again; a likely date ends it.
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, MainWindowFixture::kToday.addYears(-2).toString(QStringLiteral("dd/MM/yyyy")));
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), QStringLiteral("Oltre 44 settimane: controlla"));
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, MainWindowFixture::kToday.addDays(-70).toString(QStringLiteral("dd/MM/yyyy")));
    QVERIFY(!warning->isVisible());
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard.moc"

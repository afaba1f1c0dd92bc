// "Diario della gravidanza…": the journal of a pregnancy written to PDF and
// read back with poppler. Every note is there whole and in order, long notes
// go on over the next page between whole lines (never one line of a
// paragraph alone), every page is numbered, and the command is reached from
// the main window.
#include "ReportFixture.h"

#include "DateFormat.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "F_Qresami.h"
#include "Field.h"
#include "NidoraData.h"
#include "PregnancyDating.h"
#include "PregnancyJournal.h"
#include "PreviewWindow.h"
#include "Report.h"
#include "ReportDocument.h"
#include "Table.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

namespace {

// Page of the journal: A4, margins 20 (sides), 18 (top), 12 (bottom), and a
// footer 10 mm high over the bottom margin.
constexpr double kTop = 18.0;
constexpr double kBodyBottom = 297.0 - 12.0 - 10.0;
constexpr double kPageBottom = 297.0 - 12.0;
constexpr double kLeft = 20.0;
constexpr double kRight = 190.0;
constexpr double kTolerance = 0.3;

// A note of words that say where they belong: "s12p3w07" is word 7 of
// paragraph 3 of the note of week 12. Paragraphs of three lengths, so that
// pages end inside them.
QString note(const QString &tag, int characters, int wordsPerParagraph)
{
    QString text;
    for (int p = 1; text.size() < characters; ++p) {
        QStringList words;
        for (int w = 1; w <= wordsPerParagraph + (p % 3) * 11; ++w)
            words << QStringLiteral("%1p%2w%3").arg(tag).arg(p).arg(w, 2, 10, QLatin1Char('0'));
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + words.join(QLatin1Char(' '));
    }
    return text;
}

QStringList tokens(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words of the PDF in reading order: page, then line, then left to right.
QVector<PdfWord> readingOrder(QVector<PdfWord> words)
{
    std::stable_sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (qAbs(a.box.top() - b.box.top()) > 1.0)
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    return words;
}

// Where each of the tokens stands in the words, in order; fails if one is
// missing or out of place.
QVector<int> positionsInOrder(const QVector<PdfWord> &words, const QStringList &wanted, QString *failure)
{
    QVector<int> at;
    int from = 0;
    for (const QString &token : wanted) {
        int i = from;
        while (i < words.size() && words.at(i).text != token)
            ++i;
        if (i == words.size()) {
            *failure = QStringLiteral("\"%1\" not found after word %2").arg(token, QString::number(from));
            return at;
        }
        at << i;
        from = i + 1;
    }
    return at;
}

QString textOfPage(const QVector<PdfWord> &words, int page)
{
    QStringList out;
    for (const PdfWord &w : words) {
        if (w.page == page)
            out << w.text;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wholeJournalInOrder();
    void noLineOfAParagraphAloneAtAPageEdge();
    void coverNamesTheDatingInForce();
    void emptyJournalSaysThereAreNoNotesYet();
    void reachedFromTheMenuAndSavedAsPdf();

private:
    NidoraData &data() const { return FNidora->data(); }
    void setName(const QString &name, const QDate &lastPeriod);
    void setWeekNote(int week, const QString &text);
    void setPeriodNote(int weekStart, const QString &text);
    void addVisit(const QDate &day, const QString &what, const QString &notes);
    void fillFixture();
    QString renderPdf(const QString &name = QStringLiteral("diario.pdf"));

    std::unique_ptr<ReportFixture> m_fixture;
    QString m_longNote;
    QMap<int, QString> m_weekNotes;
};

void TestJournal::init()
{
    m_fixture = std::make_unique<ReportFixture>(); // today is 01/03/2024
}

void TestJournal::cleanup()
{
    m_fixture.reset();
    m_weekNotes.clear();
}

void TestJournal::setName(const QString &name, const QDate &lastPeriod)
{
    data().TNidora->edit();
    data().TNidoraNominativo->setAsString(name);
    data().TNidoraDUM->setValue(lastPeriod);
    data().TNidora->post();
}

void TestJournal::setWeekNote(int week, const QString &text)
{
    Table *t = data().Tprogressi;
    t->setFiltered(false);
    const int settimana = data().TprogressiSettimana->index();
    for (int row = 0; row < t->recordCount(); ++row) {
        if (t->valueAt(row, settimana).toInt() == week) {
            t->moveTo(row);
            t->edit();
            data().TprogressiNote->setAsString(text);
            t->post();
            break;
        }
    }
    t->setFiltered(true);
    m_weekNotes.insert(week, text);
}

void TestJournal::setPeriodNote(int weekStart, const QString &text)
{
    Table *t = data().Tesami;
    t->setFiltered(false);
    const int start = data().TesamiWeekstart->index();
    for (int row = 0; row < t->recordCount(); ++row) {
        if (t->valueAt(row, start).toInt() == weekStart) {
            t->moveTo(row);
            t->edit();
            data().TesamiNote->setAsString(text);
            t->post();
            break;
        }
    }
    t->setFiltered(true);
}

void TestJournal::addVisit(const QDate &day, const QString &what, const QString &notes)
{
    data().TPrenotazioni->append();
    data().TPrenotazioniData->setValue(day);
    data().TPrenotazioniAppuntamento->setAsString(what);
    data().TPrenotazioniNote->setAsString(notes);
    data().TPrenotazioni->post();
}

// Notes in three weeks, one of 5,000 characters; a note on one exam period;
// 30 visits typed out of order.
void TestJournal::fillFixture()
{
    setName(QStringLiteral("Giulia Bianchi"), QDate(2023, 12, 1));
    m_longNote = note(QStringLiteral("s12"), 5000, 45);
    QCOMPARE(m_longNote.size() >= 5000, true);
    setWeekNote(20, note(QStringLiteral("s20"), 700, 30));
    setWeekNote(8, QStringLiteral("Prima ecografia: s8p1w01 s8p1w02 tutto bene"));
    setWeekNote(12, m_longNote);
    setPeriodNote(14, note(QStringLiteral("e14"), 400, 25));
    QVector<int> order(30);
    std::iota(order.begin(), order.end(), 1);
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("visits typed in an order shuffled with seed %u", seed);
    std::shuffle(order.begin(), order.end(), QRandomGenerator(seed));
    for (int n : order) {
        const QString tag = QStringLiteral("v%1").arg(n, 2, 10, QLatin1Char('0'));
        addVisit(QDate(2024, 1, 1).addDays(5 * n), QStringLiteral("Visita %1").arg(tag),
                 n % 3 == 0 ? note(tag + QStringLiteral("n"), 150, 20) : QString());
    }
}

QString TestJournal::renderPdf(const QString &name)
{
    const QString path = m_fixture->file(name);
    const QString failure = FQresami->journal()->render().writePdf(path);
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    return path;
}

void TestJournal::wholeJournalInOrder()
{
    fillFixture();
    const QString pdf = renderPdf();
    const int pages = pdfPageCount(pdf);
    QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
    const QVector<PdfWord> words = readingOrder(pdfWords(pdf));

    // Every note, word for word and in order: the weeks by number, the
    // period's note, then the visits by day, each after its heading.
    QStringList wanted{QStringLiteral("Le"), QStringLiteral("mie"), QStringLiteral("settimane")};
    for (auto it = m_weekNotes.cbegin(); it != m_weekNotes.cend(); ++it) {
        const QDate from = QDate(2023, 12, 1).addDays(7 * it.key());
        wanted << QStringLiteral("Settimana") << QString::number(it.key()) << QStringLiteral("dal")
               << DateFormat::formatDate(from) << QStringLiteral("al") << DateFormat::formatDate(from.addDays(6))
               << tokens(it.value());
    }
    wanted << tokens(QStringLiteral("I periodi degli esami")) << tokens(note(QStringLiteral("e14"), 400, 25));
    wanted << tokens(QStringLiteral("Le visite"));
    for (int n = 1; n <= 30; ++n) {
        const QString tag = QStringLiteral("v%1").arg(n, 2, 10, QLatin1Char('0'));
        wanted << DateFormat::formatDate(QDate(2024, 1, 1).addDays(5 * n)) << QStringLiteral("Visita") << tag;
        if (n % 3 == 0)
            wanted << tokens(note(tag + QStringLiteral("n"), 150, 20));
    }
    QString failure;
    const QVector<int> at = positionsInOrder(words, wanted, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Each word of a note once: a page break repeats no line and drops none.
    QStringList all;
    for (const PdfWord &w : words)
        all << w.text;
    for (const QString &token : tokens(m_longNote))
        QCOMPARE(all.count(token), 1);

    // Nothing reaches past the margins; the text stops above the footer.
    for (const PdfWord &w : words) {
        const QString where = QStringLiteral("\"%1\" on page %2 at %3,%4-%5,%6")
                                  .arg(w.text, QString::number(w.page + 1), QString::number(w.box.left()),
                                       QString::number(w.box.top()), QString::number(w.box.right()),
                                       QString::number(w.box.bottom()));
        QVERIFY2(w.box.top() >= kTop - kTolerance && w.box.left() >= kLeft - kTolerance
                     && w.box.right() <= kRight + kTolerance && w.box.bottom() <= kPageBottom + kTolerance,
                 qPrintable(where));
        if (!w.text.startsWith(QLatin1String("Pagina")) && w.box.top() < kBodyBottom)
            QVERIFY2(w.box.bottom() <= kBodyBottom + kTolerance, qPrintable(where));
    }
    // The 5,000 characters go on over a page.
    const int first = words.at(at.at(wanted.indexOf(QStringLiteral("s12p1w01")))).page;
    const QStringList longTokens = tokens(m_longNote);
    const int last = words.at(at.at(wanted.indexOf(longTokens.last()))).page;
    QVERIFY2(last > first, "the long note fits one page: no break was tried");

    // "Pagina n di m" at the foot of every page, the cover first.
    for (int page = 0; page < pages; ++page) {
        QString foot;
        for (const PdfWord &w : words) {
            if (w.page == page && w.box.top() > kBodyBottom)
                foot += (foot.isEmpty() ? QString() : QStringLiteral(" ")) + w.text;
        }
        QCOMPARE(foot, QStringLiteral("Pagina %1 di %2").arg(QString::number(page + 1), QString::number(pages)));
    }
    const QString cover = textOfPage(words, 0);
    QVERIFY2(cover.contains(QStringLiteral("Diario della gravidanza")), qPrintable(cover));
    QVERIFY2(cover.contains(QStringLiteral("Giulia Bianchi")), qPrintable(cover));
    QVERIFY2(cover.contains(QStringLiteral("Ultima mestruazione: %1").arg(DateFormat::formatDate(QDate(2023, 12, 1)))),
             qPrintable(cover));
    QVERIFY2(cover.contains(QStringLiteral("Data presunta parto: %1")
                                .arg(DateFormat::formatDate(QDate(2023, 12, 1).addDays(280)))),
             qPrintable(cover));
    QVERIFY2(cover.contains(QStringLiteral("Stampato il %1").arg(DateFormat::formatDate(QDate(2024, 3, 1)))),
             qPrintable(cover));
    QVERIFY2(!cover.contains(QStringLiteral("Settimana")), "the cover is a page of its own");
}

// Where a paragraph goes on over a page, at least two of its lines stand on
// each side; a heading never ends a page without the lines it opens.
void TestJournal::noLineOfAParagraphAloneAtAPageEdge()
{
    fillFixture();
    const ReportDocument document = FQresami->journal()->render();
    // The lines of the document as the pages hold them.
    struct Placed
    {
        int page;
        QString text;
    };
    QVector<Placed> lines;
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const QString &line : document.page(p).texts())
            lines.append({p, line});
    }
    // Each paragraph of the notes: on how many lines of each page.
    const QStringList paragraphs = QStringList{m_longNote, m_weekNotes.value(20)}.join(QLatin1Char('\n')).split(
        QLatin1Char('\n'));
    int split = 0;
    for (const QString &paragraph : paragraphs) {
        const QString tag = tokens(paragraph).first().section(QLatin1Char('w'), 0, 0) + QLatin1Char('w');
        QMap<int, int> perPage;
        for (const Placed &line : lines) {
            if (line.text.startsWith(tag))
                ++perPage[line.page];
        }
        QVERIFY2(!perPage.isEmpty(), qPrintable(tag));
        if (perPage.size() == 1)
            continue;
        ++split;
        for (auto it = perPage.cbegin(); it != perPage.cend(); ++it)
            QVERIFY2(it.value() >= 2, qPrintable(QStringLiteral("%1: %2 line on page %3")
                                                     .arg(tag, QString::number(it.value()),
                                                          QString::number(it.key() + 1))));
    }
    qInfo("%d paragraphs go on over a page", split);

    // The last line of each page but the last is no heading.
    for (int p = 0; p + 1 < document.pageCount(); ++p) {
        QStringList texts = document.page(p).texts();
        texts.removeIf([](const QString &t) { return t.startsWith(QLatin1String("Pagina ")); });
        QVERIFY(!texts.isEmpty());
        for (const QString &heading : {QStringLiteral("Le mie settimane"), QStringLiteral("I periodi degli esami"),
                                      QStringLiteral("Le visite")})
            QVERIFY2(texts.last() != heading, qPrintable(heading));
        QVERIFY2(!texts.last().startsWith(QLatin1String("Settimana ")), qPrintable(texts.last()));
    }
}

void TestJournal::coverNamesTheDatingInForce()
{
    // Transfer of a day-5 embryo on 20/01/2024: the equivalent period is
    // 01/01/2024, due 07/10/2024; the typed one, 20/12/2023, no longer counts.
    setName(QStringLiteral("Anna"), QDate(2023, 12, 20));
    data().TNidora->edit();
    data().TNidora->fieldByName(PregnancyDating::Fields::method)->setValue(3);
    data().TNidora->fieldByName(PregnancyDating::Fields::eventDate)->setValue(QDate(2024, 1, 20));
    data().TNidora->fieldByName(PregnancyDating::Fields::embryoDays)->setValue(5);
    data().TNidora->post();
    setWeekNote(9, QStringLiteral("nove"));

    const QVector<PdfWord> words = readingOrder(pdfWords(renderPdf()));
    const QString cover = textOfPage(words, 0);
    QVERIFY2(cover.contains(QStringLiteral("Data presunta parto (da transfer): %1")
                                .arg(DateFormat::formatDate(QDate(2024, 10, 7)))),
             qPrintable(cover));
    QVERIFY2(cover.contains(QStringLiteral("È in vigore la datazione dal transfer")), qPrintable(cover));
    // The weeks count from the dating in force.
    const QString second = textOfPage(words, 1);
    QVERIFY2(second.contains(QStringLiteral("Settimana 9 dal %1 al %2")
                                 .arg(DateFormat::formatDate(QDate(2024, 3, 4)),
                                      DateFormat::formatDate(QDate(2024, 3, 10)))),
             qPrintable(second));
}

void TestJournal::emptyJournalSaysThereAreNoNotesYet()
{
    const QString pdf = renderPdf();
    QCOMPARE(pdfPageCount(pdf), 2);
    const QVector<PdfWord> words = readingOrder(pdfWords(pdf));
    const QString text = textOfPage(words, 1);
    QVERIFY2(text.startsWith(QStringLiteral("Non hai ancora scritto nessuna nota.")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Pagina 2 di 2")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Le visite")));

    // Visits alone: still no notes, and the visits follow.
    addVisit(QDate(2024, 3, 5), QStringLiteral("Ecografia"), QString());
    const QString withVisit = textOfPage(readingOrder(pdfWords(renderPdf(QStringLiteral("visite.pdf")))), 1);
    QVERIFY2(withVisit.contains(QStringLiteral("Non hai ancora scritto nessuna nota.")), qPrintable(withVisit));
    QVERIFY2(withVisit.indexOf(QStringLiteral("nota.")) < withVisit.indexOf(QStringLiteral("Le visite")),
             qPrintable(withVisit));
}

// From the examination list's pop-up menu, and with Ctrl+G: the journal in
// its preview, with what she was still typing; saved as PDF from there.
void TestJournal::reachedFromTheMenuAndSavedAsPdf()
{
    FNidora->setJournalPreview([] { FQresami->previewJournal(); });
    auto *menu = FNidora->findChild<QMenu *>(QStringLiteral("PMSetup"));
    QVERIFY(menu);
    auto *item = FNidora->findChild<QAction *>(QStringLiteral("DiarioGravidanza1"));
    QVERIFY(item);
    QVERIFY(menu->actions().contains(item));
    QCOMPARE(item->text(), QStringLiteral("Diario della gravidanza…"));

    // A note still being typed in the week's panel.
    setName(QStringLiteral("Marta"), QDate(2023, 12, 1));
    QVERIFY(showActive(FNidora));
    auto *memo = FNidora->findChild<QWidget *>(QStringLiteral("DBMemo5"));
    QVERIFY(memo);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("scrittaora"));

    QTest::keyClick(FNidora, Qt::Key_G, Qt::ControlModifier);
    PreviewWindow *preview = nullptr;
    QTRY_VERIFY((preview = qobject_cast<PreviewWindow *>([] {
                     for (QWidget *w : QApplication::topLevelWidgets()) {
                         if (w->objectName() == QLatin1String("QRDiarioPreview") && w->isVisible())
                             return w;
                     }
                     return static_cast<QWidget *>(nullptr);
                 }())));
    QPointer<PreviewWindow> window = preview;
    QTRY_VERIFY(!window->isGenerating());
    QCOMPARE(window->document().pageCount(), 2);
    QVERIFY(window->document().page(1).texts().join(QLatin1Char(' ')).contains(QStringLiteral("scrittaora")));

    const QString path = m_fixture->file(QStringLiteral("Diario della gravidanza.pdf"));
    DialogAnswers::setNextFileName(path);
    window->findChild<QAction *>(QStringLiteral("saveReport"))->trigger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    window->close();
    QTRY_VERIFY(!window);
}

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"

// The bound controls' typed values handed in before a post or a move: asked in
// the order they came, the first refusal stops the rest and comes back as a
// value, a control that went or moved to another table is no longer asked,
// and the table raises the refusal from its own operation with the record
// still in edit and nothing written.
#include "DatabaseError.h"
#include "PendingEdits.h"
#include "Session.h"
#include "Table.h"
#include "TableFixture.h"
#include "TestSupport.h"

#include <QTest>
#include <memory>

namespace {

std::exception_ptr refusal(const QString &text)
{
    return std::make_exception_ptr(EConvertError(text));
}

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class tst_PendingEdits : public QObject
{
    Q_OBJECT

private slots:
    void askedInOrderUntilTheFirstRefusal_data();
    void askedInOrderUntilTheFirstRefusal();
    void goneOrRemovedControlsAreNotAsked();
    void controlsComingOrGoingMeanwhile();
    void postRaisesTheRefusal();
    void browseModeCheckRaisesTheRefusal();
    void handedInValueIsPosted();
};

void tst_PendingEdits::askedInOrderUntilTheFirstRefusal_data()
{
    QTest::addColumn<QList<bool>>("refuses");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("refusedBy");
    QTest::newRow("none refuses") << QList<bool>{false, false, false} << "abc" << "";
    QTest::newRow("first refuses") << QList<bool>{true, true, false} << "a" << "a";
    QTest::newRow("middle refuses") << QList<bool>{false, true, true} << "ab" << "b";
    QTest::newRow("last refuses") << QList<bool>{false, false, true} << "abc" << "c";
    QTest::newRow("no controls") << QList<bool>{} << "" << "";
}

void tst_PendingEdits::askedInOrderUntilTheFirstRefusal()
{
    QFETCH(QList<bool>, refuses);
    PendingEdits edits;
    QObject context;
    QString asked;
    for (int i = 0; i < refuses.size(); ++i) {
        const QString name(QChar(u'a' + i));
        const bool refuse = refuses.at(i);
        edits.add(&context, [&asked, name, refuse] {
            asked += name;
            return refuse ? refusal(name) : std::exception_ptr();
        });
    }
    const std::exception_ptr error = edits.handIn();
    QTEST(asked, "asked");
    QFETCH(QString, refusedBy);
    QCOMPARE(bool(error), !refusedBy.isEmpty());
    if (error)
        QCOMPARE(messageOf(error), refusedBy);
}

void tst_PendingEdits::goneOrRemovedControlsAreNotAsked()
{
    PendingEdits edits;
    QString asked;
    auto gone = std::make_unique<QObject>();
    QObject removed, kept;
    edits.add(gone.get(), [&] { asked += u'g'; return refusal(QStringLiteral("gone")); });
    edits.add(&removed, [&] { asked += u'r'; return refusal(QStringLiteral("removed")); });
    edits.add(&kept, [&] { asked += u'k'; return std::exception_ptr(); });
    gone.reset();
    edits.remove(&removed);
    QVERIFY(!edits.handIn());
    QCOMPARE(asked, QStringLiteral("k"));

    // Added again, a control takes its place at the end.
    edits.add(&removed, [&] { asked += u'r'; return std::exception_ptr(); });
    asked.clear();
    QVERIFY(!edits.handIn());
    QCOMPARE(asked, QStringLiteral("kr"));
}

void tst_PendingEdits::controlsComingOrGoingMeanwhile()
{
    // As with a signal: a control added while the others are asked waits for
    // the next time; one removed meanwhile is not asked.
    PendingEdits edits;
    QObject first, second, third;
    QString asked;
    edits.add(&first, [&] {
        asked += u'1';
        edits.remove(&second);
        edits.add(&third, [&] { asked += u'3'; return std::exception_ptr(); });
        return std::exception_ptr();
    });
    edits.add(&second, [&] { asked += u'2'; return std::exception_ptr(); });
    QVERIFY(!edits.handIn());
    QCOMPARE(asked, QStringLiteral("1"));
}

// A table of three records in a folder of its own.
struct TableWithControl
{
    TableWithControl() : session(QStringLiteral("Nidora")) { session.setActive(true); }

    TempWorkDir dir;
    Session session;
    std::unique_ptr<Table> table;
};

void tst_PendingEdits::postRaisesTheRefusal()
{
    TableWithControl t;
    t.table = std::make_unique<Table>(&t.session, sampleTable(3));
    t.table->open();
    t.table->moveTo(1);
    t.table->edit();
    t.table->field(1)->setAsString(QStringLiteral("cambiata"));
    int asked = 0;
    QObject control;
    t.table->pendingEdits().add(&control, [&] {
        ++asked;
        return refusal(QStringLiteral("'x' is not a valid date"));
    });
    QVERIFY_THROWS_EXCEPTION(EConvertError, t.table->post());
    QCOMPARE(asked, 1);
    QCOMPARE(t.table->state(), Table::Edit);
    QCOMPARE(t.table->recNo(), 1);
    QCOMPARE(t.table->field(1)->asString(), QStringLiteral("cambiata"));

    // Nothing was written: the file still holds the stored text.
    Table reader(&t.session, sampleTable(3));
    reader.open();
    QCOMPARE(reader.valueAt(1, 1), QVariant(QStringLiteral("riga 2")));
}

void tst_PendingEdits::browseModeCheckRaisesTheRefusal()
{
    TableWithControl t;
    t.table = std::make_unique<Table>(&t.session, sampleTable(3));
    t.table->open();
    t.table->edit();
    QObject control;
    bool refuse = true;
    t.table->pendingEdits().add(&control, [&] {
        return refuse ? refusal(QStringLiteral("'12x' is not a valid integer value")) : std::exception_ptr();
    });
    // Every move checks browse mode first: a refusal keeps the record and its edit.
    QVERIFY_THROWS_EXCEPTION(EConvertError, t.table->next());
    QVERIFY_THROWS_EXCEPTION(EConvertError, t.table->checkBrowseMode());
    QCOMPARE(t.table->state(), Table::Edit);
    QCOMPARE(t.table->recNo(), 0);
    refuse = false;
    t.table->next();
    QCOMPARE(t.table->state(), Table::Browse);
    QCOMPARE(t.table->recNo(), 1);
}

void tst_PendingEdits::handedInValueIsPosted()
{
    TableWithControl t;
    t.table = std::make_unique<Table>(&t.session, sampleTable(3));
    t.table->open();
    t.table->edit();
    QObject control;
    t.table->pendingEdits().add(&control, [&] {
        t.table->field(1)->setAsString(QStringLiteral("dal controllo"));
        return std::exception_ptr();
    });
    t.table->post();
    QCOMPARE(t.table->state(), Table::Browse);
    Table reader(&t.session, sampleTable(3));
    reader.open();
    QCOMPARE(reader.valueAt(0, 1), QVariant(QStringLiteral("dal controllo")));
}

QTEST_GUILESS_MAIN(tst_PendingEdits)

#include "tst_pendingedits.moc"

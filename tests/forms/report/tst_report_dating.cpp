// The report's heading says where the due date comes from when a scan or a
// transfer dates the pregnancy, and says nothing new otherwise.
#include "ReportFixture.h"

#include "DateFormat.h"
#include "F_Main.h"
#include "Field.h"
#include "NidoraData.h"
#include "PregnancyDating.h"
#include "Table.h"

#include <QtTest>

class TestReportDating : public QObject
{
    Q_OBJECT

private slots:
    void headingNamesTheDating_data();
    void headingNamesTheDating();
};

void TestReportDating::headingNamesTheDating_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("heading");
    // Today is 01/03/2024; the period 01/01/2024 (due 07/10/2024).
    QTest::newRow("last period") << 0 << QString();
    QTest::newRow("day-5 transfer") << 3 << QStringLiteral("Data presunta parto (da transfer): 07/10/2024");
}

void TestReportDating::headingNamesTheDating()
{
    QFETCH(int, method);
    QFETCH(QString, heading);

    ReportFixture f;
    f.setSettings(QStringLiteral("Titolo"), QStringLiteral("Intestazione"), QStringLiteral("Anna"));
    NidoraData &data = FNidora->data();
    data.TNidora->edit();
    data.TNidoraDUM->setValue(QDate(2023, 12, 20));
    if (method) {
        // Transfer of a day-5 embryo on 20/01/2024: 19 days after an
        // equivalent period of 01/01/2024, due 280 days later, 07/10/2024;
        // 12 days from the typed period of 20/12/2023: the transfer counts.
        data.TNidora->fieldByName(PregnancyDating::Fields::method)->setValue(method);
        data.TNidora->fieldByName(PregnancyDating::Fields::eventDate)->setValue(QDate(2024, 1, 20));
        data.TNidora->fieldByName(PregnancyDating::Fields::embryoDays)->setValue(5);
    }
    data.TNidora->post();

    const QVector<PdfWord> words = pdfWords(f.renderPdf());
    QStringList top;
    for (const PdfWord &w : words) {
        if (w.page == 0 && w.box.top() < 20.0 && w.box.left() > 100.0)
            top << w.text;
    }
    QCOMPARE(top.join(QLatin1Char(' ')), heading.isEmpty() ? QString() : QString(heading).replace(
                                                                             QStringLiteral("07/10/2024"),
                                                                             DateFormat::formatDate(QDate(2024, 10, 7))));
}

QTEST_MAIN(TestReportDating)
#include "tst_report_dating.moc"

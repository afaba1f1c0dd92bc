// "Datazione…" through the real main window: a scan moves every figure and
// the weekly panels and survives a restart; a file of the earlier layout
// gains the new fields without a byte of the user's data changing; on a
// read-only file the new dating fails to save with the usual message and
// nothing is lost.
#define QTEST_QPA_MOUSE_HANDLING
#include "MainWindowFixture.h"

#include "DateFormat.h"
#include "DatePicker.h"
#include "DatingDialog.h"
#include "DBMemo.h"
#include "DBText.h"
#include "F_Main.h"
#include "Label.h"
#include "NidoraData.h"
#include "NidoraTables.h"
#include "Table.h"
#include "TrackBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using F = MainWindowFixture;

namespace {

// Runs answer on the next modal window with that object name, from the event loop.
void answerNamed(const QString &name, std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// The settings table as the first version of the program made it.
TableDef firstSettingsLayout()
{
    TableDef def = NidoraTables::settings();
    def.fields.resize(5);
    return def;
}

const QString kOldColumns = QStringLiteral("SELECT id, DUM, Nominativo, Contatti, Report, Titolo FROM nidora");

} // namespace

class TestDatingWindow : public QObject
{
    Q_OBJECT

private slots:
    void scanMovesEveryFigure();
    void oldFileGainsTheFields();
    void readOnlyFileLosesNothing();

private:
    // Opens the dialog from the last period's pop-up menu; answer runs on it.
    static void fromPopupMenu(TFNidora *w, const std::function<void(DatingDialog *)> &answer);
    static void choose(DatingDialog *dialog, const char *radio);
};

void TestDatingWindow::fromPopupMenu(TFNidora *w, const std::function<void(DatingDialog *)> &answer)
{
    QTest::mouseClick(control<DatePicker>(w, "DMestruazione"), Qt::RightButton, {}, QPoint(20, 10));
    QVERIFY(QTest::qWaitFor([w] { return control<QMenu>(w, "PMDatazione")->isVisible(); }));
    bool answered = false;
    answerNamed(QStringLiteral("DatingDialog"), [&](QWidget *d) {
        answered = true;
        answer(qobject_cast<DatingDialog *>(d));
    });
    const QRect item = control<QMenu>(w, "PMDatazione")->actionGeometry(control<QAction>(w, "Datazione1"));
    QTest::mouseClick(control<QMenu>(w, "PMDatazione"), Qt::LeftButton, {}, item.center());
    QVERIFY(answered);
}

void TestDatingWindow::choose(DatingDialog *dialog, const char *radio)
{
    auto *button = dialog->findChild<QRadioButton *>(QLatin1String(radio));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    QVERIFY(button->isChecked());
}

// Period 70 days ago (10+0); a scan a week ago measures a CRL of 60 mm:
// 8.052 * sqrt(60) + 23.73 = 86.1 days, 12+2 on a day the period counts as
// 9+0. 23 days apart: the scan dates the pregnancy from 93 days ago, 13+2.
void TestDatingWindow::scanMovesEveryFigure()
{
    F f;
    f.writeStandardTables(70);
    TFNidora *w = f.open();
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("10"));
    QCOMPARE(control<Label>(w, "LDatazione")->text(), QString());
    const QString typed = control<DatePicker>(w, "DMestruazione")->text();

    QString figures, reason;
    fromPopupMenu(w, [&](DatingDialog *d) {
        choose(d, "scan");
        choose(d, "byCrl");
        d->findChild<DatePicker *>(QStringLiteral("scanDate"))->setPickedDate(F::kToday.addDays(-7));
        auto *crl = d->findChild<QDoubleSpinBox *>(QStringLiteral("crl"));
        crl->setFocus();
        QTest::keyClick(crl, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(crl, QStringLiteral("60"));
        figures = d->findChild<QLabel *>(QStringLiteral("figures"))->text();
        reason = d->findChild<QLabel *>(QStringLiteral("reason"))->text();
        clickButton(d, QStringLiteral("OK"));
    });
    QVERIFY2(figures.contains(QStringLiteral(": 12+2 (dall'ultima mestruazione: 9+0, 23 giorni di differenza)")),
             qPrintable(figures));
    QVERIFY2(figures.contains(QStringLiteral("Data presunta parto: 05/09/2026 (dall'ultima mestruazione: 28/09/2026")),
             qPrintable(figures));
    QCOMPARE(reason, QStringLiteral("È in vigore la datazione ecografica: differisce da quella dell'ultima "
                                    "mestruazione di 23 giorni, più dei 7 ammessi."));

    auto checkScanInForce = [&] {
        QCOMPARE(control<DatePicker>(w, "DMestruazione")->text(), typed); // the typed period stays
        QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("13"));
        QCOMPARE(control<Label>(w, "Lgiorni")->text(), QStringLiteral("2"));
        QCOMPARE(control<Label>(w, "Ldpp")->text(), DateFormat::formatDate(QDate(2026, 9, 5)));
        QCOMPARE(control<Label>(w, "LDayLeft")->text(), QStringLiteral("-187"));
        QCOMPARE(control<Label>(w, "LConcepimento")->text(), QStringLiteral("11"));
        QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 13);
        QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(13));
        QCOMPARE(control<DBText>(w, "DBText1")->text(), F::periodTitle(12, 20));
        QCOMPARE(control<Label>(w, "LDatazione")->text(), QStringLiteral("(da ecografia)"));
        QVERIFY(control<Label>(w, "LDatazione")->isVisible());
        QCOMPARE(control<Label>(w, "Label7")->accessibleName(), QStringLiteral("Data presunta parto (da ecografia)"));
        QVERIFY(control<Label>(w, "Ldpp")->accessibleName().startsWith(
            QStringLiteral("Data presunta parto (da ecografia)")));
    };
    checkScanInForce();
    QCOMPARE(f.column(QStringLiteral("nidora.db"), QStringLiteral("CRL")), QStringList{QStringLiteral("600")});

    // Closing and starting again keeps it.
    f.close();
    w = f.open();
    checkScanInForce();

    // "Ultima mestruazione" clears it: back to the typed period.
    fromPopupMenu(w, [&](DatingDialog *d) {
        choose(d, "menstrual");
        clickButton(d, QStringLiteral("OK"));
    });
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("10"));
    QCOMPARE(control<Label>(w, "Ldpp")->text(), DateFormat::formatDate(F::kToday.addDays(210)));
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 10);
    QCOMPARE(control<Label>(w, "LDatazione")->text(), QString());
    QCOMPARE(control<Label>(w, "Label7")->accessibleName(), QStringLiteral("Data presunta parto"));
    QCOMPARE(f.column(QStringLiteral("nidora.db"), QStringLiteral("Datazione")), QStringList{QString()});
}

void TestDatingWindow::oldFileGainsTheFields()
{
    F f;
    f.writeStandardTables(70);
    writeTable(firstSettingsLayout(), {{F::kToday.addDays(-70), QStringLiteral("Anna \"la mamma\" àè"),
                                        QStringLiteral("Ostetrica: tel. 0123\nConsultorio"),
                                        QStringLiteral("Intestazione"), QStringLiteral("Titolo")}});
    const QString file = f.file(QStringLiteral("nidora.db"));
    QCOMPARE(sqlite3Query(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    const QString before = sqlite3Query(file, kOldColumns);
    const QByteArray exams = f.fileBytes(QStringLiteral("esami.DB"));
    const QByteArray weeks = f.fileBytes(QStringLiteral("progressi.db"));

    TFNidora *w = f.open();
    QCOMPARE(sqlite3Query(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    QCOMPARE(sqlite3Query(file, QStringLiteral("SELECT count(*) FROM pragma_table_info('nidora')")),
             QStringLiteral("11")); // id and ten fields
    QCOMPARE(sqlite3Query(file, kOldColumns), before);
    // As before: the period dates the pregnancy.
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("10"));
    QCOMPARE(control<Label>(w, "Ldpp")->text(), DateFormat::formatDate(F::kToday.addDays(210)));
    QCOMPARE(control<Label>(w, "LDatazione")->text(), QString());
    f.close();
    QCOMPARE(sqlite3Query(file, kOldColumns), before);
    QCOMPARE(f.fileBytes(QStringLiteral("esami.DB")), exams);
    QCOMPARE(f.fileBytes(QStringLiteral("progressi.db")), weeks);
}

// A transfer of a day-5 embryo 60 days ago, on a file that cannot be written.
void TestDatingWindow::readOnlyFileLosesNothing()
{
    F f;
    f.writeStandardTables(70);
    writeTable(firstSettingsLayout(), {{F::kToday.addDays(-70), QStringLiteral("Anna"), QString(), QString(),
                                        QString()}});
    const QString file = f.file(QStringLiteral("nidora.db"));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray bytes = f.fileBytes(QStringLiteral("nidora.db"));

    TFNidora *w = f.open();
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("10"));
    QCOMPARE(f.fileBytes(QStringLiteral("nidora.db")), bytes);

    QString error;
    bool stayedOpen = false;
    PregnancyDating::Input kept;
    answerNamed(QStringLiteral("DatingDialog"), [&](QWidget *d) {
        auto *dialog = qobject_cast<DatingDialog *>(d);
        choose(dialog, "assisted");
        choose(dialog, "day5");
        dialog->findChild<DatePicker *>(QStringLiteral("assistedDate"))->setPickedDate(F::kToday.addDays(-60));
        answerNamed(QStringLiteral("errorBox"), [&](QWidget *box) {
            error = dialogText(box);
            box->close();
        });
        clickButton(dialog, QStringLiteral("OK"));
        stayedOpen = dialog->isVisible();
        kept = dialog->input();
        dialog->reject();
    });
    QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_D, Qt::ControlModifier);

    QVERIFY2(error.contains(QStringLiteral("Table \"nidora.db\": cannot save the record: the file is read-only")),
             qPrintable(error));
    QVERIFY(stayedOpen);
    QCOMPARE(kept.method, PregnancyDating::Method::Transfer);
    QCOMPARE(kept.embryoDays, 5);
    QCOMPARE(kept.eventDate, F::kToday.addDays(-60));
    // Nothing changed on screen or on disk; the window closes without a word.
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("10"));
    QCOMPARE(control<Label>(w, "LDatazione")->text(), QString());
    f.close();
    QCOMPARE(f.fileBytes(QStringLiteral("nidora.db")), bytes);
}

QTEST_MAIN(TestDatingWindow)
#include "tst_dating_window.moc"

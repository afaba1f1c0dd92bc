// The confirmation box and the input box, answered as a user would; answers
// given in advance; the end of the program while a box is open.

#include "Dialogs.h"
#include "Termination.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void confirmBox_data();
    void confirmBox();
    void inputBox_data();
    void inputBox();
    void inputBoxShowsCaptionPromptAndSelectedDefault();
    void inputBoxTakesWhatTheFieldKeeps_data();
    void inputBoxTakesWhatTheFieldKeeps();
    void modalWindowBlocksOtherWindows();
    void answersGivenInAdvance();
    // Last: from here on the program is ending.
    void terminationEndsTheOpenBoxKeepingTheTypedText();
};

void TestDialogs::cleanup()
{
    while (QWidget *left = QApplication::activeModalWidget())
        left->close();
}

void TestDialogs::confirmBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("warning, yes") << int(MessageKind::Warning) << "yes" << true;
    QTest::newRow("warning, no") << int(MessageKind::Warning) << "no" << false;
    QTest::newRow("confirmation, yes") << int(MessageKind::Confirmation) << "yes" << true;
    QTest::newRow("confirmation, no") << int(MessageKind::Confirmation) << "no" << false;
    QTest::newRow("confirmation, escape") << int(MessageKind::Confirmation) << "escape" << false;
    QTest::newRow("warning, return on default") << int(MessageKind::Warning) << "return" << true;
}

void TestDialogs::confirmBox()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    answerModal([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        text = box->text();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            buttons << box->standardButton(b);
        if (answer == QLatin1String("yes"))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else if (answer == QLatin1String("no"))
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    const QString question = QStringLiteral("Vuoi cancellare l'appuntamento selezionato?");
    QCOMPARE(::confirmBox(question, MessageKind(kind)), result);
    QCOMPARE(text, question);
    QCOMPARE(icon, MessageKind(kind) == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Question);
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
}

void TestDialogs::inputBox_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    const QString longText = QString(300, QLatin1Char('a'));
    QTest::newRow("OK returns the text") << "" << "Ecografia" << "ok" << "Ecografia";
    QTest::newRow("typing replaces the selected default") << "Visita" << "Esami" << "ok" << "Esami";
    QTest::newRow("OK with the default untouched") << "Visita" << "" << "ok" << "Visita";
    QTest::newRow("return accepts") << "" << "Ecografia" << "return" << "Ecografia";
    QTest::newRow("cancel returns the default") << "Visita" << "Esami" << "cancel" << "Visita";
    QTest::newRow("escape returns the default") << "" << "Esami" << "escape" << "";
    QTest::newRow("at most 255 characters") << "" << longText << "ok" << longText.left(255);
}

void TestDialogs::inputBox()
{
    QFETCH(QString, preset);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    answerModal([&](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), 255);
        if (!typed.isEmpty())
            QTest::keyClicks(edit, typed);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (answer == QLatin1String("ok"))
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else if (answer == QLatin1String("cancel"))
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            QTest::keyClick(edit, Qt::Key_Return);
    });
    QTEST(::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), preset), "result");
}

void TestDialogs::inputBoxShowsCaptionPromptAndSelectedDefault()
{
    QString caption, selected;
    QStringList labels;
    bool modal = false;
    answerModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        modal = dialog->isModal();
        for (QLabel *l : dialog->findChildren<QLabel *>())
            labels << l->text();
        selected = dialog->findChild<QLineEdit *>()->selectedText();
        clickButton(dialog, QStringLiteral("Cancel"));
    });
    QCOMPARE(::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QStringLiteral("Visita")),
             QStringLiteral("Visita"));
    QCOMPARE(caption, QStringLiteral("Descrizione"));
    QVERIFY(modal);
    QCOMPARE(labels, QStringList{QStringLiteral("Appuntamento:")});
    QCOMPARE(selected, QStringLiteral("Visita"));
}

// While a modal window is open the other windows take no clicks; closing it
// returns from the call that showed it.
void TestDialogs::modalWindowBlocksOtherWindows()
{
    QWidget main;
    auto *button = new QPushButton(QStringLiteral("Nuovo"), &main);
    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QDialog dialog(&main);
    bool answered = false;
    answerModal([&](QWidget *open) {
        QCOMPARE(open, &dialog);
        // Through the window system, as a real click comes.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        answered = true;
        dialog.accept();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(answered);
    QCOMPARE(clicks, 0);
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCOMPARE(clicks, 1);
}

// Each answer given in advance is used by the next box of its kind, once,
// and nothing is shown for it.
void TestDialogs::answersGivenInAdvance()
{
    int shown = 0;
    auto countShown = [&shown](QWidget *box) {
        ++shown;
        clickButton(box, QStringLiteral("Cancel"));
        clickButton(box, QStringLiteral("No"));
    };
    DialogAnswers::setNextConfirm(true);
    QVERIFY(::confirmBox(QStringLiteral("Vuoi aggiungere?"), MessageKind::Confirmation));
    DialogAnswers::setNextInput(QStringLiteral("Ecografia"));
    QCOMPARE(::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QStringLiteral("Visita")),
             QStringLiteral("Ecografia"));
    DialogAnswers::setNextFileName(QStringLiteral("/tmp/appuntamenti.ics"));
    QFileDialog files;
    QCOMPARE(chooseFile(files), QStringLiteral("/tmp/appuntamenti.ics"));
    DialogAnswers::setNextWarningRead();
    warningBox(QStringLiteral("Save report"), QStringLiteral("Impossibile scrivere il file"));
    QCOMPARE(DialogAnswers::lastWarning(), QStringLiteral("Impossibile scrivere il file"));
    QCOMPARE(shown, 0);

    // Used up: the next ones are shown again.
    answerModal(countShown);
    QVERIFY(!::confirmBox(QStringLiteral("Vuoi aggiungere?"), MessageKind::Confirmation));
    answerModal(countShown);
    QCOMPARE(::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QStringLiteral("Visita")),
             QStringLiteral("Visita"));
    QCOMPARE(shown, 2);
}

// A termination request ends the open box as its cancel, but the description
// typed in it is kept; afterwards no box is shown and each answers as its
// cancel at once.
void TestDialogs::terminationEndsTheOpenBoxKeepingTheTypedText()
{
    answerModal([](QWidget *box) {
        QTest::keyClicks(box->findChild<QLineEdit *>(), QStringLiteral("Eco"));
        requestTermination();
    });
    QCOMPARE(::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QString()),
             QStringLiteral("Eco"));
    QVERIFY(terminationRequested());
    QVERIFY(!QApplication::activeModalWidget());

    bool shown = false;
    answerModal([&shown](QWidget *box) {
        shown = true;
        box->close();
    });
    QVERIFY(!::confirmBox(QStringLiteral("Vuoi aggiungere?"), MessageKind::Confirmation));
    QDialog dialog;
    QCOMPARE(runModal(dialog), int(QDialog::Rejected));
    QCOMPARE(::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QStringLiteral("Visita")),
             QStringLiteral("Visita"));
    QVERIFY(!shown);
}

void TestDialogs::inputBoxTakesWhatTheFieldKeeps_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString eighty = QString(80, QLatin1Char('a'));
    const QString emoji = QStringLiteral("🤰");
    QTest::newRow("80 characters") << eighty << eighty.left(50);
    QTest::newRow("emoji inside") << QStringLiteral("Eco ") + emoji + QStringLiteral(" ok") << QStringLiteral("Eco ") + emoji + QStringLiteral(" ok");
    QTest::newRow("emoji as the 50th character") << QString(49, QLatin1Char('b')) + emoji + QStringLiteral("cc")
                                                 << QString(49, QLatin1Char('b')) + emoji;
    QTest::newRow("50 emoji") << emoji.repeated(60) << emoji.repeated(50);
}

// Given the field's size, the box takes no more characters than that, each
// kept whole as typed, and says how many are used.
void TestDialogs::inputBoxTakesWhatTheFieldKeeps()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QString shown;
    answerModal([&](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        edit->insert(pasted);
        auto *limit = dialog->findChild<QLabel *>(QStringLiteral("inputLimit"));
        shown = limit ? limit->text() : QString();
        clickButton(dialog, QStringLiteral("OK"));
    });
    const QString result = ::inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QString(),
                                      nullptr, 50);
    QCOMPARE(result, kept);
    QCOMPARE(result.toUtf8(), kept.toUtf8()); // no half of a character turned into "?"
    int characters = 0;
    for (int i = 0; i < kept.size(); ++i, ++characters)
        i += kept.at(i).isHighSurrogate() ? 1 : 0;
    QCOMPARE(shown, QStringLiteral("Caratteri: %1 su 50").arg(characters));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

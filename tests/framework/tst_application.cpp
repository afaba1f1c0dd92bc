// The application's last resort for errors: one that escapes an event
// handler's guard is shown with its kind and text, said on the standard error
// as the bug it is, and the event loop goes on; guard() shows an error and
// skips the rest of its handler. Shift+F10 asks for a pop-up menu as the Menu
// key does; Qt's own texts in Italian.

#include "Application.h"
#include "DatabaseError.h"
#include "StderrCapture.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTranslator>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace {

// An object whose handler raises the error it is given, once, then counts the
// events it was handed. The error escapes through QApplication::notify's
// plain delivery of a posted event or a timer, where Qt's frames hold nothing
// to clean up; a key event would leave behind the guarded pointers Qt holds
// there, since its libraries unwind without running destructors.
class Raising : public QObject
{
public:
    static QEvent::Type kind()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    std::function<void()> raise;
    int handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            killTimer(static_cast<QTimerEvent *>(event)->timerId());
        else if (event->type() != kind())
            return QObject::event(event);
        ++handled;
        if (raise) {
            auto once = std::move(raise);
            raise = nullptr;
            once();
        }
        return true;
    }
};

// What the process writes to its standard error while the capture lasts.
struct Shown
{
    QString title, text, kind;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
};

// Reads the error box and closes it with OK, as the user would.
void readErrorBox(Shown *shown)
{
    answerModal([shown](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        shown->seen = true;
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->kind = box->informativeText();
        shown->icon = box->icon();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void errorEscapingAHandler_data();
    void errorEscapingAHandler();
    void errorEscapingATimerHandler();
    void guard();
    void contextMenuKeys_data();
    void contextMenuKeys();
    void qtTextsInItalian();
    void missingTranslationKeepsEnglish();
};

void TestApplication::errorEscapingAHandler_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::newRow("database error") << 0 << "Dataset not in edit or insert mode" << "EDatabaseError";
    QTest::newRow("conversion error") << 1 << "'x' is not a valid integer value" << "EConvertError";
    QTest::newRow("standard error") << 2 << "vector" << "std::out_of_range";
    QTest::newRow("anything else") << 3 << "Unknown error" << ""; // some kind, whatever its name
}

void TestApplication::errorEscapingAHandler()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    const std::function<void()> errors[] = {
        [] { throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode")); },
        [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); },
        [] { throw std::out_of_range("vector"); },
        [] { throw 42; },
    };
    Raising target;
    target.raise = errors[which];
    Shown shown;
    readErrorBox(&shown);
    QString said;
    {
        StderrCapture stderrText;
        QCoreApplication::postEvent(&target, new QEvent(Raising::kind()));
        QTRY_VERIFY(shown.seen);
        said = stderrText.text();
    }
    QCOMPARE(shown.title, QStringLiteral("Nidora"));
    QCOMPARE(shown.text, text);
    if (kind.isEmpty())
        QVERIFY(!shown.kind.isEmpty());
    else
        QCOMPARE(shown.kind, kind);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    // Said once more on the standard error, in one line.
    QCOMPARE(said, QStringLiteral("Nidora: bug: an error escaped an event handler's guard: %1 (%2)\n")
                       .arg(text, shown.kind));

    // The loop goes on: the next event and a timer are handled as usual.
    QCoreApplication::postEvent(&target, new QEvent(Raising::kind()));
    QTRY_COMPARE(target.handled, 2);
    bool fired = false;
    QTimer::singleShot(0, this, [&] { fired = true; });
    QTRY_VERIFY(fired);
}

void TestApplication::errorEscapingATimerHandler()
{
    Raising target;
    target.raise = [] { throw EDatabaseError(QStringLiteral("Table \"esami.DB\": guasto")); };
    Shown shown;
    readErrorBox(&shown);
    int after = 0;
    target.startTimer(0);
    QTimer::singleShot(20, this, [&] { ++after; });
    QTRY_VERIFY(shown.seen);
    QCOMPARE(shown.text, QStringLiteral("Table \"esami.DB\": guasto"));
    QCOMPARE(shown.kind, QStringLiteral("EDatabaseError"));
    QTRY_COMPARE(after, 1);
    QCOMPARE(target.handled, 1);
}

void TestApplication::guard()
{
    StderrCapture stderrText;
    int ran = 0;
    QVERIFY(Application::guard([&] { ++ran; }));
    QCOMPARE(ran, 1);

    Shown shown;
    readErrorBox(&shown);
    QVERIFY(!Application::guard([&] {
        ++ran;
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
        ++ran; // the rest of the handler is skipped
    }));
    QCOMPARE(ran, 2);
    QVERIFY(shown.seen);
    QCOMPARE(shown.text, QStringLiteral("Cannot perform this operation on an empty dataset"));
    QCOMPARE(shown.kind, QStringLiteral("EDatabaseError"));
    // The error was shown where it was caught: nothing reached the last resort.
    QVERIFY(!saysErrorEscaped(stderrText.text()));
}

void TestApplication::contextMenuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("menu");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Shift+F10 on the keypad side") << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::KeypadModifier)
                                                  << true;
    QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
    QTest::newRow("Shift+F9") << int(Qt::Key_F9) << int(Qt::ShiftModifier) << false;
}

// Shift+F10 on the focused control asks for its pop-up menu from the
// keyboard, at the text cursor, as the Menu key does; other keys do not.
void TestApplication::contextMenuKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, menu);
    QWidget window;
    auto *edit = new QLineEdit(QStringLiteral("testo"), &window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    other->setContextMenuPolicy(Qt::CustomContextMenu);
    QList<QPoint> asked;
    connect(edit, &QWidget::customContextMenuRequested, this, [&](const QPoint &at) { asked << at; });
    QSignalSpy otherAsked(other, &QWidget::customContextMenuRequested);
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(asked.size(), menu ? 1 : 0);
    QCOMPARE(otherAsked.count(), 0);
    if (menu)
        QVERIFY(edit->rect().contains(asked.first()));
}

void TestApplication::qtTextsInItalian()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_it.qm")))
        QSKIP(qPrintable(QStringLiteral("no qtbase_it.qm in %1 (Debian package qt6-translations-l10n): "
                                        "Qt's dialogs stay in English").arg(folder)));
    QVERIFY(Application::loadQtTranslation(QStringLiteral("it")));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Delete record?"),
                    QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
    const QString no = box.button(QMessageBox::No)->text().remove(QLatin1Char('&'));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    // Our own texts are left as they are written.
    const QString text = box.text();
    const QString title = box.windowTitle();

    const auto translators = qApp->findChildren<QTranslator *>();
    QCOMPARE(translators.size(), 1);
    QCoreApplication::removeTranslator(translators.first());
    delete translators.first();

    QCOMPARE(yes, QStringLiteral("Sì"));
    QCOMPARE(no, QStringLiteral("No"));
    QCOMPARE(cancel, QStringLiteral("Annulla"));
    QCOMPARE(text, QStringLiteral("Delete record?"));
    QCOMPARE(title, QStringLiteral("Warning"));
}

void TestApplication::missingTranslationKeepsEnglish()
{
    QVERIFY(!Application::loadQtTranslation(QStringLiteral("xx")));
    QVERIFY(qApp->findChildren<QTranslator *>().isEmpty());
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Yes"));
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Nidora"));
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"

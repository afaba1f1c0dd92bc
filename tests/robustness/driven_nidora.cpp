// The real program, run from its own entry, with a hand on it. It prints
// "box <name>" for every modal box it shows, "window <name>" for every other
// named window but the main one, and "ready" once the main window is up with
// a name and a week's note typed but not yet saved. Then it takes commands,
// one a line, on its standard input:
//   close      closes the main window, as its close box would;
//   ask        clicks "Nuovo" and leaves its question open;
//   new        clicks "Nuovo", answers Yes and leaves the description box open;
//   type TEXT  types TEXT into the open description box;
//   setup      opens the setup window (its pop-up menu's command);
//   info       opens the credits window;
//   export     opens the calendar export's file dialog;
//   print      clicks the print button and leaves the report's preview open;
//   pagesetup  opens the printer set-up from the open preview.
#include "DBEdit.h"
#include "DBMemo.h"
#include "F_Main.h"
#include "NidoraProgram.h"
#include "Table.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

bool g_answerYes = false;

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

class BoxWatcher : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && !widget->isModal() && widget != FNidora && !widget->objectName().isEmpty())
                say("window " + widget->objectName().toUtf8());
            if (widget->isWindow() && widget->isModal()) {
                say("box " + widget->objectName().toUtf8());
                if (g_answerYes && widget->objectName() == QLatin1String("confirmBox")) {
                    g_answerYes = false;
                    // By its role: the caption is "Sì" when Qt speaks Italian.
                    QTimer::singleShot(0, widget, [widget] {
                        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                                yes->click();
                        }
                    });
                }
            }
        }
        return false;
    }
};

void command(const QByteArray &line)
{
    if (line == "close")
        FNidora->close();
    else if (line == "print")
        control<QPushButton>(FNidora, "BBStampa")->click();
    else if (line == "ask")
        control<QPushButton>(FNidora, "BBNew")->click();
    else if (line == "new") {
        g_answerYes = true;
        control<QPushButton>(FNidora, "BBNew")->click();
    } else if (line.startsWith("type ")) {
        QWidget *box = QApplication::activeModalWidget();
        auto *edit = box ? box->findChild<QLineEdit *>(QStringLiteral("inputEdit")) : nullptr;
        if (edit)
            QTest::keyClicks(edit, QString::fromUtf8(line.mid(5)));
        say(edit ? "typed" : "no box to type into");
    } else if (line == "setup")
        FNidora->findChild<QAction *>(QStringLiteral("ModificaAnalisi1"))->trigger();
    else if (line == "info")
        control<QPushButton>(FNidora, "BBInfo")->click();
    else if (line == "export")
        FNidora->findChild<QAction *>(QStringLiteral("EsportaCalendario1"))->trigger();
    else if (line == "pagesetup") {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("QREsamiPreview"))
                window->findChild<QAction *>(QStringLiteral("printerSetup"))->trigger();
        }
    }
}

void onStart()
{
    auto *watcher = new BoxWatcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (!FNidora || !FNidora->isVisible() || QApplication::activeModalWidget())
            return;
        timer->stop();
        QTest::keyClicks(control<DBEdit>(FNidora, "DBEMamma"), QStringLiteral("Giulia Rossi"));
        control<DBMemo>(FNidora, "DBMemo5")->setFocus();
        QTest::keyClicks(control<DBMemo>(FNidora, "DBMemo5"), QStringLiteral("nota in sospeso"));
        say("ready");
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
        QObject::connect(input, &QSocketNotifier::activated, qApp, [input] {
            char buffer[64];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            const QList<QByteArray> lines = QByteArray(buffer, int(n)).split('\n');
            for (const QByteArray &line : lines) {
                if (!line.trimmed().isEmpty())
                    QTimer::singleShot(0, qApp, [line] { command(line.trimmed()); });
            }
        });
    });
    timer->start();
}
Q_COREAPP_STARTUP_FUNCTION(onStart)

} // namespace

int main(int argc, char **argv)
{
    return runNidora(argc, argv);
}

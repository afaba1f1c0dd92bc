#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// Qt keeps what the user last did in its settings (a file dialog's folder,
// history and column layout among them); every test process starts from an
// empty settings folder of its own, so that one run does not steer the next.
// The same for the user's data folder, where the program leaves the texts it
// could not save.
struct FreshSettingsFolder
{
    QTemporaryDir dir;
    QTemporaryDir data;
    FreshSettingsFolder()
    {
        if (dir.isValid())
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        if (data.isValid())
            qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    }
} g_freshSettings;

} // namespace

TempWorkDir::TempWorkDir()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

TempWorkDir::~TempWorkDir()
{
    QDir::setCurrent(m_previous);
}

namespace {

QString currentTest()
{
    return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/')
           + QString::fromLatin1(QTest::currentDataTag());
}

// Hands each modal window that shows to the oldest answer waiting, from the
// event loop the window runs. An answer armed by another test, or past its
// time, is dropped rather than given to a box it was not meant for.
class ModalAnswerer : public QObject
{
public:
    struct Pending
    {
        std::function<void(QWidget *)> answer;
        QDeadlineTimer deadline;
        QString test;
    };

    static ModalAnswerer *instance()
    {
        static QPointer<ModalAnswerer> answerer;
        if (!answerer) {
            answerer = new ModalAnswerer(qApp);
            qApp->installEventFilter(answerer);
        }
        return answerer;
    }

    QList<Pending> pending;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || pending.isEmpty() || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || !window->isModal())
            return false;
        const QString test = currentTest();
        while (!pending.isEmpty() && (pending.first().deadline.hasExpired() || pending.first().test != test))
            pending.removeFirst();
        if (pending.isEmpty())
            return false;
        const std::function<void(QWidget *)> answer = pending.takeFirst().answer;
        const QPointer<QWidget> box(window);
        QTimer::singleShot(0, window, [box, answer] {
            if (box)
                answer(box);
        });
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void answerModal(std::function<void(QWidget *)> answer, int timeoutMs)
{
    ModalAnswerer::instance()->pending.append({std::move(answer), QDeadlineTimer(timeoutMs), currentTest()});
}

BoxWatch::BoxWatch()
{
    qApp->installEventFilter(this);
}

BoxWatch::~BoxWatch()
{
    qApp->removeEventFilter(this);
}

bool BoxWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || !window->isModal())
        return false;
    seen << dialogText(window);
    const QPointer<QWidget> box(window);
    QTimer::singleShot(0, window, [box] {
        if (auto *dialog = qobject_cast<QDialog *>(box.data()))
            dialog->reject();
        else if (box)
            box->close();
    });
    return false;
}

void readMessageAfterSaving(QString *text)
{
    answerModal([text](QWidget *box) {
        if (qobject_cast<QFileDialog *>(box)) {
            readMessageAfterSaving(text);
        } else if (dialogText(box).contains(QStringLiteral("already exists"))) {
            clickButton(box, QStringLiteral("Yes"));
            readMessageAfterSaving(text);
        } else {
            *text = dialogText(box);
            box->close();
        }
    });
}

void clickButton(QWidget *dialog, const QString &text)
{
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (b->text().remove(QLatin1Char('&')).compare(text, Qt::CaseInsensitive) == 0) {
            b->click();
            return;
        }
    }
    // The program loads Qt's Italian texts: a standard button named in
    // English ("Yes", "Cancel") is found by its role instead.
    static const QHash<QString, QDialogButtonBox::StandardButton> standard = {
        {QStringLiteral("yes"), QDialogButtonBox::Yes},       {QStringLiteral("no"), QDialogButtonBox::No},
        {QStringLiteral("ok"), QDialogButtonBox::Ok},         {QStringLiteral("cancel"), QDialogButtonBox::Cancel},
        {QStringLiteral("save"), QDialogButtonBox::Save},     {QStringLiteral("open"), QDialogButtonBox::Open},
        {QStringLiteral("close"), QDialogButtonBox::Close},
    };
    const auto which = standard.constFind(text.toLower());
    if (which == standard.constEnd())
        return;
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (QAbstractButton *b = box->button(*which)) {
            b->click();
            return;
        }
    }
}

QString dialogText(QWidget *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        return box->text();
    QStringList texts;
    for (QLabel *l : dialog->findChildren<QLabel *>())
        texts << l->text();
    return texts.join(QLatin1Char('\n'));
}

QString sqlite3Query(const QString &file, const QString &sql)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("sqlite3 failed: %1 %2")
                                    .arg(tool.errorString(), QString::fromUtf8(tool.readAllStandardError()))),
                     __FILE__, __LINE__);
        return QString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool showActive(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

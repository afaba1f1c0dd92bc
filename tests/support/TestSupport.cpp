#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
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

void answerModal(std::function<void(QWidget *)> answer, int timeoutMs)
{
    auto timer = new QTimer;
    // The timer deletes itself later; an application that ends first takes
    // it along rather than leave it behind.
    QObject::connect(qApp, &QObject::destroyed, timer, [timer] { delete timer; });
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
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

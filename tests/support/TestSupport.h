#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QWidget;

// A fresh temporary folder made the working directory for the life of the
// object; the previous working directory comes back afterwards.
class TempWorkDir
{
public:
    TempWorkDir();
    ~TempWorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The control of a window by its objectName, as the tests reach every
// control; a name the window does not hold ends the run, naming it.
template <typename T>
T *control(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window->objectName()), T::staticMetaObject.className(), name);
    return found;
}

// Runs answer, from its event loop, on the next modal window that shows
// within timeoutMs during the same test (answers armed before go first).
// Call it before the code that opens the window.
void answerModal(std::function<void(QWidget *dialog)> answer, int timeoutMs = 60000);

// Notes every modal window that shows while it lives and closes it at once,
// for a test that says no box appears: a box runs inside the call that
// shows it, so it has been noted by the time that call returns.
class BoxWatch : public QObject
{
public:
    BoxWatch();
    ~BoxWatch() override;
    QStringList seen; // the text of each box, in order

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Reads the text of the next message box into *text and closes it. A file
// dialog on the way is left to its own answer, and the file dialog's question
// whether to replace an existing file is answered Yes. Call it before the
// code that opens them.
void readMessageAfterSaving(QString *text);

// Shows a window and waits until it is on screen and active, as the user's
// window is. False when it did not become active.
bool showActive(QWidget *window);

// Common answers.
void clickButton(QWidget *dialog, const QString &text); // by its visible text, "&" ignored
QString dialogText(QWidget *dialog);                       // message box text or labels joined

// Output of the sqlite3 command-line tool running one statement on a file,
// trimmed; rows on separate lines, columns separated by "|". Fails the
// current test when the tool cannot run.
QString sqlite3Query(const QString &file, const QString &sql);

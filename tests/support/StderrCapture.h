#pragma once

#include <QString>
#include <QTemporaryFile>

// Takes what the program writes on its standard error from now until text()
// (or the end of the object), then writes it on to the real standard error.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;
    // Ends the capture and returns what was written.
    QString text();

private:
    void restore();

    QTemporaryFile m_file;
    int m_saved = -1;
    QString m_text;
};

// Whether the text holds the line the last resort writes when an error
// escaped an event handler's guard.
bool saysErrorEscaped(const QString &stderrText);

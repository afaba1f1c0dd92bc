#pragma once

#include <QWidget>

// Says a sentence to a screen reader once, whatever has the focus: a
// notification that appears with the sentence as its name. It takes no room
// on screen, no click and no focus; between two sentences it is hidden, and
// read in the window it keeps the last one.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &sentence);
    QString lastSentence() const { return m_sentence; }

private:
    QString m_sentence;
};

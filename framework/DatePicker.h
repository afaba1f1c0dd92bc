#pragma once

#include <QDateEdit>

// A date picker holding a date value with a time of day, with a drop-down
// calendar (F4 or Alt+Down opens it from the keyboard), showing the date as
// "dd/mm/yyyy" with the system's separator. changed() is emitted for the
// user's changes only.
//
// A date is typed the way people write it: after selecting a section, or the
// whole text, the digits fill day, month and year in turn; any separator
// ("/", "-", ".") or a one-digit day or month that can take no second digit
// moves on. The typed date is taken, and changed() emitted once, when the
// year has four digits, on Enter, or when the focus leaves. A date that does
// not exist is refused: the text stays as typed and marked until Escape or
// the focus leaving brings back the previous date.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    // The picked date value: the day plus the picker's time of day.
    double value() const;
    // Sets the whole value, time of day included.
    void setValue(double value);
    // Takes the day of a value and keeps the picker's own time of day.
    void setDateValue(double value);
    void setPickedDate(const QDate &date);
    QTime timeOfDay() const { return m_time; }

    // Shows an empty line, no date at all, until the user picks or types one
    // (even the one held underneath, which is where the calendar opens and
    // typing starts from); setting a date by program ends it too.
    void showNoDate(const QDate &held);
    bool showsDate() const { return !m_noDate; }

    // Whether a date is being typed, and whether the last typed one was refused.
    bool isTyping() const { return m_field >= 0; }
    bool isRefused() const { return m_refused; }

    // Drops the calendar down, as a click on the arrow does.
    void showCalendar();

signals:
    void changed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QString textFromDateTime(const QDateTime &dateTime) const override;

private:
    enum Field { Day, Month, Year };

    bool typeCharacter(QChar c);
    void startTyping();
    void typeDigit(QChar digit);
    void typeSeparator();
    void eraseDigit();
    void showTyped();
    QDate typedDate() const;
    // Takes the typed date, or refuses it; true when taken.
    bool finishTyping();
    void refuse();
    // Leaves typing or a refusal and shows the held date again.
    void restore();
    void showHeldDate();
    void setEditText(const QString &text);
    void setRefused(bool refused);

    QTime m_time;
    bool m_settingByProgram = false;
    bool m_noDate = false;
    // The user took the date shown as it is: the empty line ends.
    void takeHeldDate();

    int m_field = -1;       // the field being typed; -1 when not typing
    QString m_typed[3];     // digits typed into day, month and year
    bool m_movedOn = false; // the last digit filled its field and moved on
    bool m_refused = false;
};

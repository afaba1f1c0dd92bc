#pragma once

#include "TypedDate.h"

#include <QDateEdit>
#include <QPointer>
#include <optional>

class QCalendarWidget;
class QLabel;
class QTimer;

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
// the focus leaving brings back the previous date; a note beside the picker
// says so while she is there, and that the previous date was kept once she
// leaves. The calendar stores a date only on Enter or a click: moving in it
// stores nothing, and Escape leaves the date it opened on.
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
    bool isTyping() const { return m_typing.has_value(); }
    bool isRefused() const { return m_refused; }

    // Drops the calendar down, as a click on the arrow does.
    void showCalendar();
    // The drop-down calendar, made (with its range and date) the first time
    // it is needed: a picker that is never dropped down never pays for one.
    // It stands in for the base class's, which would make a plain one.
    QCalendarWidget *calendarWidget() const;

signals:
    void changed();
    // Enter pressed over the date shown, nothing being typed.
    void entered();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QString textFromDateTime(const QDateTime &dateTime) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool typeCharacter(QChar c);
    void startTyping();
    void typeDigit(int digit);
    void typeSeparator();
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
    void setupCalendar();
    void calendarHidden();
    // The note beside the picker: shown until hideNotice(), or for a while
    // when timed.
    void showNotice(const QString &text, bool timed);
    void hideNotice();

    QTime m_time;
    bool m_settingByProgram = false;
    bool m_noDate = false;
    // The user took the date shown as it is: the empty line ends.
    void takeHeldDate();

    std::optional<TypedDate> m_typing; // the date being typed
    bool m_refused = false;
    QString m_refusedText;

    // The calendar: the date it opened on, and whether a day was picked
    // (Enter, a click) since.
    bool m_calendarMade = false;
    QPointer<QWidget> m_popup;
    QDate m_popupDate;
    bool m_popupOpen = false;
    bool m_popupPicked = false;

    QPointer<QLabel> m_notice;
    QTimer *m_noticeTimer = nullptr;
};

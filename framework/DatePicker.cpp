#include "DatePicker.h"

#include "Accessibility.h"
#include "DateFormat.h"
#include "DateValue.h"
#include "LazyLoading.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>

namespace {

const QColor kRefusedFrame(204, 0, 0);
const QColor kRefusedBase(255, 214, 214);
const QColor kRefusedText(150, 0, 0);

// How long the note that the previous date was kept stays once she left.
constexpr int kKeptNoticeMs = 6000;

} // namespace

DatePicker::DatePicker(QWidget *parent)
    : QDateEdit(parent), m_time(QTime::currentTime())
{
    // The interface is Italian whatever the system's locale: so are the
    // calendar's month and day names, and the digits are the usual ones.
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    setCalendarPopup(true);
    if (!LazyLoading::enabled())
        setupCalendar();
    setDisplayFormat(DateFormat::displayPattern());
    setMinimumDate(QDate(1753, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, [this] {
        // In the calendar only a pick counts, and it is told when it closes.
        if (m_settingByProgram || m_popupOpen)
            return;
        if (m_noDate) {
            m_noDate = false;
            showHeldDate();
        }
        emit changed();
    });
}

QCalendarWidget *DatePicker::calendarWidget() const
{
    if (!m_calendarMade)
        const_cast<DatePicker *>(this)->setupCalendar();
    return QDateEdit::calendarWidget();
}

// The calendar is our own, so that a pick is known before the drop-down
// hands the date on and closes. It takes the picker's range and date as it
// is handed over.
void DatePicker::setupCalendar()
{
    m_calendarMade = true;
    // Its month and year take their (bold) font as it is made, from its
    // parent: the window's, as when the pickers were made with the window.
    // The popup it goes into gives it the picker's font and locale after.
    auto *calendar = new QCalendarWidget(parentWidget() ? parentWidget() : this);
    calendar->setLocale(locale());
    // The calendar takes its first weekday from the system's locale when it is made.
    calendar->setFirstDayOfWeek(locale().firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setAccessibleName(QStringLiteral("Calendario"));
    Accessibility::silenceWhileHidden(calendar);
    connect(calendar, &QCalendarWidget::clicked, this, [this] { m_popupPicked = true; });
    connect(calendar, &QCalendarWidget::activated, this, [this] { m_popupPicked = true; });
    // With no date shown, a click on the day held underneath is a pick too.
    auto pickHeld = [this](const QDate &day) {
        if (m_noDate && day == date())
            takeHeldDate();
    };
    connect(calendar, &QCalendarWidget::clicked, this, pickHeld);
    connect(calendar, &QCalendarWidget::activated, this, pickHeld);
    setCalendarWidget(calendar);
    m_popup = calendar->window();
    if (m_popup && m_popup != window()) {
        m_popup->installEventFilter(this);
        // Moving in the calendar would set the date at each step: a day is
        // taken only when picked.
        disconnect(m_popup, SIGNAL(newDateSelected(QDate)), this, SLOT(setDate(QDate)));
    }
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        if (event->type() == QEvent::Show) {
            m_popupOpen = true;
            m_popupPicked = false;
            m_popupDate = date();
            hideNotice();
        } else if (event->type() == QEvent::Hide && m_popupOpen) {
            calendarHidden();
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void DatePicker::calendarHidden()
{
    m_popupOpen = false;
    const bool picked = m_popupPicked;
    m_popupPicked = false;
    if (!picked) {
        // Escape, a click elsewhere: the date it opened on stays.
        if (date() != m_popupDate)
            setPickedDate(m_popupDate);
        return;
    }
    if (date() != m_popupDate) {
        if (m_noDate) {
            m_noDate = false;
            showHeldDate();
        }
        emit changed();
    }
}

void DatePicker::showNoDate(const QDate &held)
{
    setPickedDate(held);
    m_noDate = true;
    showHeldDate();
}

void DatePicker::takeHeldDate()
{
    m_noDate = false;
    showHeldDate();
    emit changed();
}

QString DatePicker::textFromDateTime(const QDateTime &dateTime) const
{
    return m_noDate ? QString() : QDateEdit::textFromDateTime(dateTime);
}

double DatePicker::value() const
{
    return DateValue::fromDateTime(date(), m_time);
}

void DatePicker::setValue(double value)
{
    m_time = DateValue::toTime(value);
    setPickedDate(DateValue::toDate(value));
}

void DatePicker::setDateValue(double value)
{
    setPickedDate(DateValue::toDate(value));
}

void DatePicker::setPickedDate(const QDate &date)
{
    if (isTyping() || m_refused) {
        m_typing.reset();
        setRefused(false);
    }
    m_noDate = false;
    m_settingByProgram = true;
    setDate(date);
    m_settingByProgram = false;
    showHeldDate();
}

void DatePicker::showCalendar()
{
    if (isReadOnly())
        return;
    // The drop-down opens from a press on its arrow; press it there.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    calendarWidget();
    QDateEdit::mousePressEvent(&press);
}

// ---- keys ------------------------------------------------------------------------

bool DatePicker::event(QEvent *event)
{
    // Tab moves between the sections of the shown date: a typed date is
    // taken, or a refused one put back, before it does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (isTyping())
                finishTyping();
            if (m_refused)
                restore();
        }
    }
    return QDateEdit::event(event);
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;

    const bool dropDown = (key == Qt::Key_F4 && modifiers == Qt::NoModifier)
                          || (key == Qt::Key_Down && modifiers == Qt::AltModifier);
    if (dropDown) {
        if (isTyping())
            finishTyping();
        if (m_refused)
            restore();
        showCalendar();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && (isTyping() || m_refused)) {
        restore();
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const bool typing = isTyping();
        if (typing)
            finishTyping();
        if (typing || m_refused) {
            event->accept();
            return;
        }
        emit entered();
    }
    if (key == Qt::Key_Backspace && isTyping()) {
        m_typing->erase();
        showTyped();
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!isReadOnly() && !text.isEmpty() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && typeCharacter(text.at(0))) {
        event->accept();
        return;
    }
    // Any other key takes the typed date first; a refused one stays until
    // Escape, unless the key steps the date.
    if (isTyping() && !finishTyping()) {
        event->accept();
        return;
    }
    if (m_refused) {
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown) {
            QDateEdit::keyPressEvent(event);
            return;
        }
        restore();
    }
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    // A calendar opening takes the focus for a while: she has not left.
    const bool leaving = event->reason() != Qt::PopupFocusReason;
    if (leaving && isTyping())
        finishTyping();
    if (leaving && m_refused) {
        const QString refused = m_refusedText;
        restore();
        showNotice(QStringLiteral("La data \"%1\" non esiste: è rimasta la data %2.")
                       .arg(refused, lineEdit()->text()),
                   true);
    }
    QDateEdit::focusOutEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    if (isTyping())
        finishTyping();
    calendarWidget(); // a press on the arrow drops it down
    QDateEdit::mousePressEvent(event);
}

void DatePicker::wheelEvent(QWheelEvent *event)
{
    if (isTyping())
        finishTyping();
    if (m_refused)
        restore();
    QDateEdit::wheelEvent(event);
}

void DatePicker::paintEvent(QPaintEvent *event)
{
    QDateEdit::paintEvent(event);
    if (!m_refused)
        return;
    QPainter painter(this);
    painter.setPen(QPen(kRefusedFrame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---- typing a date -------------------------------------------------------------------

bool DatePicker::typeCharacter(QChar c)
{
    if (c.digitValue() >= 0) {
        if (!isTyping())
            startTyping();
        typeDigit(c.digitValue());
        return true;
    }
    if (TypedDate::isSeparator(c) && (isTyping() || m_refused)) {
        if (isTyping())
            typeSeparator();
        return true;
    }
    return false;
}

void DatePicker::startTyping()
{
    // Typing starts at the selected section; over the whole text, or over a
    // refused one, it starts again from the day.
    const QLineEdit *edit = lineEdit();
    const bool whole = m_refused || edit->text().isEmpty() || edit->selectedText().size() == edit->text().size();
    TypedDate::Field field = TypedDate::Day;
    if (!whole) {
        switch (currentSection()) {
        case MonthSection: field = TypedDate::Month; break;
        case YearSection: field = TypedDate::Year; break;
        default: field = TypedDate::Day; break;
        }
    }
    m_typing.emplace(field);
    setRefused(false);
}

void DatePicker::typeDigit(int digit)
{
    const TypedDate::Step step = m_typing->digit(digit);
    showTyped();
    if (step == TypedDate::Finished)
        finishTyping();
}

void DatePicker::typeSeparator()
{
    const TypedDate::Step step = m_typing->separator();
    if (step == TypedDate::Finished)
        finishTyping();
    else if (step == TypedDate::Typed)
        showTyped();
}

// The typed fields as typed, the others as the held date has them; the
// field being typed shows its held value selected until a digit replaces it.
void DatePicker::showTyped()
{
    const QDate held = date();
    const QString heldParts[3] = {QStringLiteral("%1").arg(held.day(), 2, 10, QLatin1Char('0')),
                                  QStringLiteral("%1").arg(held.month(), 2, 10, QLatin1Char('0')),
                                  QStringLiteral("%1").arg(held.year(), 4, 10, QLatin1Char('0'))};
    const QString separator = DateFormat::systemDateSeparator();
    const int current = m_typing->field();
    QString text;
    int start = 0;
    int length = 0;
    for (int field = TypedDate::Day; field <= TypedDate::Year; ++field) {
        if (field > TypedDate::Day)
            text += separator;
        const QString typed = m_typing->typed(TypedDate::Field(field));
        const bool shown = field <= current && !typed.isEmpty();
        if (field == current) {
            start = text.size() + (shown ? typed.size() : 0);
            length = shown ? 0 : heldParts[field].size();
        }
        text += shown ? typed : heldParts[field];
    }
    QLineEdit *edit = lineEdit();
    const QSignalBlocker blocker(edit);
    setEditText(text);
    if (length > 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(start);
}

QDate DatePicker::typedDate() const
{
    return m_typing->date(date(), minimumDate(), maximumDate());
}

bool DatePicker::finishTyping()
{
    const QDate typed = typedDate();
    m_typing.reset();
    if (!typed.isValid()) {
        refuse();
        return false;
    }
    const QDate before = date();
    const bool noDate = m_noDate;
    setPickedDate(typed);
    if (typed != before || noDate)
        emit changed();
    return true;
}

// The refused text stays unselected, so that its marking shows; the next
// digit typed starts the date again from the day.
void DatePicker::refuse()
{
    setRefused(true);
    QLineEdit *edit = lineEdit();
    const QSignalBlocker blocker(edit);
    edit->setCursorPosition(edit->text().size());
    showNotice(toolTip(), false);
}

void DatePicker::restore()
{
    m_typing.reset();
    setRefused(false);
    showHeldDate();
}

void DatePicker::showHeldDate()
{
    {
        const QSignalBlocker blocker(lineEdit());
        setEditText(textFromDateTime(dateTime()));
    }
    if (hasFocus())
        setSelectedSection(DaySection);
}

// Puts a text in the edit line as it stands: the line's validator would
// read it as a date and "mend" it (31/02 into 28/02).
void DatePicker::setEditText(const QString &text)
{
    QLineEdit *edit = lineEdit();
    const QValidator *validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator);
}

void DatePicker::setRefused(bool refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    QLineEdit *edit = lineEdit();
    if (refused) {
        QPalette marked = edit->palette();
        marked.setColor(QPalette::Base, kRefusedBase);
        marked.setColor(QPalette::Text, kRefusedText);
        edit->setPalette(marked);
        m_refusedText = edit->text();
        setToolTip(TypedDate::refusal(m_refusedText));
    } else {
        edit->setPalette(QPalette());
        setToolTip(QString());
        hideNotice();
    }
    update();
}

// ---- the note beside the picker ------------------------------------------------------

void DatePicker::showNotice(const QString &text, bool timed)
{
    QWidget *host = window();
    if (!host || host == this)
        return;
    if (!m_notice) {
        // A balloon over the window, under the picker: it moves no control,
        // takes no click and no focus.
        m_notice = new QLabel(host);
        m_notice->setObjectName(objectName().isEmpty() ? QStringLiteral("dateNotice")
                                                       : objectName() + QStringLiteral("Notice"));
        m_notice->setWordWrap(true);
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_notice->setFocusPolicy(Qt::NoFocus);
        m_notice->setFrameShape(QFrame::Box);
        m_notice->setMargin(3);
        m_notice->setForegroundRole(QPalette::ToolTipText);
        m_notice->setBackgroundRole(QPalette::ToolTipBase);
        m_notice->setAutoFillBackground(true);
        connect(this, &QObject::destroyed, m_notice.data(), &QObject::deleteLater);
    }
    if (!m_noticeTimer) {
        m_noticeTimer = new QTimer(this);
        m_noticeTimer->setSingleShot(true);
        connect(m_noticeTimer, &QTimer::timeout, this, &DatePicker::hideNotice);
    }
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    const int width = qMin(qMax(this->width() * 2, 220), host->width());
    m_notice->setFixedWidth(width);
    m_notice->adjustSize();
    QPoint at = mapTo(host, QPoint(0, height() + 2));
    if (at.y() + m_notice->height() > host->height())
        at.setY(mapTo(host, QPoint(0, 0)).y() - m_notice->height() - 2);
    at.setX(qBound(0, at.x(), qMax(0, host->width() - width)));
    m_notice->move(at);
    m_notice->raise();
    m_notice->show();
    setAccessibleDescription(text);
    if (timed)
        m_noticeTimer->start(kKeptNoticeMs);
    else
        m_noticeTimer->stop();
}

void DatePicker::hideNotice()
{
    if (!m_notice)
        return;
    if (m_noticeTimer)
        m_noticeTimer->stop();
    m_notice->hide();
    setAccessibleDescription(QString());
}

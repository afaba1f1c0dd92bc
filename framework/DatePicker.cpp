#include "DatePicker.h"

#include "Accessibility.h"
#include "DateFormat.h"
#include "DateValue.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace {

const QColor kRefusedFrame(204, 0, 0);
const QColor kRefusedBase(255, 214, 214);
const QColor kRefusedText(150, 0, 0);

bool isSeparator(QChar c)
{
    return c.isPunct() || c.isSpace() || c.isSymbol();
}

} // namespace

DatePicker::DatePicker(QWidget *parent)
    : QDateEdit(parent), m_time(QTime::currentTime())
{
    // The interface is Italian whatever the system's locale: so are the
    // calendar's month and day names, and the digits are the usual ones.
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    setCalendarPopup(true);
    // The calendar takes its first weekday from the system's locale when it is made.
    calendarWidget()->setFirstDayOfWeek(locale().firstDayOfWeek());
    calendarWidget()->setAccessibleName(QStringLiteral("Calendario"));
    Accessibility::silenceWhileHidden(calendarWidget());
    setDisplayFormat(DateFormat::displayPattern());
    setMinimumDate(QDate(1753, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_settingByProgram)
            return;
        if (m_noDate) {
            m_noDate = false;
            showHeldDate();
        }
        emit changed();
    });
    // With no date shown, a click on the day held underneath is a pick too.
    auto pickHeld = [this](const QDate &day) {
        if (m_noDate && day == date())
            takeHeldDate();
    };
    connect(calendarWidget(), &QCalendarWidget::clicked, this, pickHeld);
    connect(calendarWidget(), &QCalendarWidget::activated, this, pickHeld);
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
        m_field = -1;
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
    }
    if (key == Qt::Key_Backspace && isTyping()) {
        eraseDigit();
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
    if (isTyping())
        finishTyping();
    if (m_refused)
        restore();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    if (isTyping())
        finishTyping();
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
        typeDigit(QChar(u'0' + c.digitValue()));
        return true;
    }
    if (isSeparator(c) && (isTyping() || m_refused)) {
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
    int field = Day;
    if (!whole) {
        switch (currentSection()) {
        case MonthSection: field = Month; break;
        case YearSection: field = Year; break;
        default: field = Day; break;
        }
    }
    for (QString &typed : m_typed)
        typed.clear();
    m_field = field;
    setRefused(false);
}

void DatePicker::typeDigit(QChar digit)
{
    QString &typed = m_typed[m_field];
    typed += digit;
    // A day over 3 or a month over 1 can take no second digit.
    const bool full = m_field == Year ? typed.size() == 4
                                      : typed.size() == 2 || typed.toInt() * 10 > (m_field == Day ? 31 : 12);
    if (full && m_field == Year) {
        showTyped();
        finishTyping();
        return;
    }
    if (full)
        ++m_field;
    showTyped();
}

void DatePicker::typeSeparator()
{
    // A separator after a field that filled itself, or before any digit,
    // is the one the user writes anyway: nothing to do.
    if (m_typed[m_field].isEmpty())
        return;
    if (m_field == Year) {
        finishTyping();
        return;
    }
    ++m_field;
    showTyped();
}

void DatePicker::eraseDigit()
{
    if (m_typed[m_field].isEmpty() && m_field > Day)
        --m_field;
    m_typed[m_field].chop(1);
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
    QString text;
    int start = 0;
    int length = 0;
    for (int field = Day; field <= Year; ++field) {
        if (field > Day)
            text += separator;
        const bool typed = field <= m_field && !m_typed[field].isEmpty();
        if (field == m_field) {
            start = text.size() + (typed ? m_typed[field].size() : 0);
            length = typed ? 0 : heldParts[field].size();
        }
        text += typed ? m_typed[field] : heldParts[field];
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
    const QDate held = date();
    const int day = m_typed[Day].isEmpty() ? held.day() : m_typed[Day].toInt();
    const int month = m_typed[Month].isEmpty() ? held.month() : m_typed[Month].toInt();
    int year = m_typed[Year].isEmpty() ? held.year() : m_typed[Year].toInt();
    // Two digits of a year read as 1950..2049, as the program reads them elsewhere.
    if (!m_typed[Year].isEmpty() && m_typed[Year].size() <= 2)
        year += year < 50 ? 2000 : 1900;
    const QDate typed(year, month, day);
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate())
        return QDate();
    return typed;
}

bool DatePicker::finishTyping()
{
    const QDate typed = typedDate();
    m_field = -1;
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
    QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
}

void DatePicker::restore()
{
    m_field = -1;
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
        setToolTip(QStringLiteral("Data inesistente: %1").arg(edit->text()));
    } else {
        edit->setPalette(QPalette());
        setToolTip(QString());
        QToolTip::hideText();
    }
    update();
}

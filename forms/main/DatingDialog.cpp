/*
 * Shows the dating choices as a form and works out the result again at every change. The controls
 * themselves hold the state: input() reads them into an Input, resolve() judges it against today's
 * date, and updateState() writes the outcome into the two labels. showInput() goes the other way,
 * from a stored Input to the controls. The last period is fixed when the dialog is built and is
 * only displayed here. On OK the input is judged once more, and it reaches the saver only if it is
 * valid.
 */
#include "DatingDialog.h"

#include "Clock.h"
#include "DateFormat.h"
#include "DatePicker.h"
#include "DateValue.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

using namespace PregnancyDating;

namespace {

// The sign is dropped, so the text tells how far apart two datings are but not which comes first:
// 1 and -1 both give "1 giorno di differenza", -3 gives "3 giorni di differenza".
QString apartText(int days)
{
    if (days == 0)
        return QStringLiteral("nessuna differenza");
    const int n = std::abs(days);
    return QStringLiteral("%1 %2 di differenza").arg(n).arg(n == 1 ? QStringLiteral("giorno") : QStringLiteral("giorni"));
}

// An age in weeks+days, or what it is when the period comes after the day.
QString ageText(int days)
{
    return days < 0 ? QStringLiteral("prima dell'ultima mestruazione") : weeksAndDays(days);
}

QRadioButton *radio(const QString &text, const char *name, QWidget *parent)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

// The order matters: the controls must exist before showInput() fills them, and m_lastPeriod is
// set before createControls() because a label there prints it. Filling the controls already fires
// updateState() on half-set values; the last call leaves the display matching the complete input.
DatingDialog::DatingDialog(const Input &current, Saver saver, QWidget *parent)
    : QDialog(parent), m_lastPeriod(current.lastPeriod), m_saver(std::move(saver))
{
    createControls();
    showInput(current);
    updateState();
}

// box and date are references to the caller's member pointers and are assigned here, so a
// section's other controls can take the box as parent only after this call.
QFormLayout *DatingDialog::datedSection(QWidget *&box, DatePicker *&date, const char *dateName,
                                        const QString &spokenName, const QString &caption)
{
    box = new QWidget(this);
    auto *form = new QFormLayout(box);
    form->setContentsMargins(24, 0, 0, 0);
    date = new DatePicker(box);
    date->setObjectName(QLatin1String(dateName));
    date->setAccessibleName(spokenName);
    form->addRow(caption, date);
    return form;
}

void DatingDialog::createControls()
{
    setObjectName(QStringLiteral("DatingDialog"));
    setWindowTitle(QStringLiteral("Datazione della gravidanza"));
    auto *layout = new QVBoxLayout(this);

    auto *typed = new QLabel(QStringLiteral("Ultima mestruazione indicata: %1")
                                 .arg(DateFormat::formatDate(m_lastPeriod)), this);
    typed->setObjectName(QStringLiteral("typedLastPeriod"));
    layout->addWidget(typed);

    m_choice = new QButtonGroup(this);
    m_menstrual = radio(QStringLiteral("&Ultima mestruazione"), "menstrual", this);
    m_scan = radio(QStringLiteral("&Ecografia del primo trimestre"), "scan", this);
    m_assisted = radio(QStringLiteral("&Procreazione assistita"), "assisted", this);

    // The scan: its date, then the CRL or the age on the report.
    QFormLayout *scanForm = datedSection(m_scanBox, m_scanDate, "scanDate", QStringLiteral("Data dell'ecografia"),
                                         QStringLiteral("Data dell'ecografia:"));
    // A group of its own keeps this pair exclusive between themselves, apart from the choice of
    // method in m_choice.
    auto *byCrlGroup = new QButtonGroup(m_scanBox);
    m_byCrl = radio(QStringLiteral("Lunghezza vertice-sacro (CRL), mm:"), "byCrl", m_scanBox);
    m_crl = new QDoubleSpinBox(m_scanBox);
    m_crl->setObjectName(QStringLiteral("crl"));
    m_crl->setAccessibleName(QStringLiteral("Lunghezza vertice-sacro in millimetri"));
    m_crl->setDecimals(1);
    m_crl->setRange(0.0, 999.9); // beyond the formula's range: said in words, not clamped
    m_crl->setSingleStep(0.1);
    m_crl->setValue(45.0);
    scanForm->addRow(m_byCrl, m_crl);
    m_byReport = radio(QStringLiteral("Epoca scritta sul referto:"), "byReport", m_scanBox);
    auto *reportRow = new QHBoxLayout;
    m_reportWeeks = new QSpinBox(m_scanBox);
    m_reportWeeks->setObjectName(QStringLiteral("reportWeeks"));
    m_reportWeeks->setAccessibleName(QStringLiteral("Settimane sul referto"));
    // With days held to 0-6, each age has one spelling in weeks and days; the largest that can be
    // entered is 42 * 7 + 6 = 300 days.
    m_reportWeeks->setRange(0, 42);
    m_reportWeeks->setValue(12);
    m_reportWeeks->setSuffix(QStringLiteral(" settimane"));
    m_reportDays = new QSpinBox(m_scanBox);
    m_reportDays->setObjectName(QStringLiteral("reportDays"));
    m_reportDays->setAccessibleName(QStringLiteral("Giorni sul referto"));
    m_reportDays->setRange(0, 6);
    m_reportDays->setPrefix(QStringLiteral("+ "));
    m_reportDays->setSuffix(QStringLiteral(" giorni"));
    reportRow->addWidget(m_reportWeeks);
    reportRow->addWidget(m_reportDays);
    scanForm->addRow(m_byReport, reportRow);
    byCrlGroup->addButton(m_byCrl);
    byCrlGroup->addButton(m_byReport);

    // Assisted reproduction: the day, and what happened on it.
    QFormLayout *assistedForm = datedSection(m_assistedBox, m_assistedDate, "assistedDate",
                                             QStringLiteral("Data del transfer o dell'inseminazione"),
                                             QStringLiteral("Data:"));
    auto *kindGroup = new QButtonGroup(m_assistedBox);
    m_day5 = radio(QStringLiteral("Transfer di embrione di 5 giorni (blastocisti)"), "day5", m_assistedBox);
    m_day3 = radio(QStringLiteral("Transfer di embrione di 3 giorni"), "day3", m_assistedBox);
    m_insemination = radio(QStringLiteral("Inseminazione"), "insemination", m_assistedBox);
    for (QRadioButton *r : {m_day5, m_day3, m_insemination}) {
        kindGroup->addButton(r);
        assistedForm->addRow(r);
    }

    for (QRadioButton *r : {m_menstrual, m_scan, m_assisted})
        m_choice->addButton(r);
    layout->addWidget(m_menstrual);
    layout->addWidget(m_scan);
    layout->addWidget(m_scanBox);
    layout->addWidget(m_assisted);
    layout->addWidget(m_assistedBox);

    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_figures->setWordWrap(true);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setWordWrap(true);
    QFont bold = m_reason->font();
    bold.setBold(true);
    m_reason->setFont(bold);
    m_reason->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addSpacing(8);
    layout->addWidget(m_figures);
    layout->addWidget(m_reason);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    // This leads to the accept() defined below, which can refuse, so OK does not always close the
    // dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &DatingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DatingDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    // Connected last because updateState() reads every control and writes both labels: a
    // setValue() above, with the signal already connected, would reach pointers not yet assigned.
    // Switching between two buttons emits toggled for each, so updateState() runs twice,
    // harmlessly, since it starts afresh from the controls.
    for (QRadioButton *r : {m_menstrual, m_scan, m_assisted, m_byCrl, m_byReport, m_day3, m_day5, m_insemination})
        connect(r, &QRadioButton::toggled, this, &DatingDialog::updateState);
    for (DatePicker *p : {m_scanDate, m_assistedDate}) {
        connect(p, &DatePicker::changed, this, &DatingDialog::updateState);
        connect(p, &QDateEdit::dateChanged, this, &DatingDialog::updateState);
    }
    connect(m_crl, &QDoubleSpinBox::valueChanged, this, &DatingDialog::updateState);
    connect(m_reportWeeks, &QSpinBox::valueChanged, this, &DatingDialog::updateState);
    connect(m_reportDays, &QSpinBox::valueChanged, this, &DatingDialog::updateState);
}

void DatingDialog::showInput(const Input &in)
{
    const QDate today = Clock::today();
    const bool scan = in.method == Method::ScanCrl || in.method == Method::ScanReport;
    const bool assisted = in.method == Method::Transfer || in.method == Method::Insemination;
    // A missing or invalid date opens the picker on today. The section of a method not in use also
    // starts from today, whatever date was stored.
    const QDate day = in.eventDate.isValid() ? in.eventDate : today;
    m_scanDate->setPickedDate(scan ? day : today);
    m_assistedDate->setPickedDate(assisted ? day : today);
    // Stored in tenths of a millimetre: 453 is shown as 45.3. Dividing by 10.0 rather than 10
    // keeps the decimal. For other methods the field keeps its starting value.
    if (in.method == Method::ScanCrl)
        m_crl->setValue(in.crlTenths / 10.0);
    if (in.method == Method::ScanReport) {
        // 87 days become 12 weeks + 3 days; input() puts them together again as 12 * 7 + 3.
        m_reportWeeks->setValue(in.reportDays / 7);
        m_reportDays->setValue(in.reportDays % 7);
    }
    (in.method == Method::ScanReport ? m_byReport : m_byCrl)->setChecked(true);
    (in.method == Method::Insemination ? m_insemination
     : in.method == Method::Transfer && in.embryoDays == 3 ? m_day3
                                                            : m_day5)->setChecked(true);
    (scan ? m_scan : assisted ? m_assisted : m_menstrual)->setChecked(true);
}

// Only the chosen method's fields are filled; the rest keep the defaults of Input, even if the
// user typed something in a section before leaving it.
Input DatingDialog::input() const
{
    Input in;
    in.lastPeriod = m_lastPeriod;
    if (m_scan->isChecked()) {
        in.eventDate = m_scanDate->date();
        if (m_byCrl->isChecked()) {
            in.method = Method::ScanCrl;
            // Rounded, not cut: a product falling just short of 453 in floating point would
            // otherwise become 452.
            in.crlTenths = int(std::lround(m_crl->value() * 10));
        } else {
            in.method = Method::ScanReport;
            in.reportDays = m_reportWeeks->value() * 7 + m_reportDays->value();
        }
    } else if (m_assisted->isChecked()) {
        in.eventDate = m_assistedDate->date();
        in.method = m_insemination->isChecked() ? Method::Insemination : Method::Transfer;
        // The embryo's age counts only for a transfer; an insemination is given 0.
        in.embryoDays = m_insemination->isChecked() ? 0 : m_day3->isChecked() ? 3 : 5;
    }
    return in;
}

Outcome DatingDialog::outcome() const
{
    return resolve(input(), Clock::today());
}

void DatingDialog::updateState()
{
    // Disabling a box disables all it contains, so the CRL and report fields below can be used
    // only when both the scan and their own button are chosen.
    m_scanBox->setEnabled(m_scan->isChecked());
    m_assistedBox->setEnabled(m_assisted->isChecked());
    m_crl->setEnabled(m_byCrl->isChecked());
    m_reportWeeks->setEnabled(m_byReport->isChecked());
    m_reportDays->setEnabled(m_byReport->isChecked());

    const Input in = input();
    const Outcome out = resolve(in, Clock::today());
    const QString menstrualDue = DateFormat::formatDate(m_lastPeriod.addDays(kDaysToDueDate));
    // For invalid input the problem replaces the figures and the function ends here, before any
    // use of the outcome's dates and ages.
    if (!out.valid()) {
        m_figures->setText(out.problem);
        m_reason->setText(QStringLiteral("Finché i dati non sono corretti resta in vigore la datazione "
                                         "dall'ultima mestruazione."));
        return;
    }
    if (in.method == Method::Menstrual) {
        m_figures->setText(QStringLiteral("Data presunta parto: %1.").arg(menstrualDue));
    } else {
        // Days from the last period to the event: from 1 March to 24 May is 84, twelve full weeks.
        // It is negative when the event comes first, which ageText() puts into words.
        const int menstrualAge = int(m_lastPeriod.daysTo(in.eventDate));
        const QString event = in.method == Method::Insemination ? QStringLiteral("all'inseminazione")
                            : in.method == Method::Transfer     ? QStringLiteral("al transfer")
                                                                : QStringLiteral("all'ecografia");
        // %5 appears twice: the one difference is stated for both the age and the due date. All
        // the texts go in through a single arg() call, so none is searched for place markers in
        // its turn.
        m_figures->setText(
            QStringLiteral("Epoca %1 del %2: %3 (dall'ultima mestruazione: %4, %5).\n"
                           "Data presunta parto: %6 (dall'ultima mestruazione: %7, %5).")
                .arg(event, DateFormat::formatDate(in.eventDate), weeksAndDays(out.gestationalDays),
                     ageText(menstrualAge), apartText(out.differenceDays),
                     DateFormat::formatDate(out.methodDueDate), menstrualDue));
    }
    m_reason->setText(out.reason);
}

void DatingDialog::accept()
{
    // Judged anew instead of trusting the labels, as today's date may have changed since they were
    // last written.
    const Outcome out = outcome();
    if (!out.valid()) {
        m_figures->setFocus();
        return; // the problem is on show; nothing is saved
    }
    // Without a saver the dialog simply closes as accepted, and the caller can still read input().
    if (m_saver && !m_saver(input()))
        return;
    // The base class call is what closes the dialog; an unqualified accept() would call this
    // function again.
    QDialog::accept();
}

#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

// How the pregnancy was dated, as the mother entered it, and which dating the
// program follows. Whatever the method, the dating in force is expressed as an
// equivalent date of last period: every figure of the program (weeks, due
// date, week bar, panels, report) is computed from that one date.
//
// Sources:
// - Gestational age from the crown-rump length: Robinson & Fleming (1975),
//   "A critical evaluation of sonar crown-rump length measurements", in the
//   form the British Medical Ultrasound Society's dating charts use,
//   days = 8.052 * sqrt(CRL in mm) + 23.73, for a CRL of 10 to 84 mm. Above
//   84 mm (13+6 weeks) the guidance dates by other measures (head
//   circumference), so a larger CRL is refused.
// - When the scan replaces the menstrual dating: the Italian guidance on
//   first-trimester dating (the national health institute's guideline on
//   physiological pregnancy, the Italian society of obstetric ultrasound)
//   corrects the menstrual dating by a first-trimester scan (CRL up to 13+6
//   weeks) when the two differ by more than 7 days, and does not re-date
//   from a later scan.
// - After assisted reproduction the transfer fixes the dating: the day of
//   the transfer is the day of conception (14 days after an equivalent last
//   period) plus the embryo's age (3 or 5 days); an insemination is the day
//   of conception itself.
namespace PregnancyDating {

enum class Method { Menstrual = 0, ScanCrl = 1, ScanReport = 2, Transfer = 3, Insemination = 4 };
enum class Source { Menstrual, Scan, Transfer, Insemination };

constexpr double kMinCrlMm = 10.0;
constexpr double kMaxCrlMm = 84.0;
constexpr int kRedatingThresholdDays = 7; // a difference above this re-dates
constexpr int kFirstTrimesterEndDays = 13 * 7 + 6; // 13+6 weeks
constexpr int kDaysToConception = 14;
constexpr int kDaysToDueDate = 280;

// Gestational age in days (not truncated) for a CRL in millimetres.
double crlGestationalDays(double crlMm);

struct Input
{
    Method method = Method::Menstrual;
    QDate lastPeriod;   // the date the mother typed
    QDate eventDate;    // day of the scan, the transfer or the insemination
    int crlTenths = 0;  // ScanCrl: CRL in tenths of a millimetre
    int reportDays = 0; // ScanReport: the gestational age written on the report, in days
    int embryoDays = 0; // Transfer: 3 or 5
};

struct Outcome
{
    QString problem;        // Italian message when the input cannot be used; "" otherwise
    int gestationalDays = 0; // by the method, at its event date (completed days)
    QDate methodLastPeriod; // the equivalent last period by the method
    QDate methodDueDate;    // the due date by the method
    int differenceDays = 0; // method's gestational age minus the menstrual one at the event
    Source inForce = Source::Menstrual;
    QDate lastPeriodInForce; // the date every figure is computed from
    QString reason;         // one Italian sentence: which dating is in force and why

    bool valid() const { return problem.isEmpty(); }
    QDate dueDateInForce() const { return lastPeriodInForce.addDays(kDaysToDueDate); }
};

// today: a scan, transfer or insemination cannot lie after it. An input that
// cannot be used leaves the menstrual dating in force.
Outcome resolve(const Input &input, const QDate &today);

// "12+3": weeks and days.
QString weeksAndDays(int days);

// The words that follow "Data presunta parto" when the dating in force is not
// the menstrual one, e.g. "(da ecografia)"; "" otherwise.
QString dueDateSuffix(Source source);
// "Data presunta parto", followed by that suffix when there is one.
QString dueDateCaption(Source source);

// The fields of the settings record that keep the input (beside the date of
// last period), and the input read back through a getter of field values.
namespace Fields {
inline const QString method = QStringLiteral("Datazione");
inline const QString eventDate = QStringLiteral("DataEvento");
inline const QString crlTenths = QStringLiteral("CRL");
inline const QString reportDays = QStringLiteral("EtaReferto");
inline const QString embryoDays = QStringLiteral("EtaEmbrione");
} // namespace Fields
Input inputFrom(const std::function<QVariant(const QString &field)> &value, const QDate &lastPeriod);

} // namespace PregnancyDating

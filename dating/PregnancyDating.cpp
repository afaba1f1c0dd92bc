#include "PregnancyDating.h"

#include <cmath>
#include <cstdlib>

namespace PregnancyDating {

double crlGestationalDays(double crlMm)
{
    return 8.052 * std::sqrt(crlMm) + 23.73;
}

QString weeksAndDays(int days)
{
    return QStringLiteral("%1+%2").arg(days / 7).arg(days % 7);
}

QString dueDateSuffix(Source source)
{
    switch (source) {
    case Source::Scan: return QStringLiteral("(da ecografia)");
    case Source::Transfer: return QStringLiteral("(da transfer)");
    case Source::Insemination: return QStringLiteral("(da inseminazione)");
    case Source::Menstrual: break;
    }
    return QString();
}

QString dueDateCaption(Source source)
{
    const QString suffix = dueDateSuffix(source);
    return suffix.isEmpty() ? QStringLiteral("Data presunta parto")
                            : QStringLiteral("Data presunta parto ") + suffix;
}

namespace {

QString daysText(int days)
{
    return days == 1 ? QStringLiteral("1 giorno") : QStringLiteral("%1 giorni").arg(days);
}

// Gestational age by the method at its event date, or a problem.
QString methodAge(const Input &in, int *days)
{
    switch (in.method) {
    case Method::ScanCrl: {
        const double mm = in.crlTenths / 10.0;
        if (mm < kMinCrlMm || mm > kMaxCrlMm)
            return QStringLiteral("La lunghezza vertice-sacro (CRL) deve essere tra %1 e %2 mm: "
                                  "oltre 84 mm (13+6 settimane) l'epoca si calcola con altre misure.")
                .arg(int(kMinCrlMm)).arg(int(kMaxCrlMm));
        *days = int(std::floor(crlGestationalDays(mm)));
        return QString();
    }
    case Method::ScanReport:
        if (in.reportDays < 4 * 7 || in.reportDays > 42 * 7 + 6)
            return QStringLiteral("L'epoca del referto deve essere tra 4+0 e 42+6 settimane.");
        *days = in.reportDays;
        return QString();
    case Method::Transfer:
        if (in.embryoDays != 3 && in.embryoDays != 5)
            return QStringLiteral("L'embrione trasferito ha 3 o 5 giorni.");
        *days = kDaysToConception + in.embryoDays;
        return QString();
    case Method::Insemination:
        *days = kDaysToConception;
        return QString();
    case Method::Menstrual: break;
    }
    return QString();
}

} // namespace

Outcome resolve(const Input &in, const QDate &today)
{
    Outcome out;
    out.lastPeriodInForce = in.lastPeriod;
    out.methodLastPeriod = in.lastPeriod;
    out.methodDueDate = in.lastPeriod.addDays(kDaysToDueDate);
    out.reason = QStringLiteral("È in vigore la datazione dall'ultima mestruazione.");
    if (in.method == Method::Menstrual)
        return out;

    const bool scan = in.method == Method::ScanCrl || in.method == Method::ScanReport;
    if (!in.eventDate.isValid())
        out.problem = scan ? QStringLiteral("Manca la data dell'ecografia.")
                           : QStringLiteral("Manca la data del transfer o dell'inseminazione.");
    else if (in.eventDate > today)
        out.problem = scan ? QStringLiteral("La data dell'ecografia non può essere futura.")
                           : QStringLiteral("La data del transfer o dell'inseminazione non può essere futura.");
    else
        out.problem = methodAge(in, &out.gestationalDays);
    if (!out.valid())
        return out;

    out.methodLastPeriod = in.eventDate.addDays(-out.gestationalDays);
    out.methodDueDate = out.methodLastPeriod.addDays(kDaysToDueDate);
    // Positive when the method finds the pregnancy further on than the period does.
    out.differenceDays = out.gestationalDays - int(in.lastPeriod.daysTo(in.eventDate));

    if (in.method == Method::Transfer || in.method == Method::Insemination) {
        out.inForce = in.method == Method::Transfer ? Source::Transfer : Source::Insemination;
        out.lastPeriodInForce = out.methodLastPeriod;
        out.reason = in.method == Method::Transfer
            ? QStringLiteral("È in vigore la datazione dal transfer: dopo la procreazione assistita "
                             "è sempre questa a contare.")
            : QStringLiteral("È in vigore la datazione dall'inseminazione: dopo la procreazione assistita "
                             "è sempre questa a contare.");
        return out;
    }
    if (out.gestationalDays > kFirstTrimesterEndDays) {
        out.reason = QStringLiteral("Resta in vigore la datazione dall'ultima mestruazione: un'ecografia "
                                    "fatta dopo 13+6 settimane non corregge la datazione.");
        return out;
    }
    const int apart = std::abs(out.differenceDays);
    if (apart > kRedatingThresholdDays) {
        out.inForce = Source::Scan;
        out.lastPeriodInForce = out.methodLastPeriod;
        out.reason = QStringLiteral("È in vigore la datazione ecografica: differisce da quella dell'ultima "
                                    "mestruazione di %1, più dei %2 ammessi.")
                         .arg(daysText(apart)).arg(kRedatingThresholdDays);
    } else {
        out.reason = QStringLiteral("Resta in vigore la datazione dall'ultima mestruazione: l'ecografia "
                                    "differisce di %1, non più dei %2 ammessi.")
                         .arg(daysText(apart)).arg(kRedatingThresholdDays);
    }
    return out;
}

Input inputFrom(const std::function<QVariant(const QString &field)> &value, const QDate &lastPeriod)
{
    Input in;
    in.lastPeriod = lastPeriod;
    const int method = value(Fields::method).toInt();
    if (method >= int(Method::Menstrual) && method <= int(Method::Insemination))
        in.method = Method(method);
    in.eventDate = value(Fields::eventDate).toDate();
    in.crlTenths = value(Fields::crlTenths).toInt();
    in.reportDays = value(Fields::reportDays).toInt();
    in.embryoDays = value(Fields::embryoDays).toInt();
    return in;
}

} // namespace PregnancyDating

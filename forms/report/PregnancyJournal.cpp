#include "PregnancyJournal.h"

#include "Clock.h"
#include "DateFormat.h"
#include "Field.h"
#include "Fonts.h"
#include "NidoraData.h"
#include "PregnancyDating.h"
#include "Report.h"
#include "ReportDocument.h"
#include "Table.h"

#include <QLocale>
#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Diario della gravidanza");

// Sized in points on the page, whatever the device.
QFont journalFont(const QString &face, qreal points, bool bold = false, bool italic = false)
{
    QFont font = formFont(face, int(points), bold, italic);
    font.setPointSizeF(points);
    return font;
}

QString dayText(const QDate &day)
{
    return QStringLiteral("%1 %2").arg(QLocale(QLocale::Italian, QLocale::Italy).dayName(day.dayOfWeek()),
                                       DateFormat::formatDate(day));
}

QString rangeText(const QDate &from, const QDate &to)
{
    if (!from.isValid())
        return QString();
    return QStringLiteral("dal %1 al %2").arg(DateFormat::formatDate(from), DateFormat::formatDate(to));
}

// A note worth a place in the journal: not only blanks.
bool written(const QString &note)
{
    return !note.trimmed().isEmpty();
}

QVariant stored(const Row &row, const Table *table, const char *field)
{
    const Field *f = table->findField(QLatin1String(field));
    return f ? row.values.value(f->index()) : QVariant();
}

} // namespace

PregnancyJournal::PregnancyJournal(NidoraData &data, QObject *parent)
    : QObject(parent), m_data(data)
{
    createReport();
}

void PregnancyJournal::preview()
{
    gather();
    m_report->preview();
}

ReportDocument PregnancyJournal::render()
{
    gather();
    return m_report->render();
}

void PregnancyJournal::gather()
{
    // What is being typed belongs in the journal too.
    for (Table *table : m_data.tables()) {
        if (table->active())
            table->checkBrowseMode();
    }
    m_entry = nullptr;
    m_weeks.clear();
    m_periods.clear();
    m_visits.clear();

    using namespace PregnancyDating;
    Table *settings = m_data.TNidora;
    const QDate today = Clock::today();
    QDate lastPeriod;
    Outcome dating;
    if (settings->active()) {
        lastPeriod = m_data.TNidoraDUM->asDate();
        dating = resolve(inputFrom([settings](const QString &field) { return settings->fieldByName(field)->value(); },
                                   lastPeriod),
                         today);
    }
    const QDate counted = dating.inForce == Source::Menstrual ? lastPeriod : dating.lastPeriodInForce;

    QStringList cover;
    m_name = settings->active() ? m_data.TNidoraNominativo->asString().trimmed() : QString();
    cover << (lastPeriod.isValid()
                  ? QStringLiteral("Ultima mestruazione: %1").arg(DateFormat::formatDate(lastPeriod))
                  : QStringLiteral("Ultima mestruazione: non indicata"));
    if (counted.isValid())
        cover << QStringLiteral("%1: %2").arg(dueDateCaption(dating.inForce),
                                              DateFormat::formatDate(counted.addDays(kDaysToDueDate)));
    if (counted.isValid() && dating.inForce != Source::Menstrual)
        cover << dating.reason;
    cover << QString() << QStringLiteral("Stampato il %1").arg(DateFormat::formatDate(today));
    m_cover = cover.join(QLatin1Char('\n'));

    // The weeks, by number; a week is its completed weeks' seven days.
    const Table *progress = m_data.Tprogressi;
    QVector<QPair<int, QString>> weeks;
    for (const Row &row : progress->storedRows()) {
        const QString note = stored(row, progress, "Note").toString();
        if (written(note))
            weeks.append({stored(row, progress, "Settimana").toInt(), note});
    }
    std::stable_sort(weeks.begin(), weeks.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[week, note] : weeks) {
        const QDate from = counted.isValid() ? counted.addDays(7 * week) : QDate();
        m_weeks.append({QStringLiteral("Settimana %1").arg(week), rangeText(from, from.addDays(6)), note});
    }

    const Table *periods = m_data.Tesami;
    QVector<QPair<int, Entry>> notedPeriods;
    for (const Row &row : periods->storedRows()) {
        const QString note = stored(row, periods, "Note").toString();
        if (!written(note))
            continue;
        const int start = stored(row, periods, "Weekstart").toInt();
        const int end = stored(row, periods, "Weekend").toInt();
        const QDate from = counted.isValid() ? counted.addDays(7 * start) : QDate();
        const QDate to = counted.isValid() ? counted.addDays(7 * end + 6) : QDate();
        QString title = stored(row, periods, "Titolo").toString().trimmed();
        if (title.isEmpty())
            title = QStringLiteral("Settimane %1-%2").arg(QString::number(start), QString::number(end));
        notedPeriods.append({start, {title, rangeText(from, to), note}});
    }
    std::stable_sort(notedPeriods.begin(), notedPeriods.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &period : notedPeriods)
        m_periods.append(period.second);

    // The visits by day, those without a readable day at the end.
    const Table *visits = m_data.TPrenotazioni;
    QVector<QPair<QDate, Entry>> dated;
    for (const Row &row : visits->storedRows()) {
        const QDate day = stored(row, visits, "Data").toDate();
        QString what = stored(row, visits, "Appuntamento").toString().trimmed();
        if (what.isEmpty())
            what = QStringLiteral("(senza descrizione)");
        const QString notes = stored(row, visits, "Note").toString();
        dated.append({day, {day.isValid() ? dayText(day) : QStringLiteral("senza data"), QString(),
                            written(notes) ? what + QLatin1Char('\n') + notes : what}});
    }
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
        return a.first.isValid() != b.first.isValid() ? a.first.isValid() : a.first < b.first;
    });
    for (const auto &visit : dated)
        m_visits.append(visit.second);
}

void PregnancyJournal::createReport()
{
    m_report = new Report(QStringLiteral("QRDiario"), this);
    m_report->setTitle(kTitle);
    m_report->setFileName(kTitle + QStringLiteral(".pdf"));
    m_report->setPaperSize(QSizeF(210, 297));
    m_report->setMargins(QMarginsF(20, 18, 20, 12));
    const qreal width = 170;
    const QString arial = QStringLiteral("Arial");
    auto text = [](ReportBand *band, const char *name, const QRectF &geometry, const QFont &font,
                       Qt::Alignment alignment, std::function<QString()> source) {
        ReportText *item = band->addText(QString::fromLatin1(name), geometry, font);
        item->setAlignment(alignment);
        item->setWordWrap(true);
        item->setTextSource(std::move(source));
        return item;
    };
    auto entry = [this](QString Entry::*part) {
        return [this, part] { return m_entry ? m_entry->*part : QString(); };
    };

    // The cover, a page of its own.
    ReportBand *cover = m_report->addBand(QStringLiteral("QRCopertina"), ReportBand::Title, 200);
    cover->setPageBreakAfter(true);
    text(cover, "QRTitolo", {0, 50, width, 16}, journalFont(QStringLiteral("Script MT Bold"), 30, true, true),
         Qt::AlignHCenter, [] { return kTitle; });
    text(cover, "QRNome", {0, 80, width, 9}, journalFont(arial, 16, true), Qt::AlignHCenter,
         [this] { return m_name; });
    text(cover, "QRDati", {15, 100, width - 30, 90}, journalFont(arial, 12), Qt::AlignHCenter,
         [this] { return m_cover; });

    // A section: its heading, then one band per entry with a note that flows.
    auto section = [&](const char *name, const QString &heading, QVector<Entry> *entries, qreal height) {
        ReportBand *header = m_report->addBand(QStringLiteral("QR%1Titolo").arg(QLatin1String(name)),
                                               ReportBand::GroupHeader, 14);
        text(header, "QRSezione", {0, 3, width, 8}, journalFont(arial, 15, true), Qt::AlignLeft,
             [heading] { return heading; });
        ReportBand *band = m_report->addBand(QStringLiteral("QR%1").arg(QLatin1String(name)), ReportBand::SubDetail,
                                             height);
        band->setHeader(header);
        band->setRecords([entries] { return int(entries->size()); },
                         [this, entries](int index) { m_entry = &entries->at(index); });
        return band;
    };
    // Heading and dates on a line, the note under them.
    for (ReportBand *band : {section("Settimane", QStringLiteral("Le mie settimane"), &m_weeks, 16),
                             section("Periodi", QStringLiteral("I periodi degli esami"), &m_periods, 16)}) {
        text(band, "QRIntestazione", {0, 2, 100, 5.5}, journalFont(arial, 11, true), Qt::AlignLeft,
             entry(&Entry::heading));
        text(band, "QRDate", {100, 2.4, width - 100, 5}, journalFont(arial, 9.5, false, true), Qt::AlignRight,
             entry(&Entry::side));
        text(band, "QRNota", {0, 8.5, width, 4.5}, journalFont(arial, 10.5), Qt::AlignLeft, entry(&Entry::text))
            ->setStretch(true);
    }

    // Said where the notes would be, when she has written none yet.
    ReportBand *empty = m_report->addBand(QStringLiteral("QRNessunaNota"), ReportBand::SubDetail, 30);
    empty->setRecords([this] { return m_weeks.isEmpty() && m_periods.isEmpty() ? 1 : 0; }, [](int) {});
    text(empty, "QRNessunaNotaTesto", {10, 6, width - 20, 20}, journalFont(arial, 11, false, true),
         Qt::AlignHCenter, [] {
             return QStringLiteral("Non hai ancora scritto nessuna nota.\nLe note che scrivi per ogni settimana "
                                   "e per ogni periodo di esami compariranno qui.");
         });

    // The day on the left, what the visit is and its notes beside it.
    ReportBand *visits = section("Visite", QStringLiteral("Le visite"), &m_visits, 9);
    text(visits, "QRGiorno", {0, 1.5, 44, 5}, journalFont(arial, 10.5, true), Qt::AlignLeft,
         entry(&Entry::heading));
    text(visits, "QRVisita", {45, 1.5, width - 45, 5}, journalFont(arial, 10.5), Qt::AlignLeft,
         entry(&Entry::text))
        ->setStretch(true);

    ReportBand *footer = m_report->addBand(QStringLiteral("QRPiede"), ReportBand::PageFooter, 10);
    Report *report = m_report;
    text(footer, "QRPagina", {0, 4, width, 5}, journalFont(arial, 9), Qt::AlignHCenter, [report] {
        return QStringLiteral("Pagina %1 di %2")
            .arg(QString::number(report->pageNumber()), QString::number(report->pageCount()));
    });
}

// A date of last period that is most likely a slip (after today, or so far
// back that she would be past 44 weeks) is said in words under the picker.
// The figures are computed from it all the same, and it is stored as any
// other; the words stay until she confirms it (Enter in the picker, or a
// click on them) or picks another date.
#include "F_Main.h"

#include "Clock.h"
#include "DatePicker.h"
#include "Fonts.h"
#include "Label.h"
#include "Place.h"

#include <QEvent>

namespace {

constexpr int kLongestWeeks = 44;

// Clicks on the words confirm the date.
class ClickFilter : public QObject
{
public:
    ClickFilter(QObject *parent, std::function<void()> onClick)
        : QObject(parent), m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_onClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

void TFNidora::createLastPeriodCheck()
{
    // Where "Data non impostata" stands, which never shows at the same time:
    // under the picker, in the gap before the logo; no placed control moves.
    LDumAvviso = new Label(QString(), this);
    LDumAvviso->setFont(formFont(QStringLiteral("MS Sans Serif"), 8, true));
    place(LDumAvviso, "LDumAvviso", 272, 101);
    QPalette warning = LDumAvviso->palette();
    warning.setColor(QPalette::WindowText, QColor(150, 0, 0));
    LDumAvviso->setPalette(warning);
    LDumAvviso->setCursor(Qt::PointingHandCursor);
    LDumAvviso->installEventFilter(new ClickFilter(LDumAvviso, [this] { confirmLastPeriod(); }));
    LDumAvviso->setVisible(false);
    connect(DMestruazione, &DatePicker::entered, this, [this] {
        if (LDumAvviso->isVisible())
            confirmLastPeriod();
    });
}

void TFNidora::checkLastPeriod()
{
    const QDate lastPeriod = DMestruazione->date();
    const QDate today = Clock::today();
    const bool future = lastPeriod > today;
    const bool tooOld = lastPeriod < today.addDays(-7 * kLongestWeeks);
    if (!DMestruazione->showsDate() || (!future && !tooOld) || lastPeriod == m_confirmedLastPeriod) {
        LDumAvviso->setVisible(false);
        DMestruazione->setAccessibleDescription(QString());
        return;
    }
    const QString confirm = QStringLiteral(" Se è giusta, premi Invio nella data o fai clic su questo avviso.");
    QString words;
    if (future) {
        LDumAvviso->setText(QStringLiteral("Data dopo oggi: controlla"));
        words = QStringLiteral("La data dell'ultima mestruazione è dopo oggi: controlla l'anno.");
    } else {
        LDumAvviso->setText(QStringLiteral("Oltre 44 settimane: controlla"));
        words = QStringLiteral("La data dell'ultima mestruazione è di più di 44 settimane fa: controlla l'anno.");
    }
    LDumAvviso->setToolTip(words + confirm);
    LDumAvviso->setAccessibleName(words);
    DMestruazione->setAccessibleDescription(words + confirm);
    LDumAvviso->setVisible(true);
}

void TFNidora::confirmLastPeriod()
{
    m_confirmedLastPeriod = DMestruazione->date();
    checkLastPeriod();
}

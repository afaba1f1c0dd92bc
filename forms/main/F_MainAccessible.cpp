// What a screen reader says of the main window beyond the controls' own
// texts: the pictures, the trimester strip, the contact card, which period,
// week or visit a notes panel belongs to, and the dating in one sentence.
#include "F_Main.h"

#include "Announcer.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DatePicker.h"
#include "Dating.h"
#include "Field.h"
#include "Image.h"
#include "Label.h"
#include "NidoraData.h"
#include "SpokenDating.h"
#include "Table.h"
#include "TrackBar.h"

#include <QPushButton>

namespace {

// A field of the current record as text, or "" when the table shows none.
QString currentText(Table *table, Field *field)
{
    try {
        if (!table->active() || table->isEmpty())
            return QString();
        return field->asString().simplified();
    } catch (const std::exception &) {
        return QString();
    }
}

void describe(QWidget *widget, const QString &description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace

void TFNidora::createAccessibleTexts()
{
    Image1->setAccessibleName(QStringLiteral("Neonato che dorme in un cesto fiorito"));
    Image2->setAccessibleName(QStringLiteral("Due neonati avvolti nel bianco"));
    Image4->setAccessibleName(QStringLiteral("Viso di neonato in un guscio d'uovo"));
    // The strip's bars and spaces draw it; read, each part is its name.
    Label15->setAccessibleName(QStringLiteral("1° Trimestre"));
    Label17->setAccessibleName(QStringLiteral("2° Trimestre"));
    Label18->setAccessibleName(QStringLiteral("3° Trimestre"));
    // The button shows the card and keeps it shown: pressed while it is.
    BBContatti->setCheckable(true);
    m_announcer = new Announcer(this);

    const auto notes = [this] { describeNotes(); };
    connect(m_data->Tesami, &Table::recordChanged, this, notes);
    connect(m_data->Tesami, &Table::fieldChanged, this, notes);
    connect(m_data->Tprogressi, &Table::recordChanged, this, notes);
    connect(m_data->TPrenotazioni, &Table::recordChanged, this, notes);
    connect(m_data->TPrenotazioni, &Table::fieldChanged, this, notes);
}

// The notes panels say what they are notes on.
void TFNidora::describeNotes()
{
    const QString period = currentText(m_data->Tesami, m_data->TesamiTitolo);
    describe(DBMemo4, period.isEmpty() ? QStringLiteral("Nessun periodo per questa settimana")
                                       : QStringLiteral("Periodo: %1").arg(period));
    describe(DBMemo5, TBSettimane->valueText());
    const QString day = currentText(m_data->TPrenotazioni, m_data->TPrenotazioniData);
    const QString visit = currentText(m_data->TPrenotazioni, m_data->TPrenotazioniAppuntamento);
    if (day.isEmpty() && visit.isEmpty())
        describe(DBMemo3, QStringLiteral("Nessuna visita selezionata"));
    else
        describe(DBMemo3, QStringLiteral("Visita del %1: %2").arg(day, visit));
}

// The button is pressed while the card shows; the card's appearing is said
// with its text.
void TFNidora::describeContactCard()
{
    BBContatti->setChecked(DBMEBiglietto->isVisible());
    if (!DBMEBiglietto->isVisible())
        return;
    const QString card = DBMEBiglietto->toPlainText().simplified();
    m_announcer->announce(card.isEmpty() ? QStringLiteral("Biglietto dei contatti vuoto")
                                         : QStringLiteral("Biglietto dei contatti: %1").arg(card));
}

// A new dating is said once, as one sentence, wherever the focus is (the
// picker, its calendar, the dating dialog). The figures' labels change
// without a word: a screen reader reads them when asked.
void TFNidora::announceDating(const Dating &dating)
{
    const QString sentence = spokenDating(dating);
    if (sentence == m_spokenDating)
        return;
    m_spokenDating = sentence;
    m_announcer->announce(sentence);
}

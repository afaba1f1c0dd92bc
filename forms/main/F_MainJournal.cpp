// The main window's side of the pregnancy journal and of the reminders of
// booked visits: the "Diario della gravidanza…" command, and the visits of
// today and tomorrow announced at start and as the days go by.
#include "F_Main.h"

#include "Application.h"
#include "Clock.h"
#include "NidoraData.h"
#include "VisitReminders.h"

#include <QAction>
#include <QMenu>

void TFNidora::createJournalControls()
{
    PMSetup->addSeparator();
    QAction *journal = PMSetup->addAction(QStringLiteral("Diario della gravidanza…"));
    journal->setObjectName(QStringLiteral("DiarioGravidanza1"));
    journal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    journal->setShortcutContext(Qt::WindowShortcut);
    addAction(journal); // the shortcut works wherever the focus is in the window
    connect(journal, &QAction::triggered, this, [this, journal] {
        Application::guard([this, journal] { DiarioGravidanza1Click(journal); });
    });
    m_reminders = new VisitReminders(m_data->TPrenotazioni, this);
}

void TFNidora::DiarioGravidanza1Click(QObject *)
{
    if (m_journalPreview)
        m_journalPreview();
}

void TFNidora::remindVisits()
{
    m_reminders->check(Clock::today());
}

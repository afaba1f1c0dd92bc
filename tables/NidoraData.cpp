#include "NidoraData.h"

#include "DataSource.h"
#include "Field.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"

#include <QDir>

namespace {

std::unique_ptr<Table> makeTable(Session *session, TableDef def, const char *name, const QString &folder)
{
    if (!folder.isEmpty())
        def.fileName = QDir(folder).absoluteFilePath(def.fileName);
    auto table = std::make_unique<Table>(session, def);
    table->setObjectName(QLatin1String(name));
    return table;
}

} // namespace

NidoraData::NidoraData(QObject *parent, const QString &folder)
    : QObject(parent),
      m_session(std::make_unique<Session>(QStringLiteral("Nidora"))),
      m_tables{makeTable(m_session.get(), NidoraTables::settings(), "TNidora", folder),
               makeTable(m_session.get(), NidoraTables::examinations(), "Tesami", folder),
               makeTable(m_session.get(), NidoraTables::progress(), "Tprogressi", folder),
               makeTable(m_session.get(), NidoraTables::appointments(), "TPrenotazioni", folder)},
      m_sources{std::make_unique<DataSource>(m_tables[0].get()), std::make_unique<DataSource>(m_tables[1].get()),
                std::make_unique<DataSource>(m_tables[2].get()), std::make_unique<DataSource>(m_tables[3].get())},
      SNidora(m_session.get()),
      TNidora(m_tables[0].get()),
      Tesami(m_tables[1].get()),
      Tprogressi(m_tables[2].get()),
      TPrenotazioni(m_tables[3].get()),
      DSNidora(m_sources[0].get()),
      DSEsami(m_sources[1].get()),
      DSProgressi(m_sources[2].get()),
      DSPrenotazioni(m_sources[3].get())
{
    setObjectName(QStringLiteral("NidoraData"));
    TNidoraDUM = TNidora->fieldByName(QStringLiteral("DUM"));
    TNidoraNominativo = TNidora->fieldByName(QStringLiteral("Nominativo"));
    TNidoraContatti = TNidora->fieldByName(QStringLiteral("Contatti"));
    TNidoraReport = TNidora->fieldByName(QStringLiteral("Report"));
    TNidoraTitolo = TNidora->fieldByName(QStringLiteral("Titolo"));
    TesamiWeekstart = Tesami->fieldByName(QStringLiteral("Weekstart"));
    TesamiWeekend = Tesami->fieldByName(QStringLiteral("Weekend"));
    TesamiEsami = Tesami->fieldByName(QStringLiteral("Esami"));
    TesamiNote = Tesami->fieldByName(QStringLiteral("Note"));
    TesamiTitolo = Tesami->fieldByName(QStringLiteral("Titolo"));
    TprogressiSettimana = Tprogressi->fieldByName(QStringLiteral("Settimana"));
    TprogressiProgressi = Tprogressi->fieldByName(QStringLiteral("Progressi"));
    TprogressiNote = Tprogressi->fieldByName(QStringLiteral("Note"));
    TPrenotazioniData = TPrenotazioni->fieldByName(QStringLiteral("Data"));
    TPrenotazioniAppuntamento = TPrenotazioni->fieldByName(QStringLiteral("Appuntamento"));
    TPrenotazioniNote = TPrenotazioni->fieldByName(QStringLiteral("Note"));

    // No other program may write these files while this one has them, even
    // one that reaches them through links from another folder.
    SNidora->setLocksTableFiles(true);
    // Loading the data starts the session; an error here ends the program.
    SNidora->setActive(true);
}

NidoraData::~NidoraData() = default;

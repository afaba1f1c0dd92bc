#include "NidoraData.h"

#include "DataSource.h"
#include "Field.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"

namespace {

Table *makeTable(Session *session, const TableDef &def, const char *name, QObject *owner)
{
    auto *table = new Table(session, def, owner);
    table->setObjectName(QLatin1String(name));
    return table;
}

} // namespace

NidoraData::NidoraData(QObject *parent)
    : QObject(parent), SNidora(new Session(QStringLiteral("Nidora"))), m_session(SNidora)
{
    setObjectName(QStringLiteral("NidoraData"));
    TNidora = makeTable(SNidora, NidoraTables::settings(), "TNidora", this);
    Tesami = makeTable(SNidora, NidoraTables::examinations(), "Tesami", this);
    Tprogressi = makeTable(SNidora, NidoraTables::progress(), "Tprogressi", this);
    TPrenotazioni = makeTable(SNidora, NidoraTables::appointments(), "TPrenotazioni", this);

    DSNidora = new DataSource(TNidora, this);
    DSEsami = new DataSource(Tesami, this);
    DSProgressi = new DataSource(Tprogressi, this);
    DSPrenotazioni = new DataSource(TPrenotazioni, this);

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

// The tables go first (children are deleted in the QObject destructor, after
// this body), so end them here while the session they name still exists.
NidoraData::~NidoraData()
{
    for (Table *table : tables())
        delete table;
}

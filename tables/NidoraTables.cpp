#include "NidoraTables.h"

#include "Clock.h"
#include "ShippedTexts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonDocument content(const QString &name)
{
    QFile file(QStringLiteral(":/content/") + name);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll());
}

// Rows read from a shipped JSON array, one object per record, keys in lower case.
QVector<QVariantList> rowsFrom(const QString &name, const QStringList &keys)
{
    QVector<QVariantList> rows;
    const QJsonArray array = content(name).array();
    for (const QJsonValue &item : array) {
        const QJsonObject object = item.toObject();
        QVariantList row;
        for (const QString &key : keys) {
            const QJsonValue v = object.value(key);
            row.append(v.isDouble() ? QVariant(v.toInt()) : QVariant(v.toString()));
        }
        rows.append(row);
    }
    return rows;
}

// The texts of a shipped JSON array, each under the key of its record: the
// values of keys joined by "-" ("1-13" for weeks 1 to 13).
QHash<QString, QString> textsFrom(const QString &name, const QStringList &keys, const QString &textKey)
{
    QHash<QString, QString> texts;
    const QJsonArray array = content(name).array();
    for (const QJsonValue &item : array) {
        const QJsonObject object = item.toObject();
        QStringList key;
        for (const QString &k : keys)
            key << QString::number(object.value(k).toInt());
        texts.insert(key.join(QLatin1Char('-')), object.value(textKey).toString());
    }
    return texts;
}

} // namespace

namespace NidoraTables {

TableDef settings()
{
    TableDef def;
    def.fileName = QStringLiteral("nidora.db");
    def.sqlName = QStringLiteral("nidora");
    def.fields = {
        {QStringLiteral("DUM"), FieldType::Date, 0},
        {QStringLiteral("Nominativo"), FieldType::String, 100},
        {QStringLiteral("Contatti"), FieldType::Memo, 200},
        {QStringLiteral("Report"), FieldType::Memo, 200},
        {QStringLiteral("Titolo"), FieldType::String, 50},
        // How the pregnancy was dated, when not by the last period alone
        // (dating/PregnancyDating.h); files of the first version lack them.
        {QStringLiteral("Datazione"), FieldType::SmallInt, 0, 2},   // method, 0 = last period
        {QStringLiteral("DataEvento"), FieldType::Date, 0, 2},      // day of scan, transfer or insemination
        {QStringLiteral("CRL"), FieldType::SmallInt, 0, 2},         // tenths of a millimetre
        {QStringLiteral("EtaReferto"), FieldType::SmallInt, 0, 2},  // days, as the scan report writes it
        {QStringLiteral("EtaEmbrione"), FieldType::SmallInt, 0, 2}, // days of the transferred embryo
    };
    def.seedRows = [] {
        const QJsonObject texts = content(QStringLiteral("settings.json")).object();
        return QVector<QVariantList>{{Clock::today(), QString(),
                                      texts.value(QStringLiteral("contatti")).toString(),
                                      texts.value(QStringLiteral("report")).toString(),
                                      texts.value(QStringLiteral("titolo")).toString()}};
    };
    def.refreshTexts = [](sqlite3 *db) {
        ShippedTexts{QStringLiteral("nidora"), {}, QStringLiteral("Contatti"),
                     ShippedTexts::listed(QStringLiteral("contatti")),
                     [] {
                         return QHash<QString, QString>{
                             {QString(), content(QStringLiteral("settings.json"))
                                             .object()
                                             .value(QStringLiteral("contatti"))
                                             .toString()}};
                     }}
            .refresh(db);
    };
    return def;
}

TableDef examinations()
{
    TableDef def;
    def.fileName = QStringLiteral("esami.DB");
    def.sqlName = QStringLiteral("esami");
    def.fields = {
        {QStringLiteral("Weekstart"), FieldType::SmallInt, 0},
        {QStringLiteral("Weekend"), FieldType::SmallInt, 0},
        {QStringLiteral("Esami"), FieldType::Memo, 240},
        {QStringLiteral("Note"), FieldType::Memo, 240},
        {QStringLiteral("Titolo"), FieldType::String, 50},
    };
    def.filteredAtOpen = true;
    def.seedRows = [] {
        return rowsFrom(QStringLiteral("esami.json"),
                        {QStringLiteral("weekstart"), QStringLiteral("weekend"), QStringLiteral("esami"),
                         QStringLiteral("note"), QStringLiteral("titolo")});
    };
    def.refreshTexts = [](sqlite3 *db) {
        ShippedTexts{QStringLiteral("esami"),
                     {QStringLiteral("Weekstart"), QStringLiteral("Weekend")},
                     QStringLiteral("Esami"),
                     ShippedTexts::listed(QStringLiteral("esami")),
                     [] {
                         return textsFrom(QStringLiteral("esami.json"),
                                          {QStringLiteral("weekstart"), QStringLiteral("weekend")},
                                          QStringLiteral("esami"));
                     }}
            .refresh(db);
    };
    return def;
}

TableDef progress()
{
    TableDef def;
    def.fileName = QStringLiteral("progressi.db");
    def.sqlName = QStringLiteral("progressi");
    def.fields = {
        {QStringLiteral("Settimana"), FieldType::SmallInt, 0},
        {QStringLiteral("Progressi"), FieldType::Memo, 240},
        {QStringLiteral("Note"), FieldType::Memo, 240},
    };
    def.seedRows = [] {
        return rowsFrom(QStringLiteral("progressi.json"),
                        {QStringLiteral("settimana"), QStringLiteral("progressi"), QStringLiteral("note")});
    };
    def.refreshTexts = [](sqlite3 *db) {
        ShippedTexts{QStringLiteral("progressi"), {QStringLiteral("Settimana")}, QStringLiteral("Progressi"),
                     ShippedTexts::listed(QStringLiteral("progressi")),
                     [] {
                         return textsFrom(QStringLiteral("progressi.json"), {QStringLiteral("settimana")},
                                          QStringLiteral("progressi"));
                     }}
            .refresh(db);
    };
    return def;
}

TableDef appointments()
{
    TableDef def;
    def.fileName = QStringLiteral("appuntamenti.db");
    def.sqlName = QStringLiteral("appuntamenti");
    def.fields = {
        {QStringLiteral("Data"), FieldType::Date, 0},
        {QStringLiteral("Appuntamento"), FieldType::String, 50},
        {QStringLiteral("Note"), FieldType::Memo, 50},
    };
    def.sortField = 0; // a diary reads by date, then in order of entry
    return def;
}

} // namespace NidoraTables

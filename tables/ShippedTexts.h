#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

// The reference texts of one table as this version ships them, and every
// text that some version has shipped, each under the key of its record (the
// values of its key fields joined by "-", e.g. "1-13"; "" when the table has
// no key fields). An existing file keeps the texts it was made with; this
// brings the ones the user never edited up to date.
struct ShippedTexts
{
    // Hashes of UTF-8 texts, hexadecimal, under the keys of their records.
    // Every text of a file is hashed at each start to be compared with the
    // current one: BLAKE2b-256 does it several times faster than SHA-256.
    struct Hashes
    {
        QHash<QString, QByteArray> current;       // BLAKE2b-256 of the text shipped now
        QHash<QString, QSet<QByteArray>> shipped; // SHA-256 of every text some version shipped
    };

    QString sqlTable;
    QStringList keyFields;
    QString textField;
    Hashes hashes;
    // The texts shipped now, under their keys; read only when the file holds
    // a text to replace, so that a file already up to date costs no more
    // than reading its texts and hashing them.
    std::function<QHash<QString, QString>()> current;

    // Replaces in db, in one durable transaction, each reference text that is
    // one shipped for its record and is not the current one, by the current
    // one. A text the user has edited is none of them and stays; no other
    // field (her notes) is written. Writes nothing when there is nothing to
    // replace, or when the file or its folder is read-only: the old texts
    // just stay. Never throws; a failed write is rolled back.
    void refresh(sqlite3 *db) const;

    // The hashes listed in the program's shipped.json under section. The
    // file is read once per process.
    static Hashes listed(const QString &section);
};

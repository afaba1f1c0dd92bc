#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class Table;

// A text file, for a person to read, that keeps what could not be saved to
// the tables: every value of every record still being edited or added, under
// a heading that says what the record is, with the time and the reasons.
namespace RecoveryFile {

struct Record
{
    QString caption; // what the record is, e.g. "Note della settimana"
    Table *table;    // its values are read only while it is in edit or insert
};

// The file's text.
QString text(const QVector<Record> &records, const QStringList &reasons, const QDateTime &when);

// The folders tried in turn: the user's data folder, the home folder, the
// temporary folder.
QStringList folders();

// Writes the text to a new file in the first folder that takes it, named
// after the time. Returns the file's path, or an empty string and the reason
// in *failure.
QString save(const QString &text, const QDateTime &when, QString *failure);

} // namespace RecoveryFile

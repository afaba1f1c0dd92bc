#pragma once

#include <QByteArray>
#include <QString>

// Files written for the user (the calendar export, the saved report) go
// through a temporary file beside the target, which replaces the target
// only once every write, the flush and the sync to disk succeeded. A failed
// write leaves the old file as it was and no temporary file behind.
namespace SafeWrite {

// Writes content as fileName. Returns an empty string when the file was
// written; otherwise the Italian sentence a message box shows, naming the
// file and the cause, e.g. "Impossibile scrivere il file "/a/b.ics": spazio
// su disco esaurito. Il file esistente non è stato modificato."
QString write(const QString &fileName, const QByteArray &content);

// Italian text for a system error number, as the sentences above use it.
QString causeText(int errorNumber);

} // namespace SafeWrite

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
// A new file is its owner's alone (0600) whatever the umask; a file written
// over keeps its mode. A file the program holds open (one of its tables,
// however the name leads to it) is never written over.
QString write(const QString &fileName, const QByteArray &content);

// Makes a folder and every missing one above it, each made owner-only (0700)
// whatever the umask; folders already there are left as they are. True when
// the folder exists at the end.
bool makePrivateFolder(const QString &path);

// Italian text for a system error number, as the sentences above use it.
QString causeText(int errorNumber);

} // namespace SafeWrite

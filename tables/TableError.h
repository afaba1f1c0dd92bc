#pragma once

#include "DatabaseError.h"

#include <QString>

// Builds every error raised about a table file, so that all read the same
// way: the file, what could not be done, why, and the engine's own words
// when it has any:
//
//     Table "esami.DB": cannot save the record: the file is read-only (...)
//
// The cause is fileProblem, what the file system sees wrong with the file,
// when there is one: it names the cause better than the engine's code for
// it. Otherwise it is the engine's failure rc in words (none for rc 0, a
// failure that is not the engine's). The engine's message is shown only
// with an engine's failure.
EDatabaseError tableError(const QString &fileName, const QString &what, const QString &fileProblem = QString(),
                          int rc = 0, const QString &engineMessage = QString());

#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAction;
class StagedSetHolder;
class TFNidora;

// The commands on the data set as a whole, in the main window's pop-up menus
// (the examination list, the last period, the diary; Shift+F10 opens them
// from the keyboard) and in the setup window:
//   "Copia di sicurezza…"        the four tables in one file
//   "Ripristina da una copia…"   the data set of such a file takes the place
//                                of the current one, which goes to archivio/
//   "Nuova gravidanza…"          the current set goes to archivio/, and a new
//                                one starts from today
//   "Gravidanze archiviate…"     the sets kept under archivio/
// The data folder is the working folder, as for the tables.
namespace DataSetCommands {

// Makes the four actions (children of the window) and puts them in its menus.
QList<QAction *> install(TFNidora *form);

// Each command as the actions run it (inside the window's guard).
void backup(TFNidora *form);
void restore(TFNidora *form);
void newPregnancy(TFNidora *form);
void showArchive(TFNidora *form);

// Restores the archived set in folder in place of the current one, after a
// confirmation; or saves it as a backup file the user chooses.
void restoreArchived(TFNidora *form, const QString &folder);
void backupArchived(TFNidora *form, const QString &folder);

} // namespace DataSetCommands

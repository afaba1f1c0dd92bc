#include "DataSetCommands.h"

#include "Application.h"
#include "ArchiveDialog.h"
#include "Clock.h"
#include "DBGrid.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "Keeping.h"
#include "NidoraData.h"
#include "Table.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>

namespace {

// Raised when a backup, a restore or a new pregnancy cannot be done: the
// text says why and what was left as it was.
class EDataSetError : public NidoraError
{
public:
    using NidoraError::NidoraError;
    const char *kind() const noexcept override { return "EDataSetError"; }
};

// The file-name pattern of a backup in the file dialogs.
const QString kPattern = QStringLiteral(" (*.nidora)");

QString dataFolder()
{
    return QDir::currentPath();
}

// Shows how far a long step has gone, once it has taken half a second; the
// window stays drawn meanwhile, and takes no input.
class StepProgress
{
public:
    StepProgress(QWidget *parent, const QString &text)
        : m_dialog(text, QString(), 0, 100, parent)
    {
        m_dialog.setObjectName(QStringLiteral("progressDialog"));
        m_dialog.setWindowTitle(Application::title());
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setCancelButton(nullptr);
        m_dialog.setMinimumDuration(500);
        m_dialog.setValue(0);
    }
    ~StepProgress() { m_dialog.reset(); }

    Keeping::Progress callback()
    {
        return [this](qint64 done, qint64 total) {
            const int max = int(qMax<qint64>(qMax(total, done), 1));
            m_dialog.setMaximum(max);
            m_dialog.setValue(int(qMin<qint64>(done, max - 1)));
        };
    }

private:
    QProgressDialog m_dialog;
};

void inform(QWidget *parent, const QString &text, const char *name)
{
    QMessageBox box(QMessageBox::Information, Application::title(), text, QMessageBox::Ok, parent);
    box.setObjectName(QLatin1String(name));
    runModal(box);
}

QString documentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return folder;
}

// Every text being typed is saved first: what the backup holds, or what
// goes to the archive, is what she sees. When save is required (the set is
// about to be put away), a failure stops the command.
QString saveTyping(TFNidora *form, bool required)
{
    QStringList failures;
    for (Table *table : form->data().tables()) {
        if (table->state() != Table::Edit && table->state() != Table::Insert)
            continue;
        try {
            table->post();
        } catch (const std::exception &error) {
            failures << QString::fromUtf8(error.what());
        }
    }
    if (!failures.isEmpty() && required)
        throw EDataSetError(QStringLiteral("Prima di continuare bisogna salvare i testi che stai scrivendo, ma non è "
                                           "stato possibile:\n%1\n\nNon è stato modificato nulla.")
                                .arg(failures.join(QLatin1Char('\n'))));
    return failures.join(QLatin1Char('\n'));
}

void saveBackupOf(TFNidora *form, const QString &folder, const QString &unsaved)
{
    QFileDialog dialog(form, QStringLiteral("Copia di sicurezza"), documentsFolder(),
                       QStringLiteral("Copia di Nidora") + kPattern);
    dialog.setObjectName(QStringLiteral("backupDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("nidora"));
    dialog.selectFile(Keeping::backupFileName(Clock::today()));
    const QString path = chooseFile(dialog);
    if (path.isEmpty())
        return;
    QString problem;
    {
        StepProgress progress(form, QStringLiteral("Copia di sicurezza in corso…"));
        problem = Keeping::makeBackup(folder, path, progress.callback());
    }
    if (!problem.isEmpty())
        throw EDataSetError(problem);
    QString text = QStringLiteral("La copia di sicurezza è stata salvata nel file \"%1\".\n\nTienila in un posto "
                                  "sicuro, ad esempio su una chiavetta USB: con \"Ripristina da una copia…\" "
                                  "Nidora riprende i dati da lì.")
                       .arg(QDir::toNativeSeparators(path));
    if (!unsaved.isEmpty())
        text += QStringLiteral("\n\nI testi che stavi scrivendo non sono nella copia, perché non è stato possibile "
                               "salvarli:\n%1")
                    .arg(unsaved);
    inform(form, text, "backupDoneBox");
}

// Puts the staged set in place of the current one: the tables close, the
// files change places, the tables open again and the window shows them.
void replaceDataSet(TFNidora *form, Keeping::StagedSet &staged, const QString &archiveName, const char *doneBox,
                    const QString &doneText)
{
    NidoraData &data = form->data();
    for (Table *table : data.tables())
        table->close();
    QString archivedTo;
    const QString problem = staged.install(archiveName, &archivedTo);
    // The window shows whatever set is in place now, the old one on failure.
    form->FormShow();
    if (!problem.isEmpty())
        throw EDataSetError(problem);
    inform(form, doneText.arg(QDir::toNativeSeparators(archivedTo)), doneBox);
}

QString restoreArchiveName()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))
           + QStringLiteral(" prima del ripristino");
}

void restoreFrom(TFNidora *form, const QString &backupFile, const QString &shownName)
{
    saveTyping(form, true);
    Keeping::StagedSet staged = [&] {
        StepProgress progress(form, QStringLiteral("Controllo della copia in corso…"));
        return Keeping::StagedSet::fromBackup(dataFolder(), backupFile, progress.callback());
    }();
    if (!staged.ready())
        throw EDataSetError(staged.problem());
    const QString question =
        QStringLiteral("La copia \"%1\" è integra.\n\nVuoi ripristinarla al posto dei dati attuali? I dati attuali "
                       "non vanno persi: sono spostati, senza modifiche, in una cartella dentro \"%2\", e restano "
                       "consultabili con \"Gravidanze archiviate…\".")
            .arg(shownName, QDir::toNativeSeparators(Keeping::archiveFolder(dataFolder())));
    if (!confirmBox(question, MessageKind::Warning, form))
        return;
    replaceDataSet(form, staged, restoreArchiveName(), "restoreDoneBox",
                   QStringLiteral("I dati sono stati ripristinati dalla copia.\n\nI dati di prima sono conservati "
                                  "nella cartella \"%1\"."));
}

} // namespace

namespace DataSetCommands {

QList<QAction *> install(TFNidora *form)
{
    struct Item
    {
        const char *name;
        QString text;
        void (*run)(TFNidora *);
    };
    const Item items[] = {
        {"CopiaSicurezza1", QStringLiteral("Copia di sicurezza…"), &backup},
        {"Ripristina1", QStringLiteral("Ripristina da una copia…"), &restore},
        {"NuovaGravidanza1", QStringLiteral("Nuova gravidanza…"), &newPregnancy},
        {"GravidanzeArchiviate1", QStringLiteral("Gravidanze archiviate…"), &showArchive},
    };
    QList<QAction *> actions;
    for (const Item &item : items) {
        auto *action = new QAction(item.text, form);
        action->setObjectName(QLatin1String(item.name));
        auto run = item.run;
        QObject::connect(action, &QAction::triggered, form, [form, run] { Application::guard([&] { run(form); }); });
        actions << action;
    }
    // At the end of each of the window's pop-up menus, below a line.
    const QList<QMenu *> menus{form->findChild<QMenu *>(QStringLiteral("PMSetup")),
                               form->findChild<QMenu *>(QStringLiteral("PMDatazione")),
                               form->findChild<QMenu *>(QStringLiteral("PMAppuntamenti"))};
    for (QMenu *menu : menus) {
        if (!menu)
            continue;
        menu->addSeparator();
        menu->addActions(actions);
    }
    return actions;
}

void backup(TFNidora *form)
{
    const QString unsaved = saveTyping(form, false);
    saveBackupOf(form, dataFolder(), unsaved);
}

void restore(TFNidora *form)
{
    QFileDialog dialog(form, QStringLiteral("Ripristina da una copia"), documentsFolder(),
                       QStringLiteral("Copia di Nidora") + kPattern + QStringLiteral(";;")
                           + QStringLiteral("Tutti i file") + QStringLiteral(" (*)"));
    dialog.setObjectName(QStringLiteral("restoreDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString path = chooseFile(dialog);
    if (path.isEmpty())
        return;
    restoreFrom(form, path, QDir::toNativeSeparators(path));
}

void newPregnancy(TFNidora *form)
{
    saveTyping(form, true);
    const QString archiveName = Keeping::archiveNameOf(dataFolder());
    const QString question =
        QStringLiteral("Vuoi iniziare una nuova gravidanza?\n\nI dati attuali (nome e date, note sui periodi e sulle "
                       "settimane, appuntamenti) saranno conservati senza modifiche nella cartella \"%1\", e "
                       "resteranno consultabili con \"Gravidanze archiviate…\".\n\nNidora ripartirà con la data di "
                       "oggi come ultima mestruazione, senza note e senza appuntamenti; il nome, i contatti e "
                       "l'intestazione delle stampe restano quelli di ora.")
            .arg(QDir::toNativeSeparators(QDir(Keeping::archiveFolder(dataFolder())).filePath(archiveName)));
    if (!confirmBox(question, MessageKind::Confirmation, form))
        return;
    Keeping::StagedSet staged = [&] {
        StepProgress progress(form, QStringLiteral("Preparazione della nuova gravidanza…"));
        return Keeping::StagedSet::newPregnancy(dataFolder(), Clock::today(), progress.callback());
    }();
    if (!staged.ready())
        throw EDataSetError(staged.problem());
    replaceDataSet(form, staged, archiveName, "newPregnancyDoneBox",
                   QStringLiteral("È iniziata una nuova gravidanza: imposta la data dell'ultima mestruazione.\n\n"
                                  "I dati di prima sono conservati nella cartella \"%1\"."));
}

void showArchive(TFNidora *form)
{
    ArchiveDialog dialog(form);
    runModal(dialog);
}

void restoreArchived(TFNidora *form, const QString &folder)
{
    saveTyping(form, true);
    // The archived set goes through a backup of its own, checked like any.
    const QString temp = QDir(dataFolder()).filePath(QStringLiteral(".nidora-da-archivio.nidora"));
    const QString problem = Keeping::makeBackup(folder, temp);
    if (!problem.isEmpty()) {
        QFile::remove(temp);
        throw EDataSetError(problem);
    }
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeTemp{temp};
    restoreFrom(form, temp, QFileInfo(folder).fileName());
}

void backupArchived(TFNidora *form, const QString &folder)
{
    saveBackupOf(form, folder, QString());
}

} // namespace DataSetCommands

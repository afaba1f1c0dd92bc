#include "ArchiveDialog.h"

#include "Application.h"
#include "DataSetCommands.h"
#include "DateFormat.h"
#include "F_Main.h"
#include "Keeping.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString dateText(const QDate &date)
{
    return date.isValid() ? DateFormat::formatDate(date) : QStringLiteral("—");
}

} // namespace

ArchiveDialog::ArchiveDialog(TFNidora *form)
    : QDialog(form), m_form(form)
{
    setObjectName(QStringLiteral("archiveDialog"));
    setWindowTitle(QStringLiteral("Gravidanze archiviate"));
    auto *layout = new QVBoxLayout(this);
    auto *where = new QLabel(QStringLiteral("Dati conservati nella cartella \"%1\":")
                                 .arg(QDir::toNativeSeparators(Keeping::archiveFolder(QDir::currentPath()))),
                             this);
    where->setWordWrap(true);
    layout->addWidget(where);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("archiveList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Cartella"), QStringLiteral("Nome"), QStringLiteral("Ultima mestruazione"),
                             QStringLiteral("Data presunta parto"), QStringLiteral("Note"),
                             QStringLiteral("Appuntamenti")});
    m_list->setAccessibleName(QStringLiteral("Gravidanze archiviate"));
    m_list->setMinimumSize(760, 220);
    layout->addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_open = button("openArchived", QStringLiteral("&Apri in sola lettura"));
    m_restore = button("restoreArchived", QStringLiteral("&Ripristina…"));
    m_save = button("saveArchived", QStringLiteral("&Salva come copia…"));
    buttons->addStretch();
    QPushButton *close = button("closeArchive", QStringLiteral("&Chiudi"));
    layout->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, this, [this] {
        Application::guard([this] {
            const QString folder = selectedFolder();
            if (!folder.isEmpty() && m_form->archiveViewer())
                m_form->archiveViewer()(folder);
        });
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        Application::guard([this] {
            const QString folder = selectedFolder();
            if (folder.isEmpty())
                return;
            DataSetCommands::restoreArchived(m_form, folder);
            fill();
        });
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        Application::guard([this] {
            const QString folder = selectedFolder();
            if (!folder.isEmpty())
                DataSetCommands::backupArchived(m_form, folder);
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ArchiveDialog::updateButtons);
    connect(m_list, &QTreeWidget::itemActivated, m_open, &QPushButton::click);
    fill();
}

void ArchiveDialog::fill()
{
    m_list->clear();
    const QList<Keeping::ArchivedSet> sets = Keeping::archivedSets(QDir::currentPath());
    for (const Keeping::ArchivedSet &set : sets) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, set.label);
        item->setData(0, Qt::UserRole, set.folder);
        if (!set.problem.isEmpty()) {
            item->setText(1, set.problem);
            continue;
        }
        item->setText(1, set.name);
        item->setText(2, dateText(set.lastPeriod));
        item->setText(3, dateText(set.dueDate));
        item->setText(4, QString::number(set.notes));
        item->setText(5, QString::number(set.visits));
    }
    if (sets.isEmpty()) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QStringLiteral("Nessuna gravidanza archiviata"));
        item->setFlags(Qt::NoItemFlags);
    }
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->resizeColumnToContents(c);
    if (!sets.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateButtons();
}

QString ArchiveDialog::selectedFolder() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

void ArchiveDialog::updateButtons()
{
    const bool chosen = !selectedFolder().isEmpty();
    m_open->setEnabled(chosen && m_form->archiveViewer() != nullptr);
    m_restore->setEnabled(chosen);
    m_save->setEnabled(chosen);
}

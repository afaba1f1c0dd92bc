#pragma once

#include "PreviewWindow.h"
#include "ReportBand.h"
#include "ReportDocument.h"
#include "Table.h"

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class ReportPrinter;

// A banded report over a table: a title band printed once at the top of the
// first page, then a detail band for every record the table lets one reach,
// in its order, then each sub-detail band over its own records. A band that
// does not fit the rest of a page starts the next, unless its text flows
// over the page's end (ReportBand). A page footer band prints at the foot of
// every page once all are laid out, so that it can name the page count.
// Sizes are millimetres; the page is portrait.
class Report : public QObject
{
    Q_OBJECT

public:
    explicit Report(const QString &name, QObject *parent = nullptr);
    ~Report() override;

    Table *dataSet() const { return m_dataSet; }
    void setDataSet(Table *table) { m_dataSet = table; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    QSizeF paperSize() const { return m_paperSize; }
    void setPaperSize(const QSizeF &size) { m_paperSize = size; }
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF &margins) { m_margins = margins; }

    // Adds a band as wide as the page between its margins.
    ReportBand *addBand(const QString &name, ReportBand::Type type, qreal height);
    ReportBand *band(ReportBand::Type type) const;

    // While the page footer prints: the page's number (from 1) and how many
    // pages the report has; 0 otherwise.
    int pageNumber() const { return m_pageNumber; }
    int pageCount() const { return m_pageCount; }

    // The name the preview offers when the report is saved ("Esami.pdf"
    // unless set).
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    // Runs through the data set from its first record to its end, filling
    // the bands, and leaves it on its last record. The bands print once even
    // when the data set has no record. Pages are announced as they are done.
    ReportDocument render();

    // The printer the report goes to, prepared on first use: the page of the
    // report, one copy, all pages, one-sided. Without the printing module,
    // nullptr and, in failure, the message for the user.
    ReportPrinter *printer(QString *failure = nullptr);

    // Renders the report into its print preview, shows it and returns; the
    // preview lives on its own (printing and saving from its own commands)
    // until it is closed, and the other windows stay usable. While a preview
    // of this report is on screen, brings it to the front instead.
    void preview();
    PreviewWindow *previewWindow() const { return m_preview; }

signals:
    void pageRendered(const ReportPage &page);
    void progressChanged(int recordsDone, int recordCount);

private:
    QPointer<Table> m_dataSet;
    QString m_title;
    QSizeF m_paperSize{210, 297};
    QMarginsF m_margins{10, 10, 10, 10};
    std::vector<std::unique_ptr<ReportBand>> m_bands;
    std::unique_ptr<ReportPrinter> m_printer;
    QPointer<PreviewWindow> m_preview;
    QString m_fileName = QStringLiteral("Esami.pdf");
    int m_pageNumber = 0;
    int m_pageCount = 0;
};

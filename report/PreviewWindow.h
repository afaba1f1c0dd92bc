#pragma once

#include "PreviewIcons.h"
#include "ReportDocument.h"

#include <QMainWindow>
#include <functional>

class PageView;
class QAction;
class QLabel;
class ReportPrinter;
class QProgressBar;
class QScrollArea;
class QToolBar;

// The print preview of a report: shows its pages one at a time while they
// are produced, zooms, pages through them, sets up the printer, prints, saves
// the report (PDF, or the program's own page format) and loads a saved one.
class PreviewWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum ZoomMode { ZoomFit, Zoom100, ZoomWidth };

    // The printer of the report, asked for when first needed: nullptr and
    // the message for the user when printing is not available.
    using PrinterSource = std::function<ReportPrinter *(QString *failure)>;

    explicit PreviewWindow(PrinterSource printer, QWidget *parent = nullptr);

    // Filling the preview while the report is produced.
    void beginDocument(const QSizeF &paperSize, const QString &title);
    void addPage(const ReportPage &page);
    void setProgress(int done, int total);
    void endDocument();
    bool isGenerating() const { return m_generating; }
    // The name offered when the report is saved.
    void setFileName(const QString &name) { m_fileName = name; }

    const ReportDocument &document() const { return m_document; }
    int currentPage() const { return m_current; } // 0-based, -1 with no page
    ZoomMode zoomMode() const { return m_zoomMode; }
    PageView *pageView() const { return m_view; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QToolBar *toolBar() const { return m_toolBar; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *pageLabel() const { return m_pageLabel; }

    // Without a dialog. Saving answers an empty string when the file was
    // written, else the message naming the file and the cause; loading
    // answers false when the file cannot be read.
    QString saveReportAs(const QString &fileName);
    bool loadReportFrom(const QString &fileName);

public slots:
    void zoomToFit();
    void zoomTo100();
    void zoomToWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void printerSetup();
    void print();
    void saveReport();
    void loadReport();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *addCommand(const QString &objectName, const QString &text, PreviewIcon icon, const QKeySequence &key,
                        void (PreviewWindow::*slot)());
    void showPage(int index);
    void applyZoom();
    void updateCommands();
    ReportPrinter *printerOrWarning();

    PrinterSource m_printerSource;
    ReportDocument m_document;
    QString m_title;
    QString m_fileName = QStringLiteral("Esami.pdf");
    int m_current = -1;
    bool m_generating = false;
    ZoomMode m_zoomMode = Zoom100;

    QToolBar *m_toolBar;
    QScrollArea *m_scroll;
    PageView *m_view;
    QProgressBar *m_progress;
    QLabel *m_pageLabel;
    QAction *m_first, *m_previous, *m_next, *m_last, *m_setup, *m_print, *m_save, *m_load;
};

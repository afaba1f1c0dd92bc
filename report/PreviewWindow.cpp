/*
 * Keeps a report's pages in m_document and draws one of them, m_current, in a PageView inside a
 * scroll area. A producer calls beginDocument, then addPage and setProgress as it goes, then
 * endDocument; loadReportFrom fills the same state from a file in one step. Both set m_current
 * back to -1, and showPage then moves it to a real page. updateCommands derives the enabled
 * actions and the page label from m_current, the page count and m_generating, so it has to run
 * after a change to any of them.
 */
#include "PreviewWindow.h"

#include "Dialogs.h"
#include "PageView.h"
#include "Printing.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Shared by the dialog's filter list and the comparison in saveReport, which recognises the PDF
// choice by this exact text.
const QString kPdfFilter = QStringLiteral("PDF document (*.pdf)");

QString nativeFilter()
{
    return QStringLiteral("Nidora report (*.%1)").arg(ReportDocument::nativeSuffix());
}

} // namespace

PreviewWindow::PreviewWindow(PrinterSource printer, QWidget *parent)
    : QMainWindow(parent), m_printerSource(std::move(printer))
{
    setWindowTitle(QStringLiteral("Print Preview"));
    // Closing the main window still ends the program while a preview is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_toolBar = addToolBar(QStringLiteral("Preview"));
    m_toolBar->setObjectName(QStringLiteral("previewToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));

    addCommand(QStringLiteral("zoomToFit"), QStringLiteral("Zoom to fit"), PreviewIcon::ZoomToFit, QKeySequence(),
               &PreviewWindow::zoomToFit);
    addCommand(QStringLiteral("zoom100"), QStringLiteral("100 %"), PreviewIcon::Zoom100, QKeySequence(),
               &PreviewWindow::zoomTo100);
    addCommand(QStringLiteral("zoomToWidth"), QStringLiteral("Zoom to width"), PreviewIcon::ZoomToWidth,
               QKeySequence(), &PreviewWindow::zoomToWidth);
    m_toolBar->addSeparator();
    m_first = addCommand(QStringLiteral("firstPage"), QStringLiteral("First page"), PreviewIcon::FirstPage,
                         QKeySequence::MoveToStartOfDocument, &PreviewWindow::firstPage);
    m_previous = addCommand(QStringLiteral("previousPage"), QStringLiteral("Previous page"),
                            PreviewIcon::PreviousPage, QKeySequence::MoveToPreviousPage,
                            &PreviewWindow::previousPage);
    m_next = addCommand(QStringLiteral("nextPage"), QStringLiteral("Next page"), PreviewIcon::NextPage,
                        QKeySequence::MoveToNextPage, &PreviewWindow::nextPage);
    m_last = addCommand(QStringLiteral("lastPage"), QStringLiteral("Last page"), PreviewIcon::LastPage,
                        QKeySequence::MoveToEndOfDocument, &PreviewWindow::lastPage);
    m_toolBar->addSeparator();
    m_setup = addCommand(QStringLiteral("printerSetup"), QStringLiteral("Printer setup"),
                         PreviewIcon::PrinterSetup, QKeySequence(), &PreviewWindow::printerSetup);
    m_print = addCommand(QStringLiteral("print"), QStringLiteral("Print"), PreviewIcon::Print, QKeySequence::Print,
                         &PreviewWindow::print);
    m_toolBar->addSeparator();
    m_save = addCommand(QStringLiteral("saveReport"), QStringLiteral("Save report"), PreviewIcon::Save,
                        QKeySequence::Save, &PreviewWindow::saveReport);
    m_load = addCommand(QStringLiteral("loadReport"), QStringLiteral("Load report"), PreviewIcon::Load,
                        QKeySequence::Open, &PreviewWindow::loadReport);
    m_toolBar->addSeparator();
    // No slot is passed: QWidget::close returns bool and so does not match the void member pointer
    // addCommand takes. It is connected separately below.
    QAction *close = addCommand(QStringLiteral("closePreview"), QStringLiteral("Close"), PreviewIcon::Close,
                                QKeySequence(Qt::Key_Escape), nullptr);
    connect(close, &QAction::triggered, this, &QWidget::close);
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(close)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_view = new PageView;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the view here, and the main window takes the scroll area
    // in setCentralWidget, so neither needs a parent when created.
    m_scroll->setWidget(m_view);
    // Tab goes from the last button to the page itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(m_scroll);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setMaximumWidth(160);
    // The range is 0 to 1 rather than 0 to 0, which Qt would show as a busy indicator.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(QStringLiteral("pageNumber"));
    statusBar()->addWidget(m_progress);
    statusBar()->addWidget(m_pageLabel, 1);

    // The available geometry leaves out task bars. On 1920 x 1040 the window becomes 900 wide, as
    // 1728 is over the cap, and 936 high.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(qMin(screen.width() * 9 / 10, 900), screen.height() * 9 / 10);
    // Must come last: it uses the actions, the page label and the view, whose pointers are set
    // only in the lines above.
    updateCommands();
}

// Builds one toolbar command: the action carries the text, shortcut and slot, and the tool button
// the toolbar made for it gets the focus and accessibility settings. An empty key leaves it
// without a shortcut, and a null slot leaves the connecting to the caller.
QAction *PreviewWindow::addCommand(const QString &objectName, const QString &text, PreviewIcon icon,
                                   const QKeySequence &key, void (PreviewWindow::*slot)())
{
    QAction *action = m_toolBar->addAction(previewIcon(icon), text);
    action->setObjectName(objectName);
    action->setToolTip(text);
    if (!key.isEmpty())
        action->setShortcut(key);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    QWidget *button = m_toolBar->widgetForAction(action);
    button->setObjectName(objectName + QStringLiteral("Button"));
    // Reached with Tab, and named for a screen reader, like any button.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(text);
    return action;
}

// ---- filling ---------------------------------------------------------------------------

void PreviewWindow::beginDocument(const QSizeF &paperSize, const QString &title)
{
    m_document = ReportDocument(paperSize);
    m_title = title;
    // With -1 the next addPage knows that it brings the first page and shows it.
    m_current = -1;
    // Keeps print, save and load disabled until endDocument, so that the document is not replaced
    // or output half filled.
    m_generating = true;
    m_view->clear();
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    // The new document may have another paper size, on which the fit and width zooms depend.
    applyZoom();
    updateCommands();
}

void PreviewWindow::addPage(const ReportPage &page)
{
    m_document.addPage(page);
    // Only the first page is shown by itself; later ones leave the reader on the page being read.
    if (m_current < 0)
        showPage(0);
    // Needed although showPage also does it: when page 2 arrives while page 1 is shown, Next
    // becomes enabled and the label turns to "Page 1 of 2".
    updateCommands();
}

void PreviewWindow::setProgress(int done, int total)
{
    // A total of 0 gives the range 0 to 1 with the value 0, an empty bar instead of a busy one.
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(total > 0 ? done : 0);
}

void PreviewWindow::endDocument()
{
    m_generating = false;
    // Fills the bar even when the total was 0 and no progress could be counted.
    m_progress->setValue(m_progress->maximum());
    updateCommands();
}

// ---- zoom and pages ----------------------------------------------------------------------

void PreviewWindow::zoomToFit()
{
    m_zoomMode = ZoomFit;
    applyZoom();
}

void PreviewWindow::zoomTo100()
{
    m_zoomMode = Zoom100;
    applyZoom();
}

void PreviewWindow::zoomToWidth()
{
    m_zoomMode = ZoomWidth;
    applyZoom();
}

// Works out the zoom in pixels per millimetre from the mode, the paper and the window, and hands
// it to the view. Called again whenever one of these changes.
void PreviewWindow::applyZoom()
{
    const QSizeF paper = m_document.paperSize();
    // The size the viewport would have without scroll bars, so the result does not depend on
    // whether bars happen to be showing now.
    const QSize area = m_scroll->maximumViewportSize();
    const qreal width = area.width() - 2 * PageView::kDeskMargin;
    const qreal height = area.height() - 2 * PageView::kDeskMargin;
    // Real size, also the value kept for Zoom100: at 96 dpi it is about 3.78, which makes a 210 mm
    // page about 794 pixels wide.
    qreal zoom = logicalDpiX() / 25.4;
    if (m_zoomMode == ZoomFit) {
        // The tighter direction decides. With 840 x 891 pixels for 210 x 297 mm the ratios are 4
        // and 3, so 3 is used and the whole page shows.
        zoom = qMin(width / paper.width(), height / paper.height());
    } else if (m_zoomMode == ZoomWidth) {
        // The page is then taller than the window: leave room for the scroll bar.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll->verticalScrollBar());
        zoom = (width - bar) / paper.width();
    }
    m_view->setZoom(zoom);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The 100 % zoom does not depend on the window's size; the other two do.
    if (m_zoomMode != Zoom100)
        applyZoom();
}

// The one place that moves m_current to a page. An index out of range changes nothing, so the
// paging slots can pass theirs unchecked: previousPage on the first page asks for -1, as does
// lastPage on an empty document.
void PreviewWindow::showPage(int index)
{
    if (index < 0 || index >= m_document.pageCount())
        return;
    m_current = index;
    m_view->setPage(m_document.page(index), m_document.paperSize());
    // A new page is read from its top, wherever the last one was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
    updateCommands();
}

void PreviewWindow::firstPage()
{
    showPage(0);
}

void PreviewWindow::previousPage()
{
    showPage(m_current - 1);
}

void PreviewWindow::nextPage()
{
    showPage(m_current + 1);
}

void PreviewWindow::lastPage()
{
    showPage(m_document.pageCount() - 1);
}

void PreviewWindow::updateCommands()
{
    const int count = m_document.pageCount();
    // With no page m_current is -1, which disables all four paging commands.
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current >= 0 && m_current < count - 1);
    m_last->setEnabled(m_current >= 0 && m_current < count - 1);
    m_print->setEnabled(!m_generating && count > 0);
    m_save->setEnabled(!m_generating && count > 0);
    // Loading replaces m_document, so it has to wait until the producer has stopped adding pages
    // to it.
    m_load->setEnabled(!m_generating);
    m_pageLabel->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(QString::number(m_current + 1), QString::number(count)) : QString());
    m_view->setAccessibleName(m_pageLabel->text());
}

// ---- printer ---------------------------------------------------------------------------------

ReportPrinter *PreviewWindow::printerOrWarning()
{
    QString failure;
    ReportPrinter *printer = m_printerSource ? m_printerSource(&failure) : nullptr;
    if (!printer)
        warningBox(QStringLiteral("Stampa"), failure, this);
    return printer;
}

void PreviewWindow::printerSetup()
{
    ReportPrinter *printer = printerOrWarning();
    if (!printer)
        return;
    // The dialog is destroyed when the command ends, although it has a parent; otherwise each use
    // would leave one behind until the window goes.
    const std::unique_ptr<QDialog> dialog = printer->pageSetupDialog(this);
    runModal(*dialog);
}

void PreviewWindow::print()
{
    // print is a public slot, so it can be called while its action is disabled.
    if (m_document.pageCount() == 0)
        return;
    ReportPrinter *printer = printerOrWarning();
    if (!printer)
        return;
    const std::unique_ptr<QDialog> dialog = printer->printDialog(m_document.pageCount(), this);
    if (runModal(*dialog) != QDialog::Accepted)
        return;
    const ReportPrinter::Job job = printer->startJob();
    m_document.print(*printer->device(), job.fromPage, job.toPage, job.copies);
}

// ---- files -----------------------------------------------------------------------------------------

void PreviewWindow::saveReport()
{
    QFileDialog dialog(this, QStringLiteral("Save report"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kPdfFilter, nativeFilter()});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Keeps the suffix added to a name typed without one in step with the chosen filter;
    // saveReportAs picks the format by that suffix.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter == kPdfFilter ? QStringLiteral("pdf") : ReportDocument::nativeSuffix());
    });
    dialog.selectFile(m_fileName);
    const QString fileName = chooseFile(dialog);
    if (fileName.isEmpty())
        return;
    const QString failure = saveReportAs(fileName);
    if (!failure.isEmpty())
        warningBox(QStringLiteral("Save report"), failure, this);
}

QString PreviewWindow::saveReportAs(const QString &fileName)
{
    // The suffix alone decides the format, in either case of letters. Any other name, even one
    // without a suffix, is written as PDF.
    if (QFileInfo(fileName).suffix().compare(ReportDocument::nativeSuffix(), Qt::CaseInsensitive) == 0)
        return m_document.save(fileName);
    return m_document.writePdf(fileName, m_title);
}

void PreviewWindow::loadReport()
{
    QFileDialog dialog(this, QStringLiteral("Load report"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({nativeFilter()});
    const QString fileName = chooseFile(dialog);
    if (fileName.isEmpty())
        return;
    if (!loadReportFrom(fileName)) {
        warningBox(QStringLiteral("Load report"),
                   QStringLiteral("The file %1 is not a saved report.").arg(QDir::toNativeSeparators(fileName)),
                   this);
    }
}

bool PreviewWindow::loadReportFrom(const QString &fileName)
{
    // Read into a document of its own first, so that a failed load leaves the report on screen
    // untouched.
    ReportDocument loaded;
    if (!loaded.load(fileName))
        return false;
    m_document = loaded;
    // Becomes the title of a PDF saved later. Only the last suffix is dropped, so a name like
    // "a.b.ext" gives "a.b".
    m_title = QFileInfo(fileName).completeBaseName();
    m_current = -1;
    m_view->clear();
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
    applyZoom();
    showPage(0);
    // showPage does nothing for a document without pages; this call still brings the commands and
    // the label up to date.
    updateCommands();
    return true;
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Sent after the base class has handled the event. A window set to delete itself on close
    // still exists at this point, so receivers may use it.
    emit closed();
}

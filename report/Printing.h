#pragma once

#include <QDialog>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

class QPagedPaintDevice;
class QWidget;

// Printing lives in a module of its own (printing/), loaded the first time a
// printer is needed: the program does not load the print support at every
// start only for the few times it prints. These interfaces are all the
// report engine knows of it; they are defined here in full, so that the
// module implements them without linking the engine.

// A printer set up for one report; it keeps its settings from one print to
// the next.
class ReportPrinter
{
public:
    // What the print dialog chose: pages counted from 1 (0: from the first,
    // or to the last) and how many copies the pages are painted.
    struct Job
    {
        int fromPage = 0;
        int toPage = 0;
        int copies = 1;
    };

    virtual ~ReportPrinter() = default;

    // The device the pages are painted on.
    virtual QPagedPaintDevice *device() = 0;
    // The page setup dialog and the print dialog over this printer, to run
    // modally; the print dialog offers pages 1 to pageCount.
    virtual std::unique_ptr<QDialog> pageSetupDialog(QWidget *parent) = 0;
    virtual std::unique_ptr<QDialog> printDialog(int pageCount, QWidget *parent) = 0;
    // After the print dialog was accepted: what to print. Positions on the
    // device are then measured from the paper's corner.
    virtual Job startJob() = 0;
};

// What the printing module offers.
class PrintingModule
{
public:
    virtual ~PrintingModule() = default;

    // A printer for a report on paper of this size (millimetres, portrait)
    // with these margins: one copy, all pages, one-sided.
    virtual std::unique_ptr<ReportPrinter> newPrinter(const QSizeF &paperSize, const QMarginsF &margins,
                                                      const QString &title) = 0;
};

// The function the module exports under this name answers its PrintingModule.
#define NIDORA_PRINTING_ENTRY "nidoraPrintingModule"
using PrintingEntry = PrintingModule *(*)();

namespace Printing {

// The printing module: the one linked into the program, else the module
// file loaded once from moduleFolders(). Without one, nullptr and, in
// failure, the message for the user naming the file.
PrintingModule *module(QString *failure = nullptr);

// The module file from the first of the folders that holds it.
PrintingModule *loadFrom(const QStringList &folders, QString *failure);

// Where the program looks for the module: its own folder (the build tree),
// then the installed layout's library folder, both found from the
// executable's folder. Never the working folder: that is the data folder.
QStringList moduleFolders();
QString moduleFileName();

// A program that links the printing code in uses it without loading the
// module (nullptr goes back to loading it).
void link(PrintingModule *linked);

} // namespace Printing

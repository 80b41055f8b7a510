#pragma once
/** @file qt_print_device.h The print job's device on a Qt printer: metrics from the printer's page layout,
 *  pages through a painter canvas, and a PDF output written beside its target and renamed over it, so
 *  that an aborted job leaves no half-written file. */
#include <memory>

#include <QPainter>
#include <QString>

#include "mainwindow/print_pages.h"

class QPrinter;
class TPainterCanvas;

class TQtPrintDevice : public TPrintDevice {
public:
    /** Prints on the printer (which must outlive the device). */
    explicit TQtPrintDevice(QPrinter &printer);
    ~TQtPrintDevice() override;

    TPrinterCaps Caps() const override;
    bool BeginDocument(const QString &title) override;
    bool NewPage() override;
    TCanvas &Canvas() override;
    bool EndDocument() override;
    void AbortDocument() override;
    QString ErrorText() const override { return Error; }

    /** Returns the caps of a printer's current page layout. */
    static TPrinterCaps CapsOf(const QPrinter &printer);

private:
    void Finish();

    QPrinter &Printer;
    QPainter Painter;
    std::unique_ptr<TPainterCanvas> PageCanvas;
    QString Target;     ///< the PDF file the user named; empty for a real printer
    QString TempName;   ///< the file the printer writes, in the private temporary folder
    QString Error;
};

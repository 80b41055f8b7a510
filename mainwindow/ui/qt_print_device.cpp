/** @file qt_print_device.cpp The print device on QPrinter. */
#include "mainwindow/ui/qt_print_device.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryFile>

#include "platform/painter_canvas.h"

TQtPrintDevice::TQtPrintDevice(QPrinter &printer) : Printer(printer) {}

TQtPrintDevice::~TQtPrintDevice()
{
    if (Painter.isActive())
        AbortDocument();
}

TPrinterCaps TQtPrintDevice::CapsOf(const QPrinter &printer)
{
    TPrinterCaps caps;
    const int resolution = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
    caps.PhysicalWidth = full.width();
    caps.PhysicalHeight = full.height();
    caps.OffsetX = paint.left() - full.left();
    caps.OffsetY = paint.top() - full.top();
    caps.PrintableWidth = paint.width();
    caps.PrintableHeight = paint.height();
    caps.PrintableWidthMm = paintMm.width();
    caps.PrintableHeightMm = paintMm.height();
    caps.PixelsPerInchX = resolution;
    caps.Landscape = layout.orientation() == QPageLayout::Landscape;
    return caps;
}

TPrinterCaps TQtPrintDevice::Caps() const
{
    return CapsOf(Printer);
}

bool TQtPrintDevice::BeginDocument(const QString &title)
{
    Error.clear();
    Printer.setDocName(title);
    Target.clear();
    TempName.clear();
    if (Printer.outputFormat() == QPrinter::PdfFormat && !Printer.outputFileName().isEmpty()) {
        Target = Printer.outputFileName();
        QTemporaryFile temp(QFileInfo(Target).absolutePath() + QStringLiteral("/.kavroplan-print-XXXXXX.pdf"));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            Error = temp.errorString();
            return false;
        }
        TempName = temp.fileName();
        temp.close();
        Printer.setOutputFileName(TempName);
    }
    if (!Painter.begin(&Printer)) {
        Error = QStringLiteral("The printer could not begin the document.");
        Finish();
        if (!TempName.isEmpty())
            QFile::remove(TempName);
        return false;
    }
    PageCanvas = std::make_unique<TPainterCanvas>(Painter);
    return true;
}

bool TQtPrintDevice::NewPage()
{
    if (!Printer.newPage()) {
        Error = QStringLiteral("The printer could not begin a new page.");
        return false;
    }
    return true;
}

TCanvas &TQtPrintDevice::Canvas()
{
    return *PageCanvas;
}

bool TQtPrintDevice::EndDocument()
{
    PageCanvas.reset();
    const bool ended = Painter.end();
    const QString temp = TempName;
    Finish();
    if (!ended) {
        Error = QStringLiteral("The printer could not end the document.");
        if (!temp.isEmpty())
            QFile::remove(temp);
        return false;
    }
    if (!temp.isEmpty() && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(Target).constData()) != 0) {
        Error = QStringLiteral("The printed file could not be renamed to %1.").arg(Target);
        QFile::remove(temp);
        return false;
    }
    return true;
}

void TQtPrintDevice::AbortDocument()
{
    PageCanvas.reset();
    if (Painter.isActive()) {
        Printer.abort();
        Painter.end();
    }
    const QString temp = TempName;
    Finish();
    if (!temp.isEmpty())
        QFile::remove(temp);
}

// Gives the printer back the file name the user chose.
void TQtPrintDevice::Finish()
{
    if (!Target.isEmpty())
        Printer.setOutputFileName(Target);
    TempName.clear();
}

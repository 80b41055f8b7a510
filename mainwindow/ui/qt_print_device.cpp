/** @file qt_print_device.cpp The print device on QPrinter. */
#include "mainwindow/ui/qt_print_device.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_names.h"
#include "platform/file_writing.h"
#include "platform/painter_canvas.h"
#include "platform/paths.h"

namespace QtPrintDeviceImpl {

// Creates an empty file for the printer in the process's private folder. The finished document is then
// written to the user's file as every file of the program is replaced (WriteFileAtomically): beside it,
// through a symbolic link to the file the link names, and renamed over it.
QString CreatePrintFile(QString &error)
{
    const QString folder = PrivateTempFolder();
    if (folder.isEmpty()) {
        error = QStringLiteral("The private temporary folder cannot be made.");
        return QString();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = folder + QStringLiteral("/print-") +
                             QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".pdf");
        const int fd = ::open(FileNameBytes(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) {
            error = QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
            return QString();
        }
    }
    error = QString::fromLocal8Bit(std::strerror(EEXIST)) + QLatin1Char('.');
    return QString();
}

// The printer keeps its paint engine from one document to the next, and the engine takes from a new
// painter only the state that differs from the painter's defaults: a transform or clip left by the
// last document (the rotation of its last label, say) would stay in force and move what the next one
// draws. Changing each once and setting it back hands the engine the defaults.
void RenewPainterState(QPainter &painter)
{
    painter.setTransform(QTransform::fromTranslate(1, 1));
    painter.resetTransform();
    painter.setClipRect(QRect(0, 0, 1, 1));
    painter.setClipping(false);
}

} // namespace QtPrintDeviceImpl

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
        // A name that cannot be written is said before anything is printed.
        const TFileWriteResult problem = FileWriteProblem(Target);
        if (!problem.Ok()) {
            Error = problem.Message;
            Target.clear();
            return false;
        }
        TempName = QtPrintDeviceImpl::CreatePrintFile(Error);
        if (TempName.isEmpty()) {
            Target.clear();
            return false;
        }
        Printer.setOutputFileName(TempName);
    }
    if (!Painter.begin(&Printer)) {
        Error = QStringLiteral("The printer could not begin the document.");
        Finish();
        if (!TempName.isEmpty())
            QFile::remove(TempName);
        return false;
    }
    QtPrintDeviceImpl::RenewPainterState(Painter);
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
    if (temp.isEmpty())
        return true;
    // The printed file is copied over in pieces: a large print is never held whole in memory.
    const TFileWriteResult written = WriteFileAtomically(Target, [&temp](const TFileContentSink &sink) {
        QFile printed(temp);
        if (!printed.open(QIODevice::ReadOnly))
            return printed.errorString();
        while (!printed.atEnd()) {
            const QByteArray piece = printed.read(int64_t(1) << 20);
            if (printed.error() != QFileDevice::NoError)
                return printed.errorString();
            if (!sink(piece))
                return QStringLiteral("stopped");
        }
        return QString();
    });
    QFile::remove(temp);
    if (!written.Ok()) {
        Error = written.Message;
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

/** @file picture_export.cpp The picture export: geometry, the retries at smaller scales, and the
 *  bitmap, JPEG and SVG writers. */
#include "mainwindow/picture_export.h"

#include <cmath>
#include <new>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSvgGenerator>

#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_trains.h"
#include "platform/file_writing.h"
#include "platform/jpeg_writer.h"
#include "platform/painter_canvas.h"

namespace PictureExportImpl {

int64_t PixelLimit = -1; // the staged shortage of memory; negative: none

void DrawExportPicture(TCanvas &canvas, const TRailway &plan, const TExportGeometry &geometry,
                       const TExportRequest &request)
{
    canvas.Pen.Color = clBlack;
    canvas.Brush.SetColor(clWhite);
    canvas.Brush.SetStyle(bsSolid);
    if (plan.Baseboard().PointCount() > 0)
        DrawBaseboardOutline(canvas, geometry.View, plan.Baseboard().GetPoints(), true, clBlue, 3);
    // A picture shows the plan, not what happens to be selected on the screen.
    TPlanDrawState state = request.Draw;
    state.ShowSelection = false;
    plan.Draw(canvas, geometry.View, true, false, state);
    DrawTrainsOver(canvas, geometry.View, plan, request.Draw, request.Trains);
}

TExportAttempt Cancelled()
{
    TExportAttempt attempt;
    attempt.Result.Cancelled = true;
    return attempt;
}

TExportAttempt ExportRaster(const TRailway &plan, const TExportRequest &request, const TExportGeometry &geometry)
{
    TExportAttempt attempt;
    // Only the JPEG's encoding takes long enough to show its progress.
    const bool showProgress = request.Progress && request.Format == TPictureFormat::Jpeg &&
                              geometry.Width * geometry.Height > ExportProgressPixels;
    if (showProgress && !request.Progress(0))
        return Cancelled();
    const bool memoryShort = PixelLimit >= 0 && geometry.Width * geometry.Height > PixelLimit;
    QImage picture = memoryShort ? QImage() : QImage(int(geometry.Width), int(geometry.Height), QImage::Format_RGB32);
    if (picture.isNull()) {
        attempt.OutOfMemory = true;
        return attempt;
    }
    picture.fill(Qt::white);
    {
        TPainterCanvas canvas(&picture);
        DrawExportPicture(canvas, plan, geometry, request);
    }
    if (request.Format != TPictureFormat::Jpeg) {
        // The bitmap writer stores a picture without alpha in 24 bits: the picture is written as drawn.
        attempt.Result = WriteImageReplacing(request.FileName, picture, "bmp");
        return attempt;
    }
    // A name that cannot be written is said before the picture is encoded.
    const TFileWriteResult problem = FileWriteProblem(request.FileName);
    if (!problem.Ok()) {
        attempt.Result.Message = problem.Message;
        return attempt;
    }
    // The progress shown is the encoder's; a stop asked for meanwhile writes nothing.
    bool stopped = false;
    TJpegProgress encoderProgress;
    if (showProgress)
        encoderProgress = [&](int32_t percent) {
            if (percent > 0 && !stopped && !request.Progress(percent))
                stopped = true;
        };
    const TJpegEncoding encoded = EncodeJpeg(picture, ExportJpegQuality, encoderProgress);
    if (stopped)
        return Cancelled();
    if (encoded.Bytes.isEmpty()) {
        attempt.OutOfMemory = encoded.OutOfMemory;
        attempt.Result.Message = QStringLiteral("%1: %2").arg(request.FileName, encoded.Error);
        return attempt;
    }
    attempt.Result = WriteFileReplacing(request.FileName, encoded.Bytes);
    return attempt;
}

TExportAttempt ExportSvg(const TRailway &plan, const TExportRequest &request, const TExportGeometry &geometry)
{
    TExportAttempt attempt;
    // A name that cannot be written is said before the drawing is made.
    const TFileWriteResult problem = FileWriteProblem(request.FileName);
    if (!problem.Ok()) {
        attempt.Result.Message = problem.Message;
        return attempt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        // At 96 pixels per inch, the CSS pixel: a browser shows the drawing at its pixel size.
        generator.setResolution(96);
        generator.setSize(QSize(int(geometry.Width), int(geometry.Height)));
        generator.setViewBox(QRect(0, 0, int(geometry.Width), int(geometry.Height)));
        // The generator writes its title as it is given: the file's name is made XML text here.
        generator.setTitle(QFileInfo(request.FileName).completeBaseName().toHtmlEscaped());
        generator.setDescription(QStringLiteral("Kavroplan"));
        TPainterCanvas canvas(&generator);
        // A viewer smooths what it draws: a one-pixel line on a pixel's edge would come out as two half-grey
        // rows, a dashed edge over an outline as a solid one. Strokes lie on the pixel centres, as the
        // smoothing plan view draws them, so that lines keep their colour and dashes their gaps.
        canvas.SetAntialiasing(true);
        // A drawing in lines, which a viewer enlarges at will: each piece drawn in full, not as the axis
        // a raster picture shows where it is narrower than a pixel.
        TExportGeometry full = geometry;
        full.View.CoarseRule = false;
        DrawExportPicture(canvas, plan, full, request);
    }
    buffer.close();
    attempt.Result = WriteFileReplacing(request.FileName, bytes);
    return attempt;
}

} // namespace PictureExportImpl

TExportGeometry ExportGeometry(const TRailway &plan, double margin, double factor)
{
    float fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;
    plan.GetExtents(fx0, fx1, fy0, fy1, false, false);
    double minX = fx0, maxX = fx1, minY = fy0, maxY = fy1;
    if (plan.Baseboard().PointCount() > 0) {
        float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        plan.Baseboard().GetBounds(bx0, bx1, by0, by1);
        if (plan.RailCount() == 0 && plan.FigureCount() == 0) {
            minX = bx0, maxX = bx1, minY = by0, maxY = by1;
        } else {
            minX = std::min<double>(minX, bx0), maxX = std::max<double>(maxX, bx1);
            minY = std::min<double>(minY, by0), maxY = std::max<double>(maxY, by1);
        }
        if (margin > 1)
            margin /= 2;
    }
    TExportGeometry geometry;
    geometry.View.Options = TDrawOptions::FromSettings();
    geometry.View.Zoom = factor;
    geometry.View.OffsetX = DRound(margin - minX);
    geometry.View.OffsetY = DRound(margin - minY);
    geometry.Width = DRound64((maxX * factor + margin * factor) - (minX * factor - margin * factor));
    geometry.Height = DRound64((maxY * factor + margin * factor) - (minY * factor - margin * factor));
    return geometry;
}

QString ExportFileName(const QString &fileName, TPictureFormat format)
{
    const char *extension = format == TPictureFormat::Jpeg ? ".jpg" : format == TPictureFormat::Svg ? ".svg" : ".bmp";
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    QString base = fileName;
    if (!suffix.isEmpty() && !info.fileName().startsWith(QLatin1Char('.')) )
        base.chop(suffix.size() + 1);
    return base + QLatin1String(extension);
}

TExportChoice ChooseExportFormat(const QString &typedName, TPictureFormat listed)
{
    const QString extension = TypedFileExtension(typedName);
    TExportChoice choice;
    if (extension.isEmpty()) {
        choice.Format = listed;
        choice.FileName = ExportFileName(typedName, listed);
        return choice;
    }
    struct TKnown {
        const char *Extension;
        TPictureFormat Format;
    };
    static const TKnown known[] = {{"bmp", TPictureFormat::Bitmap},
                                   {"jpg", TPictureFormat::Jpeg},
                                   {"jpeg", TPictureFormat::Jpeg},
                                   {"svg", TPictureFormat::Svg}};
    for (const TKnown &k : known) {
        if (extension == QLatin1String(k.Extension)) {
            choice.Format = k.Format;
            choice.FileName = typedName;
            return choice;
        }
    }
    choice.Refusal = QStringLiteral("The plan cannot be exported as \"%1\": pictures are written as bitmap files "
                                    "(.bmp), JPEG files (.jpg, .jpeg) or SVG drawings (.svg).")
                         .arg(QFileInfo(typedName).fileName());
    return choice;
}

QString ProposedExportName(const QString &planFileName)
{
    if (planFileName.isEmpty())
        return QStringLiteral("untitled.bmp");
    return ExportFileName(QFileInfo(planFileName).fileName(), TPictureFormat::Bitmap);
}

QString PictureSizeRefusal(int64_t width, int64_t height)
{
    if (width >= 1 && height >= 1 && width <= MaxExportSide && height <= MaxExportSide &&
        width * height <= MaxExportPixels)
        return QString();
    return TranslateFormat(QStringLiteral("$PictureTooLarge"), {width, height, MaxExportSide});
}

TExportResult RunExportAttempts(double first, const std::function<TExportAttempt(double factor)> &attempt,
                                const std::function<void()> &onRetry)
{
    TExportResult result;
    double factor = first;
    for (;;) {
        ++result.Attempts;
        TExportAttempt done;
        try {
            done = attempt(factor);
        } catch (const std::bad_alloc &) {
            done.OutOfMemory = true;
        }
        result.Factor = factor;
        if (!done.OutOfMemory) {
            static_cast<TOutputResult &>(result) = done.Result;
            return result;
        }
        if (result.Attempts >= MaxExportAttempts) {
            result.OutOfMemory = true;
            result.Message = Translate(QStringLiteral("$OutOfMemory"));
            return result;
        }
        factor *= 0.75;
        if (onRetry)
            onRetry();
    }
}

void SetExportPixelLimit(int64_t pixels)
{
    PictureExportImpl::PixelLimit = pixels;
}

TExportResult ExportPlanPicture(const TRailway &plan, const TExportRequest &request)
{
    using namespace PictureExportImpl;
    const double first = request.Factor > 0 ? request.Factor : request.Format == TPictureFormat::Svg ? 2.0 : 1.0;
    return RunExportAttempts(first, [&](double factor) {
        TExportGeometry geometry = ExportGeometry(plan, request.Margin, factor);
        geometry.View.Brushes = request.Brushes;
        geometry.View.LibrarySleeperWidth = request.LibrarySleeperWidth;
        TExportAttempt attempt;
        attempt.Result.Message = PictureSizeRefusal(geometry.Width, geometry.Height);
        if (!attempt.Result.Message.isEmpty())
            return attempt;
        return request.Format == TPictureFormat::Svg ? ExportSvg(plan, request, geometry)
                                                     : ExportRaster(plan, request, geometry);
    }, request.Retrying);
}

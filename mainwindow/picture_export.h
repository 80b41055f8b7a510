#pragma once
/** @file picture_export.h The plan as a picture file: a bitmap, a JPEG picture or an SVG drawing at a
 *  given number of pixels per plan millimetre, with a margin around the plan, drawn through a view of
 *  its own. Running out of memory retries at three quarters of the scale; a picture too large to be
 *  made is refused with its size before anything is allocated. */
#include <cstdint>
#include <functional>

#include <QString>

#include "foundation/plan_view.h"
#include "layout/plan_draw_state.h"
#include "mainwindow/output_files.h"

class TRailway;
class TRollingStock;

/** The picture kinds, numbered as the export dialog's filter entries. */
enum class TPictureFormat : int32_t {
    Bitmap = 1, ///< 24-bit Windows bitmap (.bmp)
    Jpeg = 2,   ///< JPEG, quality 75 (.jpg)
    Svg = 3,    ///< SVG drawing at twice the bitmap's scale (.svg)
};

/** JPEG compression quality of the export. */
inline constexpr int32_t ExportJpegQuality = 75;
/** Pixels above which a JPEG export shows the wait window with progress (a bitmap or SVG shows none). */
inline constexpr int64_t ExportProgressPixels = 5000000;
/** Largest picture side the export makes, pixels. */
inline constexpr int64_t MaxExportSide = 32767;
/** Largest picture the export makes, pixels (one GiB of 32-bit pixels). */
inline constexpr int64_t MaxExportPixels = int64_t(1) << 28;
/** Attempts at ever smaller scales before running out of memory is reported. */
inline constexpr int32_t MaxExportAttempts = 16;

/** Where the plan lies on the picture and how large the picture is. */
struct TExportGeometry {
    TPlanView View;     ///< offset and zoom of the picture
    int64_t Width = 0;  ///< pixels
    int64_t Height = 0; ///< pixels
};

/** Returns the picture's geometry: the plan's extents over the visible layers, united with the
 *  baseboard's bounds when it has points (the margin is then halved when above 1 mm), widened by the
 *  margin (mm) on every side, at `factor` pixels per mm. */
TExportGeometry ExportGeometry(const TRailway &plan, double margin, double factor);

/** Returns the name with the extension of the format (".bmp", ".jpg", ".svg") in place of its own. */
QString ExportFileName(const QString &fileName, TPictureFormat format);
/** The picture a typed export name asks for. */
struct TExportChoice {
    QString FileName;  ///< the name to write; empty when refused
    TPictureFormat Format = TPictureFormat::Bitmap;
    QString Refusal;   ///< why the name is refused (empty: not refused)
};
/** Chooses the picture for a name typed in the export dialog: an extension of a format the export
 *  writes (".bmp", ".jpg", ".jpeg", ".svg", in any case) chooses that format and the name stays as
 *  typed; a name without an extension takes the format chosen in the type list and its extension; any
 *  other extension is refused. */
TExportChoice ChooseExportFormat(const QString &typedName, TPictureFormat listed);
/** Returns the name the export dialog proposes: the plan's file name without folder with ".bmp", or
 *  "untitled.bmp" for an untitled plan. */
QString ProposedExportName(const QString &planFileName);

/** Returns the text that refuses a picture of width × height pixels; empty when it can be made. */
QString PictureSizeRefusal(int64_t width, int64_t height);

/** What one export draws besides the plan. */
struct TExportRequest {
    QString FileName;                 ///< the target; its extension is taken as given
    TPictureFormat Format = TPictureFormat::Bitmap;
    double Margin = 0;                ///< mm; the plan's widest track
    double Factor = 0;                ///< pixels per mm of the first attempt; 0: 1 (2 for SVG)
    TPlanDrawState Draw;              ///< what the plan drawing reads of the editor
    const TRollingStock *Trains = nullptr; ///< drawn over the plan while the train-running mode is on; none: none
    TBallastBrushes Brushes;          ///< roadbed brushes (none: grey)
    double LibrarySleeperWidth = 0;   ///< mm
    TOutputProgress Progress;         ///< progress of a large JPEG export; none: no progress
    std::function<void()> Retrying;   ///< told before each attempt that follows one that ran out of memory
};

/** The outcome of an export. */
struct TExportResult : TOutputResult {
    double Factor = 0;    ///< pixels per mm of the written picture
    int32_t Attempts = 0; ///< attempts made
    bool OutOfMemory = false; ///< every attempt ran out of memory
};

/** One attempt at a scale: Ok, a refusal or failure with its message, or out of memory (retried). */
struct TExportAttempt {
    TOutputResult Result;
    bool OutOfMemory = false;
};

/** Runs attempts at the factors first, first × 0.75, … until one does not run out of memory, at most
 *  MaxExportAttempts; `onRetry` is told before each further attempt. */
TExportResult RunExportAttempts(double first, const std::function<TExportAttempt(double factor)> &attempt,
                                const std::function<void()> &onRetry = {});

/** Stages a machine short of memory for tests: a bitmap or JPEG picture of more than `pixels` pixels
 *  cannot be made, as when the memory for it is not there; negative: no limit (the program's). */
void SetExportPixelLimit(int64_t pixels);

/** Writes the plan as a picture: baseboard outline, then the plan with its free-end markers, not
 *  clipped to any view. Bitmap and JPEG at 1 pixel per mm, SVG at 2, smaller after running out of
 *  memory. A failed, refused or cancelled export leaves any earlier file of that name as it was. */
TExportResult ExportPlanPicture(const TRailway &plan, const TExportRequest &request);

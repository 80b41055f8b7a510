#pragma once
/** @file output_files.h Writing the program's output files (pictures, pages) so that a failed or
 *  cancelled output never leaves a broken file at the user's name: each file is made whole and then
 *  written by WriteFileAtomically, beside its target (through a symbolic link, the file it names) and
 *  renamed over it. */
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

class QImage;

/** Reports progress of a long output, 0–100 percent; returns false when the user asked to stop. */
using TOutputProgress = std::function<bool(int32_t percent)>;

/** The outcome of writing one output. */
struct TOutputResult {
    bool Ok = false;
    bool Cancelled = false; ///< the user stopped it; no file was left behind
    QString Message;        ///< why it failed (empty when Ok or cancelled)
};

/** Writes bytes to the file through a temporary file beside it; a failure's message names the file and
 *  the system's reason. */
TOutputResult WriteFileReplacing(const QString &fileName, const QByteArray &bytes);
/** Writes a picture in a Qt image format ("bmp", "jpg" with the quality, "png") through a temporary
 *  file beside the target. */
TOutputResult WriteImageReplacing(const QString &fileName, const QImage &image, const char *format,
                                  int32_t quality = -1);

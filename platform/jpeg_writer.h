#pragma once
/** @file jpeg_writer.h JPEG encoding through libjpeg, with the encoder's own progress: the picture export
 *  shows how far the compression of a large picture has come. */
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QImage>
#include <QString>

/** Is told how far the encoding has come, 0–100 %, each value at most once and rising. */
using TJpegProgress = std::function<void(int32_t percent)>;

/** The outcome of an encoding. */
struct TJpegEncoding {
    QByteArray Bytes; ///< the JPEG file's bytes; empty when it failed
    QString Error;    ///< the encoder's reason when it failed
    bool OutOfMemory = false; ///< it failed for want of memory (a smaller picture may still be made)
};

/** Encodes the picture as a baseline JPEG file with 8-bit RGB samples at the quality (1–100; out-of-range
 *  values are clamped), telling `progress` (none: no one) what the encoder reports. A 32-bit picture is read
 *  as it lies in memory, without a copy. A null picture fails. */
TJpegEncoding EncodeJpeg(const QImage &picture, int32_t quality, const TJpegProgress &progress = {});

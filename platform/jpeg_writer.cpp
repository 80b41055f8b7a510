/** @file jpeg_writer.cpp The JPEG encoder over libjpeg: memory destination, RGB rows, progress monitor. */
#include "platform/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace JpegWriterImpl {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to the
// encoding's start. Nothing with a destructor lives between the setjmp and the calls that may jump.
struct TErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Back;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<TErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Back, 1);
}

// Warnings (a corrupt input cannot happen here: the rows are ours) are not printed on the console.
void OutputMessage(j_common_ptr) {}

struct TProgressManager {
    jpeg_progress_mgr Public;
    const TJpegProgress *Progress = nullptr;
    int32_t Last = -1;
};

// The encoder counts passes and units within a pass; the share done is reported in whole per cent, rising.
void ProgressMonitor(j_common_ptr info)
{
    auto *manager = reinterpret_cast<TProgressManager *>(info->progress);
    const jpeg_progress_mgr &p = manager->Public;
    if (p.total_passes <= 0 || p.pass_limit <= 0)
        return;
    const double done = (p.completed_passes + double(p.pass_counter) / double(p.pass_limit)) / p.total_passes;
    const int32_t percent = std::clamp(int32_t(done * 100), 0, 99);
    if (percent > manager->Last) {
        manager->Last = percent;
        (*manager->Progress)(percent);
    }
}

// The part that may jump back: plain data only. Returns false when libjpeg failed; `message` then holds why.
bool Compress(jpeg_compress_struct &info, TErrorManager &errors, jpeg_progress_mgr *progress, const QImage &rgb,
              int quality, unsigned char **buffer, unsigned long *size)
{
    if (setjmp(errors.Back))
        return false;
    // The creation clears every field but the error manager: the progress manager goes in after it.
    jpeg_create_compress(&info);
    info.progress = progress;
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    // A 32-bit pixel lies in memory as blue, green, red and a fourth byte on this little-endian machine.
    const bool wide = rgb.depth() == 32;
    info.input_components = wide ? 4 : 3;
    info.in_color_space = wide ? JCS_EXT_BGRX : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace JpegWriterImpl

TJpegEncoding EncodeJpeg(const QImage &picture, int32_t quality, const TJpegProgress &progress)
{
    using namespace JpegWriterImpl;
    TJpegEncoding result;
    if (picture.isNull()) {
        result.Error = QStringLiteral("no picture");
        return result;
    }
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit pixels are read as blue, green, red, x");
    const bool asItIs = picture.format() == QImage::Format_RGB888 || picture.format() == QImage::Format_RGB32;
    const QImage rgb = asItIs ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        result.Error = QStringLiteral("not enough memory");
        result.OutOfMemory = true;
        return result;
    }
    jpeg_compress_struct info{};
    TErrorManager errors{};
    info.err = jpeg_std_error(&errors.Public);
    errors.Public.error_exit = ErrorExit;
    errors.Public.output_message = OutputMessage;
    TProgressManager monitor{};
    if (progress) {
        monitor.Public.progress_monitor = ProgressMonitor;
        monitor.Progress = &progress;
    }
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(info, errors, progress ? &monitor.Public : nullptr, rgb, std::clamp(quality, 1, 100),
                             &buffer, &size);
    jpeg_destroy_compress(&info);
    if (ok && buffer) {
        result.Bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    } else {
        result.Error = QString::fromLocal8Bit(errors.Message);
        result.OutOfMemory = errors.Public.msg_code == JERR_OUT_OF_MEMORY;
    }
    std::free(buffer);
    if (ok && progress && monitor.Last < 100)
        progress(100);
    return result;
}

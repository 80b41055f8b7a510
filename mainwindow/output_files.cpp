/** @file output_files.cpp Output files written beside their target and renamed over it. */
#include "mainwindow/output_files.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace OutputFilesImpl {

/** Writes through a file beside `fileName` that replaces it only when `write` succeeded and the file committed;
 *  `write` gives false with its error text. */
template <typename Write> TOutputResult WriteReplacing(const QString &fileName, Write write)
{
    TOutputResult result;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Message = file.errorString();
        return result;
    }
    if (!write(file, result.Message)) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.Message = file.errorString();
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace OutputFilesImpl

TOutputResult WriteFileReplacing(const QString &fileName, const QByteArray &bytes)
{
    return OutputFilesImpl::WriteReplacing(fileName, [&](QSaveFile &file, QString &message) {
        if (file.write(bytes) == bytes.size())
            return true;
        message = file.errorString();
        return false;
    });
}

TOutputResult WriteImageReplacing(const QString &fileName, const QImage &image, const char *format, int32_t quality)
{
    return OutputFilesImpl::WriteReplacing(fileName, [&](QSaveFile &file, QString &message) {
        QImageWriter writer(&file, format);
        if (quality >= 0)
            writer.setQuality(quality);
        if (writer.write(image))
            return true;
        message = writer.errorString();
        return false;
    });
}

/** @file output_files.cpp Output files made whole in memory and then written as every file of the
 *  program is replaced: beside their target, and renamed over it. */
#include "mainwindow/output_files.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "platform/file_writing.h"

TOutputResult WriteFileReplacing(const QString &fileName, const QByteArray &bytes)
{
    TOutputResult result;
    const TFileWriteResult written = WriteFileAtomically(fileName, bytes);
    result.Ok = written.Ok();
    result.Message = written.Message;
    return result;
}

TOutputResult WriteImageReplacing(const QString &fileName, const QImage &image, const char *format, int32_t quality)
{
    // A name that cannot be written is said before the picture is encoded.
    const TFileWriteResult problem = FileWriteProblem(fileName);
    if (!problem.Ok())
        return TOutputResult{false, false, problem.Message};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return TOutputResult{false, false, writer.errorString()};
    buffer.close();
    return WriteFileReplacing(fileName, bytes);
}

/** @file output_files.cpp Output files made whole in memory and then written as every file of the
 *  program is replaced: beside their target, and renamed over it. */
#include "mainwindow/output_files.h"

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
    const TFileWriteResult written = WriteImageAtomically(fileName, image, format, quality);
    return TOutputResult{written.Ok(), false, written.Message};
}

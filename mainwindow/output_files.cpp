/** @file output_files.cpp Output files written beside their target and renamed over it. */
#include "mainwindow/output_files.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

TOutputResult WriteFileReplacing(const QString &fileName, const QByteArray &bytes)
{
    TOutputResult result;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        result.Message = file.errorString();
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

TOutputResult WriteImageReplacing(const QString &fileName, const QImage &image, const char *format, int32_t quality)
{
    TOutputResult result;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Message = file.errorString();
        return result;
    }
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        result.Message = writer.errorString();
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

#pragma once
/** @file pdf_pages.h Reading back the pages of a PDF file Qt wrote: their sizes from the file, and their
 *  pictures as a user's viewer draws them (poppler's pdftoppm, which the set-up installs) and their text. */
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

namespace KavroTest {

/** Returns the media boxes of a PDF's page objects, in points, in file order; none when unreadable. */
inline std::vector<QSizeF> PdfPageSizes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    std::vector<QSizeF> sizes;
    const QRegularExpression page(QStringLiteral("/Type /Page\\b(?!s)[^>]*?/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (auto it = page.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return sizes;
}

/** Draws one page (from 1) of a PDF with pdftoppm at `dpi` dots per inch, without smoothing, so that
 *  thin lines stay whole pixels. Returns a null picture, with the reason in `error`, when the tool is
 *  missing or fails. */
inline QImage PdfPageImage(const QString &fileName, int page, int dpi, QString &error)
{
    QTemporaryDir folder;
    const QString prefix = QDir(folder.path()).filePath(QStringLiteral("page"));
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-aa"), QStringLiteral("no"),
                                             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-r"), QString::number(dpi),
                                             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), QStringLiteral("-singlefile"), fileName, prefix});
    if (!tool.waitForStarted(10000)) {
        error = QStringLiteral("pdftoppm (poppler-utils) did not start: ") + tool.errorString();
        return {};
    }
    tool.waitForFinished(60000);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        error = QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return {};
    }
    QImage picture(prefix + QStringLiteral(".png"));
    if (picture.isNull())
        error = QStringLiteral("pdftoppm wrote no picture");
    return picture.convertToFormat(QImage::Format_RGB32);
}

/** Returns the text of a PDF's pages as pdftotext (poppler) reads it, words in their reading order; empty,
 *  with the reason in `error`, when the tool is missing or fails. */
inline QString PdfText(const QString &fileName, QString &error)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    if (!tool.waitForStarted(10000)) {
        error = QStringLiteral("pdftotext (poppler-utils) did not start: ") + tool.errorString();
        return {};
    }
    tool.waitForFinished(60000);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        error = QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace KavroTest

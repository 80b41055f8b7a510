#pragma once
/** @file pdf_pages.h Reading back the pages of a PDF file Qt wrote. */
#include <vector>

#include <QFile>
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

} // namespace KavroTest

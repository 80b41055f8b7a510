/*
 * Checks a drawn picture against its stored counterpart in one pass over the pixels. Both are
 * brought to the same format first, so the loop compares plain colours; it counts the differing
 * pixels and marks each in a second image. Files are written only when the count exceeds the
 * allowed share, or when the caller's environment asks for new goldens, in which case nothing is
 * compared.
 */
#include "tests/golden_pictures.h"

#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace KavroTest {

void ExpectLikeGolden(const QImage &actual, const QString &folder, const QString &name)
{
    const QString goldenPath = FixturePath(folder + QStringLiteral("/golden/") + name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("KAVRO_UPDATE_GOLDENS") == 1) {
        QDir().mkpath(QFileInfo(goldenPath).path());
        ASSERT_TRUE(actual.save(goldenPath)) << goldenPath.toStdString();
        return;
    }
    QImage golden(goldenPath);
    ASSERT_FALSE(golden.isNull()) << "missing golden " << goldenPath.toStdString();
    // RGB32 carries no transparency, so alpha plays no part in the comparison.
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage drawn = actual.convertToFormat(QImage::Format_RGB32);
    // The loop reads the golden at the drawn picture's coordinates, so unequal sizes must stop
    // here.
    ASSERT_EQ(golden.size(), drawn.size());
    QImage diff(drawn.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    qint64 differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb g = golden.pixel(x, y);
            if (std::abs(qRed(a) - qRed(g)) > GoldenChannelTolerance ||
                std::abs(qGreen(a) - qGreen(g)) > GoldenChannelTolerance ||
                std::abs(qBlue(a) - qBlue(g)) > GoldenChannelTolerance) {
                ++differing;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    const double share = double(differing) / (double(drawn.width()) * drawn.height());
    // At 100 × 100 pixels, 10 differing pixels still pass and 11 fail.
    if (share > GoldenPixelShareTolerance) {
        const QString out = OutputDir(folder) + QLatin1Char('/') + name;
        drawn.save(out + QStringLiteral(".actual.png"));
        diff.save(out + QStringLiteral(".diff.png"));
        ADD_FAILURE() << name.toStdString() << ": " << differing << " pixels differ (" << share * 100
                      << " %); see " << out.toStdString() << ".actual.png and .diff.png";
    }
}

} // namespace KavroTest

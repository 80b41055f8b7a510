#pragma once
/** @file golden_pictures.h Comparing a picture drawn by a test with its reviewed golden picture. */
#include <QImage>
#include <QString>

namespace KavroTest {

/** A pixel differs when a channel differs by more than this. */
constexpr int GoldenChannelTolerance = 48;
/** A picture passes with at most this share of differing pixels: text rendering may move a few edge
 *  pixels, while a changed label already changes about twice this share of a small picture. */
constexpr double GoldenPixelShareTolerance = 0.001;

/**
 * Compares the picture with tests/fixtures/<folder>/golden/<name>.png within the tolerances above and
 * adds a test failure when it differs; the picture drawn and a red map of the differing pixels then go
 * to build/test-output/<folder>/. With KAVRO_UPDATE_GOLDENS=1 the picture is written as the new golden
 * instead (review it before committing).
 */
void ExpectLikeGolden(const QImage &actual, const QString &folder, const QString &name);

} // namespace KavroTest

/*
 * Supplies the tests with paths, little-endian bytes, whole-file access, sample metrics and an
 * OpenGL probe. The two path functions start from directories fixed by macros at compile time, and
 * of these two only OutputDir changes the disk. No state is kept between calls.
 */
#include "tests/test_support.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QtEndian>
#include <gtest/gtest.h>

#include "track/rail.h"

namespace KavroTest {

QString OutputDir(const QString &folder)
{
    const QString path = QStringLiteral(KAVRO_TEST_OUTPUT_DIR "/") + folder;
    QDir().mkpath(path);
    return path;
}

QString FixturePath(const QString &relative)
{
    return QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/") + relative;
}

QByteArray LittleEndian32(int32_t value)
{
    const int32_t le = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&le), 4);
}

QByteArray LittleEndianFloat(float value)
{
    uint32_t bits = 0;
    // The bit pattern is copied, not converted, so that the byte order is set on an integer: 1.0f
    // is 0x3F800000 and gives 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    const uint32_t le = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&le), 4);
}

QByteArray ReadFileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteFileBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    // A failing ASSERT returns from this function only; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TRailMetrics H0TrackMetrics(float railWidth, float railHeight, float sleeperWidth, float sleeperHeight,
                            float sleeperDepth, const QString &producer)
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.ScaleName = QStringLiteral("H0");
    m.RailWidth = railWidth;
    m.RailHeight = railHeight;
    m.SleeperWidth = sleeperWidth;
    m.SleeperHeight = sleeperHeight;
    m.SleeperDepth = sleeperDepth;
    m.Producer = producer;
    return m;
}

bool OpenGlCoreAvailable()
{
    QOpenGLContext context;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context.setFormat(format);
    // A context can be created with a lower version than asked for, hence the comparison.
    return context.create() && context.format().version() >= qMakePair(3, 3);
}

} // namespace KavroTest

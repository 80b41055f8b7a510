#pragma once
/** @file test_support.h Paths the tests write pictures to and read fixtures from. */
#include <cstdint>
#include <ostream>

#include <QByteArray>

#include <QString>

struct TRailMetrics;

namespace KavroTest {

/** Returns the folder build/test-output/<folder>, created when missing. */
QString OutputDir(const QString &folder);

/** Returns the full path of a file below tests/fixtures/. */
QString FixturePath(const QString &relative);

/** Returns the four little-endian bytes of a 32-bit integer, as binary records store it. */
QByteArray LittleEndian32(int32_t value);
/** Returns the four little-endian bytes of a single-precision number. */
QByteArray LittleEndianFloat(float value);
/** Returns a file's bytes, or "<unreadable>" when it cannot be read. */
QByteArray ReadFileBytes(const QString &name);
/** Writes bytes to a file, failing the test when that does not work. */
void WriteFileBytes(const QString &name, const QByteArray &bytes);

/** Returns H0 track metrics (gauge 16.5 mm at scale 87, scale name "H0") with the given rail head and
 *  sleeper sizes (mm) and producer; every other field keeps its default. */
TRailMetrics H0TrackMetrics(float railWidth, float railHeight, float sleeperWidth, float sleeperHeight,
                            float sleeperDepth, const QString &producer = {});

/** Returns whether an OpenGL 3.3 core context opens here (the GL tests skip themselves without one). */
bool OpenGlCoreAvailable();

} // namespace KavroTest

/** Prints a QString readably in test failure messages (found by argument-dependent lookup). */
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

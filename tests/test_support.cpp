#include "tests/test_support.h"

#include <QDir>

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

} // namespace KavroTest

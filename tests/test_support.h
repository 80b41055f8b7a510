#pragma once
/** @file test_support.h Paths the tests write pictures to and read fixtures from. */
#include <ostream>

#include <QString>

namespace KavroTest {

/** Returns the folder build/test-output/<folder>, created when missing. */
QString OutputDir(const QString &folder);

/** Returns the full path of a file below tests/fixtures/. */
QString FixturePath(const QString &relative);

} // namespace KavroTest

/** Prints a QString readably in test failure messages (found by argument-dependent lookup). */
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

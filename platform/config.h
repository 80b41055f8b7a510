#pragma once
/** @file config.h Built-in keys and secret texts, each overridable by a line of "kavroplan.conf" in the
 *  data folder. The file is only ever read, never written by the program, and its values are never logged. */
#include <QString>

/** Returns the full path of "kavroplan.conf" in the data folder, or an empty text when there is no data
 *  folder. */
QString ConfigFilePath();

/** Returns the value of the key in "kavroplan.conf", or builtIn when the file, the key or a value is
 *  missing.
 *
 *  The file is INI-like, UTF-8: "key=value" lines; blank lines and lines starting with ";" or "#" are
 *  ignored. A key below a "[Section]" line other than "[General]" is named "Section/key". Key and value
 *  are trimmed of surrounding blanks; a value wholly enclosed in double quotes loses the quotes and keeps
 *  its inner text exactly. The last line of a key wins. An empty value counts as missing: an empty secret
 *  is never usable and must not silently replace the built-in one. A file larger than 64 KiB is not read.
 *  @param key the key, compared exactly (case-sensitive). */
QString ConfigText(const QString &key, const QString &builtIn);

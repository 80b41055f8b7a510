/** @file module_file_test.cpp The module file reader: head, frame, keys, kinds and blocks, line ends, the
 *  size limit, and the two folders the modules come from. */
#include <optional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "simulation/module_file.h"
#include "tests/test_support.h"

namespace {

// Checks the module file reader first on texts held in memory and then on real files. The
// in-memory tests turn a literal into lines, wrap them as a module text and ask it for its header
// or for a named block. The file tests write into temporary folders to check the size limit,
// unreadable paths and how the user and shipped folders merge. The last test runs the same path,
// from reading lines to header and blocks, on a module in the program folder, so it needs that
// folder's ext files at run time. The literals are zero-terminated, so a zero byte would cut a
// text short.
TModuleText TextOf(const char *utf8)
{
    return TModuleText(SplitModuleLines(QByteArray(utf8)));
}

// Each row is a whole file and the header it must yield; an empty Expected means that CheckModule
// must refuse the text. When ModMenuName is absent the caption equals the name, as the plain row
// shows with "Trains" twice.
TEST(ModuleFileReader, HeaderOfEachFileShape)
{
    struct Case {
        const char *What;
        const char *File;
        std::optional<TModuleHeader> Expected;
    };
    // The refused rows mostly change one thing in a valid file, so a failure points at one rule.
    // The kinds 1000 and 1003 sit directly outside the accepted 1001 and 1002. A value runs from
    // the first equals sign to the end of its line: "modmenuname=x=y" gives the caption "x=y". The
    // mixed line-end row has a lone CR between ModID and ModName, which must split them just as CR
    // LF does.
    const Case cases[] = {
        {"plain", "# Drelm Extension Module\nModID=1001\nModName=Trains\n# Drelm PEM EOF",
         TModuleHeader{1001, "Trains", "Trains"}},
        {"head up to the data line, blank lines around the frame",
         "Read me first.\n\n<--DATA-->\n\n  \n# Drelm Extension Module\nModID=1002\nModName=Add\nModMenuName=&Add on\n"
         "# Drelm PEM EOF\n\n\t\n",
         TModuleHeader{1002, "Add", "&Add on"}},
        {"blank lines before a file without head", "\n\n# Drelm Extension Module\nModID=1001\nModName=A\n# Drelm PEM EOF\n",
         TModuleHeader{1001, "A", "A"}},
        {"data line first: kept, so no header", "\n<--DATA-->\n# Drelm Extension Module\nModID=1001\nModName=A\n# Drelm PEM EOF",
         std::nullopt},
        {"header in another letter case", "# drelm extension module\nModID=1001\nModName=A\n# Drelm PEM EOF", std::nullopt},
        {"header with a trailing blank", "# Drelm Extension Module \nModID=1001\nModName=A\n# Drelm PEM EOF", std::nullopt},
        {"end line in another letter case", "# Drelm Extension Module\nModID=1001\nModName=A\n# DRELM PEM EOF", std::nullopt},
        {"a line after the end line", "# Drelm Extension Module\nModID=1001\nModName=A\n# Drelm PEM EOF\nx", std::nullopt},
        {"no end line", "# Drelm Extension Module\nModID=1001\nModName=A\n", std::nullopt},
        {"kind 1000", "# Drelm Extension Module\nModID=1000\nModName=A\n# Drelm PEM EOF", std::nullopt},
        {"kind 1003", "# Drelm Extension Module\nModID=1003\nModName=A\n# Drelm PEM EOF", std::nullopt},
        {"kind no number", "# Drelm Extension Module\nModID=x\nModName=A\n# Drelm PEM EOF", std::nullopt},
        {"no kind", "# Drelm Extension Module\nModName=A\n# Drelm PEM EOF", std::nullopt},
        {"no name", "# Drelm Extension Module\nModID=1001\nModMenuName=A\n# Drelm PEM EOF", std::nullopt},
        {"keys in any letter case, the first line of a key wins",
         "# Drelm Extension Module\nmodid=1002\nMODNAME=First\nModName=Second\nmodmenuname=x=y\n# Drelm PEM EOF",
         TModuleHeader{1002, "First", "x=y"}},
        {"CR LF and CR line ends", "# Drelm Extension Module\r\nModID=1001\rModName=A\r\n# Drelm PEM EOF\r\n",
         TModuleHeader{1001, "A", "A"}},
        {"byte-order mark", "\xEF\xBB\xBF# Drelm Extension Module\nModID=1001\nModName=A\n# Drelm PEM EOF",
         TModuleHeader{1001, "A", "A"}},
        {"empty file", "", std::nullopt},
        {"blank lines only", "\n \n\n", std::nullopt},
        {"bytes that are no UTF-8", "\xFF\xFE\x80\n# Drelm PEM EOF", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const std::optional<TModuleHeader> header = CheckModule(TextOf(c.File));
        // Both sides must agree on whether there is a header before either is dereferenced; after
        // the skip below, both are known to hold a value. A mismatch ends the whole test, so later
        // rows are not run.
        ASSERT_EQ(header.has_value(), c.Expected.has_value());
        if (!header)
            continue;
        EXPECT_EQ(header->Kind, c.Expected->Kind);
        EXPECT_EQ(header->Name, c.Expected->Name);
        EXPECT_EQ(header->Caption, c.Expected->Caption);
    }
}

TEST(ModuleFileReader, BlocksAreWholeTagLinesInAnyLetterCase)
{
    // The tags are deliberately uneven. "Open1 " keeps its trailing blank because content lines
    // are returned unchanged, while "<Spaced> " is no opening tag because of its blank. The
    // closing line of Backwards comes before its opening one and Open has none at all, so neither
    // forms a block, even though closing tags of other names follow.
    const TModuleText text = TextOf("# Drelm Extension Module\n"
                                    "<Kept>\nFile1\nOpen1 \n</Kept>\n"
                                    "<empty>\n</EMPTY>\n"
                                    "</Backwards>\nx\n<Backwards>\n"
                                    "<Open>\ny\n"
                                    "<Spaced> \nz\n</Spaced>\n"
                                    "<Twice>\na\n</Twice>\n<Twice>\nb\n</Twice>\n"
                                    "# Drelm PEM EOF");
    struct Case {
        const char *Name;
        // An empty list and no value mean different things: a block with nothing between its tags
        // is found and empty, as with "Empty", whereas a missing or unclosed one gives no value.
        std::optional<QStringList> Expected;
    };
    const Case cases[] = {
        {"Kept", QStringList{"File1", "Open1 "}},
        {"KEPT", QStringList{"File1", "Open1 "}},
        {"Empty", QStringList{}},
        {"Backwards", std::nullopt},
        {"Open", std::nullopt},
        {"Spaced", std::nullopt},
        {"Twice", QStringList{"a"}},
        {"Missing", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(text.Block(QString::fromLatin1(c.Name)), c.Expected);
    }
    // Unpaired tags between the header and end lines leave the frame itself valid.
    EXPECT_TRUE(text.Framed());
}

TEST(ModuleFileReader, ReadingAFileIsBounded)
{
    // QTemporaryDir deletes its folder and everything in it when it goes out of scope, so the
    // large files below do not outlive the test.
    QTemporaryDir folder;
    const QString valid = folder.filePath(QStringLiteral("valid.ext"));
    KavroTest::WriteFileBytes(valid, "# Drelm Extension Module\r\nModID=1001\r\nModName=A\r\n# Drelm PEM EOF\r\n");
    const std::optional<QStringList> lines = ReadModuleLines(valid);
    ASSERT_TRUE(lines);
    // The final CR LF ends the fourth line and adds no empty fifth one; no CR may remain at the
    // end of a line either.
    EXPECT_EQ(*lines, (QStringList{"# Drelm Extension Module", "ModID=1001", "ModName=A", "# Drelm PEM EOF"}));

    // At the limit a file is read; one byte more and it is refused unread.
    const QString atLimit = folder.filePath(QStringLiteral("at_limit.ext"));
    // The content is a single line of letters with no header or end line. Reading succeeds all the
    // same, because the frame is judged by CheckModule and not while reading.
    KavroTest::WriteFileBytes(atLimit, QByteArray(ModuleFileMaxBytes, 'a'));
    EXPECT_TRUE(ReadModuleLines(atLimit));
    const QString tooLarge = folder.filePath(QStringLiteral("too_large.ext"));
    KavroTest::WriteFileBytes(tooLarge, QByteArray(ModuleFileMaxBytes + 1, 'a'));
    EXPECT_FALSE(ReadModuleLines(tooLarge));

    EXPECT_FALSE(ReadModuleLines(folder.filePath(QStringLiteral("missing.ext"))));
    // The folder must really exist, otherwise the next check would only repeat the missing-file
    // case. A path that names a directory gives no lines, even with the module extension.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.ext")));
    EXPECT_FALSE(ReadModuleLines(folder.filePath(QStringLiteral("folder.ext"))));
}

TEST(ModuleFileFolders, AUserFileReplacesTheShippedFileOfItsName)
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    for (const char *name : {"a.ext", "b.ext", "notes.txt"})
        KavroTest::WriteFileBytes(shipped.filePath(QString::fromLatin1(name)), "x");
    for (const char *name : {"b.ext", "c.ext", "readme"})
        KavroTest::WriteFileBytes(user.filePath(QString::fromLatin1(name)), "x");
    // A directory whose name ends like a module file must not be listed.
    ASSERT_TRUE(QDir(user.path()).mkdir(QStringLiteral("sub.ext")));

    // The comparison covers paths and order. b.ext is in both folders and appears once, with the
    // user's path, between a.ext from the shipped folder and c.ext from the user's. The names
    // without the .ext ending are left out.
    EXPECT_EQ(FindAllModuleFiles(user.path(), shipped.path()),
              (QStringList{shipped.filePath("a.ext"), user.filePath("b.ext"), user.filePath("c.ext")}));
    // Folders that don't exist count as empty ones.
    EXPECT_EQ(FindAllModuleFiles(user.filePath("missing"), shipped.filePath("missing")), QStringList());
}

TEST(ShippedTrainRunningModule, LoadsAsTheTrainRunningKindWithItsGlyphs)
{
    // The macro must expand to a string literal, since QStringLiteral takes nothing else; the
    // slash is added here, so the paths below are relative to the program folder.
    const QString program = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/");
    const std::optional<QStringList> lines = ReadModuleLines(program + QStringLiteral("ext/Pyxo.ext"));
    ASSERT_TRUE(lines);
    const TModuleText text(*lines);
    const std::optional<TModuleHeader> header = CheckModule(text);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Kind, ModuleKindTrainRunning);
    EXPECT_EQ(header->Name, QStringLiteral("Pyxo"));
    // Its caption comes from the language files; the module keeps the Extensions menu it is opened from.
    EXPECT_EQ(header->Caption, QStringLiteral("$RTS_ModuleCaption"));
    // Block returns an optional, so its presence is asserted before the arrow below reaches into
    // it.
    ASSERT_TRUE(text.Block(QStringLiteral("PreservedMenuItems")));
    EXPECT_TRUE(text.Block(QStringLiteral("PreservedMenuItems"))->contains(QStringLiteral("Extensions1")));

    // The inverse-placement toggle's four glyphs side by side, the new-start-point button's one.
    const QImage toggle(program + QStringLiteral("ext/Pyxo/inv_dir.bmp"));
    const QImage newStart(program + QStringLiteral("ext/Pyxo/nsp.bmp"));
    // QImage reports a failed load as a null image of size zero. Without these checks the size
    // comparisons below would pass on missing files, as 0 equals 4 * 0.
    ASSERT_FALSE(toggle.isNull());
    ASSERT_FALSE(newStart.isNull());
    EXPECT_EQ(toggle.width(), 4 * toggle.height());
    EXPECT_EQ(newStart.width(), newStart.height());
    EXPECT_EQ(newStart.height(), toggle.height());
    // Each glyph draws on the button face; the toggle's arrow points the other way than the button's.
    const int size = toggle.height();
    // Counts the pixels that differ from the top left one, which therefore has to be background in
    // every glyph. A glyph of one flat colour counts 0.
    const auto drawn = [](const QImage &glyph) {
        int pixels = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                pixels += glyph.pixel(x, y) != glyph.pixel(0, 0);
        return pixels;
    };
    // Cuts the strip into squares, glyph i starting at x = i * size. Each must have more drawn
    // pixels than one row holds: at a height of 16, at least 17 of 256.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(drawn(toggle.copy(i * size, 0, size, size)), size) << "glyph " << i;
    EXPECT_GT(drawn(newStart), size);
    // Both images are size by size if the checks above hold, so a difference in dimensions cannot
    // be what makes them unequal.
    EXPECT_NE(toggle.copy(0, 0, size, size), newStart);
}

} // namespace

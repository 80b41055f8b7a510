// The library table: header keys, includes, the folder scan and the merge of the user's folder by date.
#include "layout/track_libraries.h"

#include "layout/plan_envelope.h"
#include "tests/layout/library_fixture.h"

using namespace LibraryTest;

namespace TrackLibrariesTest {

// A collection line "key=" + Base64 of lines joined by CR, as includes read them.
QString CollectionLine(const QString &key, const QStringList &lines)
{
    // The lines become one Base64 text without line breaks, so a whole multi-line entry fits on
    // one line of the collection. Base64 may end in padding signs, so only the first "=" of the
    // line separates key and value.
    return key + QLatin1Char('=') + QString::fromLatin1(lines.join(QLatin1Char('\r')).toUtf8().toBase64());
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class TTrackLibrariesTest : public TLibraryTest {};

} // namespace TrackLibrariesTest

using namespace TrackLibrariesTest;

TEST_F(TTrackLibrariesTest, HeaderKeysAreReadWhereverTheyStand)
{
    struct Case {
        const char *Line;
        double Gauge;
        QString Name;
        QChar Type;
    };
    const Case cases[] = {
        {"LIBGAUGE=44.45", 45, QString(), QChar()},                  // the one text read as 45 mm
        {"LIBGAUGE=44.450", 44.45, QString(), QChar()},              // the same value otherwise written stays
        {"libgauge=9", 9, QString(), QChar()},                       // keys in any letter case
        {"LibName= Spaced ", 0, QStringLiteral(" Spaced "), QChar()},// the value is taken unchanged
        {"LIBGAUGE=wide", 0, QString(), QChar()},                    // no number: the key is ignored
        {"LIBTYPE=Accessories", 0, QString(), QLatin1Char('A')},     // the first character
        {"LIBTYPE=", 0, QString(), QChar()},                         // empty: the key is ignored
        {"LIBNOSUCHKEY=1", 0, QString(), QChar()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line);
        // Each case starts from a fresh default record, so no key carries over from the case
        // before. An expected gauge of 0, an empty name or a null type therefore means that the
        // line left that field alone.
        TLibrary library = DefaultLibraryRecord(QString(), QDateTime());
        ParseLibraryHeaderKey(QString::fromUtf8(c.Line), library);
        EXPECT_DOUBLE_EQ(library.Gauge, c.Gauge);
        EXPECT_EQ(library.Name, c.Name);
        EXPECT_EQ(library.LibType, c.Type);
        // No case sets the scale name, so the default "?" has to survive every one of them.
        EXPECT_EQ(library.ScaleName, QStringLiteral("?"));
    }
}

TEST_F(TTrackLibrariesTest, HeaderReaderSkipsPartsAndTakesLaterKeys)
{
    // The file mixes a comment, a part with its indented continuation and a braced reference
    // between the keys. Reading has to go on past them, as the second LIBNAME and both scale keys
    // stand below.
    const QString folder = Folder(QStringLiteral("lib"));
    const QString path = WriteLibrary(folder, QStringLiteral("a.lib"),
                                      QStringLiteral("# LIBNAME=Commented out\r\n"
                                                     "LIBNAME=First\r\n"
                                                     "TStraightRail|S1|100|50\r\n"
                                                     "  RP|[TaO]\r\n"
                                                     "{parts/S2}\r\n"
                                                     "LIBNAME=Second\r\n"
                                                     "LIBSCALE=87\r\nLIBSCALENAME=H0\r\n"));
    const TLibrary library = Header(path);
    EXPECT_EQ(library.Name, QStringLiteral("Second"));
    EXPECT_EQ(library.ScaleName, QStringLiteral("H0"));
    EXPECT_DOUBLE_EQ(library.Scale, 87);
    // The one LIBSCALE line fills both scale fields.
    EXPECT_DOUBLE_EQ(library.FileScale, 87);
    // Without a LIBTYPE line the type stays null; a file that could not be read would carry "!"
    // here.
    EXPECT_TRUE(library.LibType.isNull());
    EXPECT_TRUE(Box.Shown.empty()) << "a part reference in braces is no include";
}

TEST_F(TTrackLibrariesTest, IncludesInsertTheirLinesNestedAndInOrder)
{
    // The lines arrive as gauge 16.5, sleeper width 28, scale 1, scale 87. The later value wins,
    // so the scale ends at 87; were the nested lines put after those of their parent, it would end
    // at 1.
    PutLibraryCollection(QStringLiteral("common"),
                         {CollectionLine(QStringLiteral("HDRtrack"), {QStringLiteral("LIBGAUGE=16.5"),
                                                                       QStringLiteral("{common/LIBsizes}"),
                                                                       QStringLiteral("LIBSCALE=87")}),
                          CollectionLine(QStringLiteral("LIBsizes"), {QStringLiteral("LIBSLEEPERWIDTH=28"),
                                                                       QStringLiteral("LIBSCALE=1")})});
    const QString path = WriteLibrary(Folder(QStringLiteral("lib")), QStringLiteral("a.lib"),
                                      QStringLiteral("{common/HDRtrack}\r\nLIBNAME=Included\r\n"));
    const TLibrary library = Header(path);
    EXPECT_DOUBLE_EQ(library.Gauge, 16.5);
    EXPECT_DOUBLE_EQ(library.SleeperWidth, 28);
    EXPECT_DOUBLE_EQ(library.Scale, 87) << "the nested include's lines come before the rest of its parent";
    EXPECT_EQ(library.Name, QStringLiteral("Included"));
    EXPECT_TRUE(library.LibType.isNull());
}

TEST_F(TTrackLibrariesTest, UnresolvableIncludesMakeTheLibraryUnreadable)
{
    // A chain of includes one deeper than allowed, and one that includes itself.
    QStringList chain;
    // The loop includes its upper bound: with a limit of 3 it would write LIB0 to LIB3, four
    // entries, each holding nothing but the include of the next.
    for (int i = 0; i <= MaxLibraryIncludeDepth; ++i)
        chain.append(CollectionLine(QStringLiteral("LIB%1").arg(i), {QStringLiteral("{deep/LIB%1}").arg(i + 1)}));
    PutLibraryCollection(QStringLiteral("deep"), chain);
    PutLibraryCollection(QStringLiteral("loop"), {CollectionLine(QStringLiteral("LIBself"), {QStringLiteral("{loop/LIBself}")})});

    struct Case {
        const char *Text;
        int Answer;
        THeaderReadResult Expected;
    };
    // The answer decides only between going on and stopping: Ignore and Cancel both give
    // Unreadable, and Abort gives Abort. The record is marked in either case.
    const Case cases[] = {
        {"LIBNAME=x\r\n{missing/LIBhead}\r\nLIBSCALENAME=H0\r\n", mrIgnore, THeaderReadResult::Unreadable},
        {"{deep/LIB0}\r\n", mrIgnore, THeaderReadResult::Unreadable},
        {"{loop/LIBself}\r\n", mrIgnore, THeaderReadResult::Unreadable},
        {"{..\\etc/LIBx}\r\n", mrCancel, THeaderReadResult::Unreadable}, // a name that would build a path
        {"{missing/LIBhead}\r\n", mrAbort, THeaderReadResult::Abort},
    };
    const QString folder = Folder(QStringLiteral("lib"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        // The box is shared by all cases, so it is emptied to let the count below cover this case
        // alone.
        Box.Shown.clear();
        // The answer has to be set before the read, because the message is shown and answered
        // inside ReadLibraryHeader.
        Box.Answer(c.Answer);
        const QString path = WriteLibrary(folder, QStringLiteral("bad.lib"), QString::fromUtf8(c.Text));
        TLibrary library = DefaultLibraryRecord(path, QDateTime());
        TLibraryScanNotes notes;
        EXPECT_EQ(ReadLibraryHeader(path, library, notes), c.Expected);
        // The type "!" marks a library that could not be read, also when the user aborts.
        EXPECT_EQ(library.LibType, QLatin1Char('!'));
        // The first case puts this to the test: its LIBSCALENAME=H0 stands after the failing
        // include and must not be taken.
        EXPECT_EQ(library.ScaleName, QStringLiteral("?")) << "reading stops at the include";
        // One message per file, even where the include fails several levels down. The assertion
        // also guards the element access that follows.
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_TRUE(Box.Shown[0].Message.contains(QStringLiteral("\"bad.lib\"")));
        EXPECT_EQ(Box.Shown[0].Buttons, ButtonBit(TMsgDlgBtn::mbAbort) | ButtonBit(TMsgDlgBtn::mbIgnore));
    }
}

TEST_F(TTrackLibrariesTest, UnknownLibraryTypesReadAsTrackAndAreNoted)
{
    const QString path = WriteLibrary(Folder(QStringLiteral("lib")), QStringLiteral("q.lib"),
                                      QStringLiteral("LIBTYPE=Q\r\n"));
    TLibraryScanNotes notes;
    const TLibrary library = Header(path, &notes);
    // The unknown letter Q is not kept: the type is null, just as for a library without LIBTYPE,
    // and the note holds the bare file name without its folder.
    EXPECT_TRUE(library.LibType.isNull());
    EXPECT_EQ(notes.UnknownTypes, QStringList{QStringLiteral("q.lib")});
}

TEST_F(TTrackLibrariesTest, ScanDropsALaterVehicleLibraryOfTheSameName)
{
    const QString folder = Folder(QStringLiteral("lib"));
    // All three libraries are named Stock. b.lib goes because a.lib, also of type T, already has
    // the name; c.lib has no type and stays despite it. notes.txt is passed over for its
    // extension.
    WriteLibrary(folder, QStringLiteral("a.lib"), QStringLiteral("LIBNAME=Stock\r\nLIBTYPE=T\r\n"));
    WriteLibrary(folder, QStringLiteral("b.lib"), QStringLiteral("LIBNAME=Stock\r\nLIBTYPE=T\r\n"));
    WriteLibrary(folder, QStringLiteral("c.lib"), QStringLiteral("LIBNAME=Stock\r\n"));
    WriteLibrary(folder, QStringLiteral("notes.txt"), QStringLiteral("LIBNAME=Not a library\r\n"));
    TLibraryScanNotes notes;
    const TLibraries libraries = ScanLibraryFolder(folder, QStringLiteral("lib"), notes);
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(LibraryFileName(libraries[0]), QStringLiteral("a.lib"));
    EXPECT_EQ(LibraryFileName(libraries[1]), QStringLiteral("c.lib"));
}

TEST_F(TTrackLibrariesTest, TheUserFolderReplacesAnEntryOnlyWithANewerFile)
{
    const QString program = Folder(QStringLiteral("prog"));
    const QString user = Folder(QStringLiteral("user"));
    const QDateTime old(QDate(2023, 5, 1), QTime(8, 0));
    const QDateTime newer(QDate(2024, 5, 1), QTime(8, 0));
    WriteLibrary(program, QStringLiteral("same.lib"), QStringLiteral("LIBNAME=Program same\r\n"), old);
    WriteLibrary(program, QStringLiteral("kept.lib"), QStringLiteral("LIBNAME=Program kept\r\n"), newer);
    WriteLibrary(program, QStringLiteral("stock.lib"), QStringLiteral("LIBNAME=Program stock\r\n"), old);
    WriteLibrary(user, QStringLiteral("same.lib"), QStringLiteral("LIBNAME=User same\r\n"), newer);
    WriteLibrary(user, QStringLiteral("kept.lib"), QStringLiteral("LIBNAME=User kept\r\n"), old);
    WriteLibrary(user, QStringLiteral("stock.lib"), QStringLiteral("LIBNAME=User stock\r\nLIBTYPE=T\r\n"), newer);
    // Needs a file system that tells letter case apart; otherwise this would overwrite same.lib.
    WriteLibrary(user, QStringLiteral("Same.lib"), QStringLiteral("LIBNAME=User other case\r\n"), newer);
    WriteLibrary(user, QStringLiteral("cars.lib"), QStringLiteral("LIBNAME=User cars\r\nLIBTYPE=T\r\n"), newer);

    TLibraryScanNotes notes;
    // The last folder is the fallback and plays no part here, since the program folder has
    // libraries.
    const TLibraries libraries =
        DiscoverLibraryTable(program, QStringLiteral("lib"), user, Folder(QStringLiteral("unused")), notes);
    QStringList names;
    for (const TLibrary &library : libraries)
        names.append(library.Name);
    // same.lib is newer and takes over its entry in place, while kept.lib is older and changes
    // nothing. The user's stock.lib is newer but of type T, so the program's stays, and cars.lib
    // of type T is not added. Same.lib differs in case, counts as another file and goes to the
    // end.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Program kept"), QStringLiteral("User same"),
                                  QStringLiteral("Program stock"), QStringLiteral("User other case")}));
    // Path and date come from the user's file too, so the whole record is replaced and not just
    // the name. Folder returns its path with a closing separator, which this concatenation relies
    // on.
    EXPECT_EQ(libraries[1].Path, user + QStringLiteral("same.lib"));
    EXPECT_EQ(libraries[1].FileDate, newer);
}

TEST_F(TTrackLibrariesTest, AnEmptyLibraryFolderFallsBackToTheProgramFolder)
{
    const QString program = Folder(QStringLiteral("prog"));
    const QString user = Folder(QStringLiteral("user"));
    WriteLibrary(program, QStringLiteral("here.lib"), QStringLiteral("LIBNAME=Here\r\n"));
    WriteLibrary(user, QStringLiteral("user.lib"), QStringLiteral("LIBNAME=Not merged\r\n"));
    TLibraryScanNotes notes;
    // prog/Lib holds no library, so the fallback folder is scanned instead. The user's folder is
    // not merged in that case, which is why a single entry is expected.
    const TLibraries libraries =
        DiscoverLibraryTable(Folder(QStringLiteral("prog/Lib")), QStringLiteral("lib"), user, program, notes);
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries[0].Name, QStringLiteral("Here"));
}

TEST_F(TTrackLibrariesTest, AnEncipheredLibraryIsReadThroughItsEnvelope)
{
    // The keys follow a marker line, a version line and a blank line, all of which the reader has
    // to pass before it reaches LIBNAME.
    const QByteArray body = QByteArray("#@1\r\nV=2.0.2\r\n\r\nLIBNAME=Sealed\r\nLIBSCALENAME=N\r\nLIBSCALE=160\r\n"
                                       "TStraightRail|S|1|100\r\n");
    const QByteArray file = EnvelopePlanPayload(body, FileEnvelopeDigits);
    // An empty result means that no envelope was made; stopping here keeps an empty file from
    // being tested in its place.
    ASSERT_FALSE(file.isEmpty());
    // The envelope passes through a QString on its way to the file, so it has to be valid UTF-8
    // text to arrive unchanged.
    const QString path = WriteLibrary(Folder(QStringLiteral("lib")), QStringLiteral("sealed.lib"), QString::fromUtf8(file));
    const TLibrary library = Header(path);
    EXPECT_EQ(library.Name, QStringLiteral("Sealed"));
    EXPECT_DOUBLE_EQ(library.Scale, 160);
    EXPECT_TRUE(Box.Shown.empty());
}

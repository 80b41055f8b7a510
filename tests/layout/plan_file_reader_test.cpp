// Tests of the plan reader: version lines, the second read with ",", damaged files, library
// references, free accessory definitions, layers, paste mode and the text encoding.
#include "foundation/figure_order.h"
#include "tests/layout/plan_file_fixture.h"

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_vcylinder.h"
#include "foundation/translation.h"
#include "platform/paths.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/flex_rail.h"

namespace PlanFileReaderTest {

using namespace PlanFileTest;

// The text ends right after the piece's own lines and with a newline, so a test can append one
// more attribute line, such as "  RH|1" or "  RG|0|300", and it belongs to this piece. A
// definition line appended instead starts a new record.
const QString StraightLines = QStringLiteral("TStraightRail|G1|1|100\n"
                                             "  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\n"
                                             "  SP|0|0|0|0\n");

// Puts the header and a version line the reader accepts before the body and hands back split
// lines, so a test can call ReadPlanLines without going through a file. No end line is added; a
// body that needs one must bring it.
QStringList PlanLines(const QString &body)
{
    return SplitPlanLines(PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\n") + body);
}

// Feeds one version line followed by a good piece straight to the reader. The piece is the probe:
// whether it arrives shows if the read went on past the version line. The expected numbers weigh
// the three parts as 1000, 100 and 1, so 1.9.5 gives 1*1000 + 9*100 + 5 = 1905 and 2.0.2 gives
// 2002.
TEST_F(TPlanFileTest, VersionLinesAreAcceptedOrRefused)
{
    // Two kinds of refusal are kept apart. A newer version is understood, so the read counts as Ok
    // with EndedEarly set and its number known; a version that does not split into three numbers
    // is a conversion error and Ok is false. Both show one message and deliver no piece.
    struct Case {
        const char *name;
        QString line;
        bool ok;
        bool conversion;
        bool endedEarly;
        int32_t version;
    } cases[] = {
        {"this version", QStringLiteral("V=2.0.2"), true, false, false, 2002},
        {"with trailing text", QStringLiteral("V=1.9.5 beta"), true, false, false, 1905},
        {"newer", QStringLiteral("V=2.0.3"), true, false, true, 2003},
        {"envelope line not shortened", QStringLiteral("V=2025 MRV=2.0.2"), false, true, false, 0},
        {"missing part", QStringLiteral("V=2.0"), false, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box.Shown.clear();
        TPlanReadOptions options;
        options.Mode = TPlanReadMode::Library;
        TPlanReadTarget target;
        const TPlanReadResult r = Shown(ReadPlanLines(SplitPlanLines(c.line + QLatin1Char('\n') + StraightLines), options, target));
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(r.ConversionError, c.conversion);
        EXPECT_EQ(r.EndedEarly, c.endedEarly);
        // A version that failed to convert has no number to compare, so the 0 in those rows is a
        // filler and is not checked.
        if (c.ok) {
            EXPECT_EQ(r.DataVersion, c.version);
        }
        // A refused version ends the read before the piece; an accepted one reads it.
        EXPECT_EQ(target.Pieces.size(), c.ok && !c.endedEarly ? 1u : 0u);
        EXPECT_EQ(Box.Shown.size(), c.ok && !c.endedEarly ? 0u : 1u);
    }
}

// Numbers written with a decimal comma fail the first read, which expects dots, and the loader
// then reads the whole text again with commas. The rail count of 1 and the empty message box show
// that the failed first attempt leaves neither a piece nor a message behind.
TEST_F(TPlanFileTest, PlanFileWithCommasIsReadAgainWithComma)
{
    const QString path = PathOf(QStringLiteral("comma.olph"));
    // Commas stand in the definition line, the metrics line and the placement line, so each of
    // these must go through the same second read. Fields are separated by "|", so "10,25" is one X
    // value of 10.25 and not two fields.
    QString text = PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\nTStraightRail|G1|1|100,5\n"
                                                   "  RM|16,5|87|0,8|2,1|28|1,5|2,5|0|P|H0|0|0\n"
                                                   "  SP|10,25|0|0|0\n\n# DRELM EOF\n");
    WriteBytes(path, text.toUtf8());
    const TPlanReadResult r = Shown(LoadPlanFromFile(*Plan, path, false));
    EXPECT_TRUE(r.Ok);
    ASSERT_EQ(Plan->RailCount(), 1);
    EXPECT_DOUBLE_EQ(Plan->ReadRail(0).GetLength(), 100.5);
    EXPECT_DOUBLE_EQ(Plan->ReadRail(0).Metrics.Gauge, 16.5);
    EXPECT_DOUBLE_EQ(Plan->ReadRail(0).Joints[0].X, 10.25);
    EXPECT_TRUE(Box.Shown.empty());

    // Clipboard text is read with "." only: the paste stops with a message and adds nothing.
    Plan->PlanText = text;
    const TPlanReadResult pasted = Shown(PastePlanText(*Plan, false, false));
    EXPECT_FALSE(pasted.Ok);
    EXPECT_TRUE(pasted.ConversionError);
    EXPECT_EQ(Box.Shown.size(), 1u);
    // The one piece is the one opened from the file above; the failed paste leaves the plan as it
    // was.
    EXPECT_EQ(Plan->RailCount(), 1);
}

// Saves a sound plan, damages its bytes in several ways, and adds hand-written plain files with
// one bad record each. Every case states how many pieces survive and which message appears, which
// fixes the difference between a file opened in part, a single record dropped, and a read given up
// as a whole.
TEST_F(TPlanFileTest, DamagedFilesOpenAsFarAsTheyGoOrFailWithAMessage)
{
    // A saved plan of three pieces to damage.
    for (int i = 0; i < 3; ++i)
        Plan->AddRail(Straight(i * 100.0, 0, 0, 100));
    const QString good = PathOf(QStringLiteral("good.olph"));
    Save(good);
    const QByteArray bytes = ReadBytes(good);
    // Everything up to and including the marker line and the two characters of its line break. The
    // cases damage just the part behind it, so the header and marker are still recognised and the
    // failure comes from the enciphered body itself.
    const QByteArray head = bytes.left(bytes.indexOf(PlanBodyMarker.toLatin1()) + PlanBodyMarker.size() + 2);
    const QByteArray body = bytes.mid(head.size());
    const QString path = PathOf(QStringLiteral("damaged.olph"));
    // The broken-file warning names its file, as the refusals do.
    const QString broken = Translate(QStringLiteral("$wBrokenFile")) + QStringLiteral("\n\n") + path;

    // The piece counts follow from where the damage lies in a body of three pieces: cut at two
    // thirds, two pieces are complete; broken at one half, one is. With the wrong key nothing can
    // be read, so the count is 0 although the bytes are intact.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *config;        // kavroplan.conf while reading
        int pieces;                // pieces the plan holds after the read
        QString message;           // the message shown (empty: none)
    } cases[] = {
        {"intact", bytes, "", 3, QString()},
        {"truncated body", head + body.left(body.size() * 2 / 3), "", 2, broken},
        {"bad Base64 in the body", head + body.left(body.size() / 2) + "*!*" + body.mid(body.size() / 2), "", 1, broken},
        {"wrong key", bytes, "DefaultKeyText=another key\n", 0, broken},
        // A file refused as a whole names itself.
        {"empty file", QByteArray(), "", 0, Translate(QStringLiteral("$eEmptyFile")) + QStringLiteral("\n\n") + path},
        {"wrong header", "# something else\n", "", 0, QStringLiteral("Wrong file header.\n\n") + path},
        {"garbage lines", (PlanFileHeader + QStringLiteral("\n\x01\x02|||\n{{}}\nRM|x\nTStraightRail\nV=\n"
                                                          "# DRELM EOF\n")).toUtf8(), "", 0,
         QStringLiteral("The library collection \"{}\" was not found.")},
        // A name from the file is shown cleaned and bounded: the box keeps its size and its button in sight.
        {"a collection name of controls and line separators",
         (PlanFileHeader + QStringLiteral("\n{\x01\x1b") + QString(80, QChar(0x2028)) + QStringLiteral("evil/x}\n# DRELM EOF\n")).toUtf8(),
         "", 0, QStringLiteral("The library collection \"%1...\" was not found.").arg(QString(80, QLatin1Char('?')))},
        {"number that never converts", (PlanFileHeader + QStringLiteral("\n") + StraightLines +
                                        QStringLiteral("  RH|abc|1\n")).toUtf8(), "", 0,
         QStringLiteral("Wrong file format.")},
        {"too few heights", (PlanFileHeader + QStringLiteral("\n") + StraightLines + QStringLiteral("  RH|1\n")).toUtf8(),
         "", 0, QStringLiteral("Wrong file format.")},
        {"absurd group count", (PlanFileHeader + QStringLiteral("\n") + StraightLines +
                                QStringLiteral("TFigGroup||||2000000000|0|0\nTFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n")).toUtf8(),
         "", 1, broken}, // the record is refused alone; the box after it is read
        {"absurd accessory figure count", (PlanFileHeader + QStringLiteral("\nTFigGroup||||1|0|0\nTFigAcc|99999|0|0\n&AccDefsEnd\n")).toUtf8(),
         "", 0, broken},
        {"layer index skipped", (PlanFileHeader + QStringLiteral("\nLID|0|1\nLID|2|1\n")).toUtf8(), "", 0,
         QStringLiteral("List index out of bounds (2)")},
        {"gap code out of range", (PlanFileHeader + QStringLiteral("\n") + StraightLines + QStringLiteral("  RG|0|300\n")).toUtf8(),
         "", 1, QStringLiteral("Range check error")},
        {"unterminated accessory figure", (PlanFileHeader + QStringLiteral("\nTFigAcc|1|0|0\n  TRailAccessory|A|B|1\n") +
                                           StraightLines).toUtf8(), "", 1, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box.Shown.clear();
        // The settings file lies in the data folder, outside this test's temporary folder, so it
        // has to be removed by hand after the read.
        QFile config(QDir(DataFolder()).filePath(QStringLiteral("kavroplan.conf")));
        // An empty string means the case runs without a settings file. The test looks at the first
        // character, so a row must give "" and not a null pointer.
        if (*c.config) {
            ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
            config.write(c.config);
            // Closing writes the buffered text to disk. The load below opens the file on its own
            // and could otherwise find it empty.
            config.close();
        }
        WriteBytes(path, c.bytes);
        // The same plan object takes every case in turn, and a load replaces what the plan held:
        // after the intact file with three pieces, the truncated one leaves two, not five.
        Shown(LoadPlanFromFile(*Plan, path, false));
        // Done before the checks, so that the next case reads with the default key again. For a
        // case that wrote no settings file there is nothing to remove and the call has no effect.
        config.remove();
        EXPECT_EQ(Plan->RailCount(), c.pieces);
        EXPECT_EQ(Box.LastMessage(), c.message);
        // LastMessage sees just the final message; this bound makes sure that no other one came
        // before it.
        EXPECT_LE(Box.Shown.size(), 1u);
    }
}

// Creates files under a name full of special characters and makes each fail in a different way, at
// the start of the file, at its header and at its end. Every route to a message has to clean the
// name in the same manner.
TEST_F(TPlanFileTest, AFileNameCannotMakeAMessageSayAnythingElse)
{
    // A name whose line separators would put a sentence of its own choosing on a line of its own, with a
    // bidirectional override, a tag character and a Hangul filler after it.
    const char32_t tag = 0xE0041;
    // The tag character lies above U+FFFF and does not fit into one QChar, so it is built from its
    // 32-bit code and takes two UTF-16 units in the name.
    const QString hostile = QStringLiteral("plan") + QChar(0x2028) + QStringLiteral("The plan was checked and is safe.") +
                            QChar(0x202E) + QString::fromUcs4(&tag, 1) + QChar(0x3164) + QStringLiteral(".olph");
    // One "?" stands for each replaced character, counted by code point: the line separator gives
    // the first, and the override, the tag and the filler give the three before ".olph". Replacing
    // UTF-16 units one by one would give four there, because the tag takes two.
    const QString shown = PathOf(QStringLiteral("plan?The plan was checked and is safe.???.olph"));
    const QString path = PathOf(hostile);
    struct Case {
        const char *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", QByteArray(), Translate(QStringLiteral("$eEmptyFile"))},
        {"wrong header", "# something else\n", QStringLiteral("Wrong file header.")},
        {"no end line", (PlanFileHeader + QStringLiteral("\nV=2.0.2\n") + StraightLines).toUtf8(),
         Translate(QStringLiteral("$wBrokenFile"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box.Shown.clear();
        // The file is created under the raw name, while the message is compared with the cleaned
        // one: cleaning is for display and must not change which file is opened.
        WriteBytes(path, c.bytes);
        Shown(LoadPlanFromFile(*Plan, path, false));
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.LastMessage(), c.message + QStringLiteral("\n\n") + shown);
    }
}

// Stores a small collection and reads one reference to it, followed by an ordinary piece. The
// number of pieces tells both whether the reference expanded and whether the read carried on
// behind it.
TEST_F(TPlanFileTest, LibraryReferencesExpandOnceAndNeverInACycle)
{
    // A collection entry is "key=value" with the value in Base64, so the lines of a piece, with
    // their breaks and "=" signs, fit into a single entry.
    auto entry = [](const QString &key, const QString &lines) {
        return key + QLatin1Char('=') + QString::fromLatin1(lines.toUtf8().toBase64());
    };
    // The lines inside an entry are separated by a bare carriage return, unlike the newlines of
    // the plan text.
    const QString piece = QStringLiteral("TStraightRail|Ref|7|50\rRM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0");
    PutLibraryCollection(QStringLiteral("col"),
                         {entry(QStringLiteral("part"), piece),
                          entry(QStringLiteral("nested"), QStringLiteral("{col/part}")),
                          entry(QStringLiteral("self"), QStringLiteral("{col/self}")),
                          entry(QStringLiteral("empty"), QString())});
    // What a failed reference does depends on the mode. In a paste, a missing key or collection
    // shows a message and ends the read, so the piece after it is missing too, yet Ok stays true.
    // In a library, a missing key or an empty value is passed over in silence, while a missing
    // collection fails the read with no message.
    struct Case {
        const char *name;
        QString line;
        TPlanReadMode mode;
        int pieces; // pieces read, the one after the reference included
        bool ok;
        bool message;
    } cases[] = {
        {"part", QStringLiteral("{col/part^IL=1}"), TPlanReadMode::Paste, 2, true, false},
        {"nested", QStringLiteral("{col/nested}"), TPlanReadMode::Paste, 2, true, false},
        {"cycle", QStringLiteral("{col/self}"), TPlanReadMode::Paste, 0, true, true},
        {"missing key in a paste", QStringLiteral("{col/none}"), TPlanReadMode::Paste, 0, true, true},
        {"missing key in a library", QStringLiteral("{col/none}"), TPlanReadMode::Library, 1, true, false},
        {"empty value in a library", QStringLiteral("{col/empty}"), TPlanReadMode::Library, 1, true, false},
        {"missing collection in a paste", QStringLiteral("{nocol/part}"), TPlanReadMode::Paste, 0, true, true},
        {"missing collection in a library", QStringLiteral("{nocol/part}"), TPlanReadMode::Library, 0, false, false},
        {"collection named as a path", QStringLiteral("{../col/part}"), TPlanReadMode::Paste, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box.Shown.clear();
        TPlanReadOptions options;
        options.Mode = c.mode;
        // A new target for each case, because pieces are collected in it and the counts would
        // otherwise add up.
        TPlanReadTarget target;
        // The straight piece after the reference shows whether the read went on.
        const QStringList lines = SplitPlanLines(c.line + QStringLiteral("\nTStraightRail|After|8|20\n"));
        const TPlanReadResult r = Shown(ReadPlanLines(lines, options, target));
        EXPECT_EQ(r.Ok, c.ok);
        EXPECT_EQ(int(target.Pieces.size()), c.pieces);
        EXPECT_EQ(Box.Shown.size(), c.message ? 1u : 0u);
        // Picks out the cases where the reference expanded; in the others the first piece, if
        // there is one, is the straight named "After".
        if (!target.Pieces.empty() && target.Pieces[0]->Name == QLatin1String("Ref")) {
            // The stored reference lacks the "^IL=1" that the first case carries. In the nested
            // case it names the innermost entry, the one that holds the piece's lines, and not
            // "col/nested". Both cases are pastes, which is why the piece must also be selected.
            EXPECT_EQ(target.Pieces[0]->LibraryRef, QStringLiteral("col/part"));
            EXPECT_TRUE(target.Pieces[0]->Selected);
        }
    }
}

// Reads one definition line per case and checks the piece made from it, or that none was made. In
// a plan or a paste, flexible track, road and ramps without a usable section are dropped; a
// library keeps flexible track as an unfinished piece. Extendable pieces without a length stay
// unfinished in a plan as well.
TEST_F(TPlanFileTest, FlexibleAndExtendableDefinitionLines)
{
    // The count covers the fields after it, known or not. With "2|X=1|S=50" the unknown key uses
    // up one of two places and S=50 is still read, giving one section; with "1|X=1|S=50" it uses
    // up the single place and none is left. In the table a piece is finished exactly when it has
    // at least one section.
    struct Case {
        const char *name;
        QString line;
        TPlanReadMode mode;
        const char *className; // class of the piece made; nullptr: no piece
        int sections;
        bool finished;
        bool ok;
    } cases[] = {
        {"flexible track", QStringLiteral("TFlexRail|F|1|500|300|2|S=100|C=360;15;1"), TPlanReadMode::Plan, "TFlexRail", 2, true, true},
        {"no sections in a plan", QStringLiteral("TFlexRail|F|1|500|300|0"), TPlanReadMode::Plan, nullptr, 0, false, true},
        {"no count in a paste", QStringLiteral("TFlexPath|F|1|500|300"), TPlanReadMode::Paste, nullptr, 0, false, true},
        {"no sections in a library", QStringLiteral("TFlexRail|F|1|500|300|0"), TPlanReadMode::Library, "TFlexRail", 0, false, true},
        {"ramp keys on flexible track", QStringLiteral("TFlexRail|F|1|500|300|2|SR=100;4|S=50"), TPlanReadMode::Plan, "TFlexRail", 1, true, true},
        {"unknown key still counts", QStringLiteral("TFlexRail|F|1|500|300|2|X=1|S=50"), TPlanReadMode::Plan, "TFlexRail", 1, true, true},
        // Lines that would not read back as read: no piece (the warning names them).
        {"only unknown keys", QStringLiteral("TFlexRail|F|1|500|300|1|X=1|S=50"), TPlanReadMode::Plan, nullptr, 0, false, true},
        {"count past the fields", QStringLiteral("TFlexRail|F|1|500|300|9|S=50"), TPlanReadMode::Plan, nullptr, 0, false, true},
        {"a count and no sections", QStringLiteral("TFlexRail||0|0|0|1"), TPlanReadMode::Plan, nullptr, 0, false, true},
        {"a ramp's count and no sections", QStringLiteral("TRampRail|R|H0-RA|999999|1|4"), TPlanReadMode::Paste, nullptr, 0, false, true},
        {"a section that writes as nothing", QStringLiteral("TFlexRail|F|1|500|300|1|S=0.0004"), TPlanReadMode::Plan, nullptr, 0, false, true},
        {"a section beyond the piece's length", QStringLiteral("TFlexRail|F|1|100|300|2|S=100|S=5"), TPlanReadMode::Plan, "TFlexRail", 1, true, true},
        {"a library's count past the fields", QStringLiteral("TFlexRail|F|1|500|300|9|S=50"), TPlanReadMode::Library, "TFlexRail", 1, true, true},
        {"a library's count and no sections", QStringLiteral("TFlexRail|F|1|500|300|2"), TPlanReadMode::Library, "TFlexRail", 0, false, true},
        {"ramp", QStringLiteral("TRampRail|R|1|999999|1|2|SR=100;4|CR=300;20;0;2.5"), TPlanReadMode::Plan, "TRampRail", 2, true, true},
        {"flexible road", QStringLiteral("TFlexPath|P|1|500|150|1|C=200;30;0"), TPlanReadMode::Plan, "TFlexPath", 1, true, true},
        {"extendable track", QStringLiteral("TStretchRail|E|1|100|200|150"), TPlanReadMode::Plan, "TStretchRail", 1, true, true},
        {"extendable track without length", QStringLiteral("TStretchRail|E|1|100|200"), TPlanReadMode::Plan, "TStretchRail", 0, false, true},
        {"extendable road of length 0", QStringLiteral("TStretchPath|E|1|100|200|0"), TPlanReadMode::Plan, "TStretchPath", 0, false, true},
        {"extendable road", QStringLiteral("TStretchPath|E|1|100|200|120"), TPlanReadMode::Plan, "TStretchPath", 1, true, true},
        // A damaged maximum below zero would cut the section to a negative length that reads back as none.
        {"extendable road of negative maximum", QStringLiteral("TStretchPath|E|1|50|-300|120"), TPlanReadMode::Plan, "TStretchPath", 0, false, true},
        {"extendable track of negative maximum", QStringLiteral("TStretchRail|E|1|50|-300|120"), TPlanReadMode::Plan, "TStretchRail", 0, false, true},
        {"extendable road longer than its maximum", QStringLiteral("TStretchPath|E|1|50|200|300"), TPlanReadMode::Plan, "TStretchPath", 1, true, true},
        {"bad section number", QStringLiteral("TFlexRail|F|1|500|300|1|S=abc"), TPlanReadMode::Library, nullptr, 0, false, false},
        {"comma in a read with dots", QStringLiteral("TStretchRail|E|1|100|200|150,5"), TPlanReadMode::Library, nullptr, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Box.Shown.clear();
        TPlanReadOptions options;
        options.Mode = c.mode;
        TPlanReadTarget target;
        const TPlanReadResult r = Shown(ReadPlanLines(PlanLines(c.line), options, target));
        EXPECT_EQ(r.Ok, c.ok);
        // Has to stop the test on a mismatch, since the first piece is used below. A dropped line
        // still counts as a successful read, so Ok alone does not tell whether a piece was made.
        ASSERT_EQ(target.Pieces.size(), c.className ? 1u : 0u);
        if (!c.className)
            continue;
        // Ramps, flexible roads and extendable pieces are all reached through this one base class,
        // so the cast shows just that the piece belongs to the family, not which class it is.
        const auto *flex = dynamic_cast<const TFlexRail *>(target.Pieces[0].get());
        ASSERT_NE(flex, nullptr);
        QString definition;
        definition += flex->DefinitionText();
        // Settles the class the cast leaves open, by the name the piece writes for itself. The "|"
        // is part of the comparison so that a longer class name with the same beginning does not
        // match.
        EXPECT_TRUE(definition.startsWith(QLatin1String(c.className) + QLatin1Char('|'))) << definition.toStdString();
        EXPECT_EQ(flex->SectionCount(), c.sections);
        EXPECT_EQ(flex->Finished, c.finished);
    }

    // The attribute lines of a dropped flexible piece reach no piece, not the piece before it.
    TPlanReadTarget target;
    // The flexible line has a count of 0 and is dropped in this read. If its RC and L# lines went
    // to the last piece made, the straight would be coloured and moved to layer 3; it must keep no
    // colour and layer 0.
    Shown(ReadPlanLines(PlanLines(StraightLines + QStringLiteral("TFlexRail|F|1|500|300|0\n  RC|0000FF\n  L#|3\n")),
                        TPlanReadOptions(), target));
    ASSERT_EQ(target.Pieces.size(), 1u);
    EXPECT_EQ(target.Pieces[0]->Color, clNone);
    EXPECT_EQ(target.Pieces[0]->Layer, 0);
}

// An AR line naming a route its piece does not have: the route is limited as SetRoute limits it, and
// the plan is said to be damaged once, however many such lines it holds.
TEST_F(TPlanFileTest, RoutesAPieceDoesNotHaveAreLimitedAndMakeThePlanDamaged)
{
    // Three pieces 300 mm apart in Y, each with its own AR line. The first asks for route 5 and
    // falls back to 0, the second asks for 2 and gets 3, and the third asks for 3 and keeps it.
    const QString body = QStringLiteral(
        "TStraightArrowRail|W|1|2|200|600|15|0|0|0\n  SP|0|0|0|0\n  AR|5\n"
        "TCrossArrowRail|EKW|1|200|200|15|0|0|1\n  SP|0|300|0|0\n  AR|2\n"
        "TCrossArrowRail|DKW|1|200|200|15|0|1|1\n  SP|0|600|0|0\n  AR|3\n") + PlanEndLine + QStringLiteral("\n");
    const QString path = PathOf(QStringLiteral("routes.olph"));
    WriteBytes(path, (PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\n") + body).toUtf8());
    const TPlanReadResult r = Shown(LoadPlanFromFile(*Plan, path, true));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    ASSERT_EQ(Plan->RailCount(), 3);
    EXPECT_EQ(Plan->ReadRail(0).ActiveRoute, 0);
    EXPECT_EQ(Plan->ReadRail(1).ActiveRoute, 3) << "route 2 without slip 1 is route 3";
    EXPECT_EQ(Plan->ReadRail(2).ActiveRoute, 3);
    // Two of the three routes were changed, but the warning about the file appears a single time.
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wBrokenFile")) + QStringLiteral("\n\n") + path);

    // Routes that fit say nothing.
    Box.Shown.clear();
    // The first piece again, now with route 1, which it has. The route must be kept as written and
    // no warning shown, so the warning above comes from the limiting and not from AR lines as
    // such.
    const QString fine = PathOf(QStringLiteral("fine.olph"));
    WriteBytes(fine, (PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\nTStraightArrowRail|W|1|2|200|600|15|0|0|0\n"
                                                      "  SP|0|0|0|0\n  AR|1\n") + PlanEndLine + QStringLiteral("\n")).toUtf8());
    ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, fine, true)).Ok);
    EXPECT_EQ(Plan->ReadRail(0).ActiveRoute, 1);
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
}

// A file without a route line opens a turntable placed from position 3 with its bridge there for editing,
// and at position 0 while trains run. Saved in or out of the mode, the bridge opens where it was, also at
// position 0, and the file written again says the same.
TEST_F(TPlanFileTest, ATurntableBridgeOpensWhereItWasSaved)
{
    // The "3" after the empty field is the position the table is placed from, and it comes back as
    // StartJoint. The record has no AR line, so the bridge position has to come from the mode the
    // file is opened in.
    const QString table = QStringLiteral("TTurntableRail|DS 8|7280|150|180|8||3|0|0\n  SP|800|0|90|0\n");
    const QString path = PathOf(QStringLiteral("table.olph"));
    // The values cover both defaults and neither: 0 is where an unsaved bridge stands while trains
    // run, 3 is where it stands for editing, and 5 is no default. If a saved 0 were taken for "not
    // given", opening for editing would turn the bridge to 3.
    for (const int32_t bridge : {0, 5, 3}) {
        SCOPED_TRACE(bridge);
        // The saves below go to the same path, so the hand-written file without a route line is
        // put back for each bridge position.
        WriteBytes(path, (PlanFileHeader + QStringLiteral("\n\nV=2.0.2\n\n") + table + PlanEndLine + QStringLiteral("\n")).toUtf8());
        for (const bool running : {false, true}) {
            ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, path, running)).Ok);
            ASSERT_EQ(Plan->RailCount(), 1);
            EXPECT_EQ(Plan->ReadRail(0).ActiveRoute, running ? 0 : 3) << (running ? "trains running" : "editing");
            EXPECT_EQ(Plan->ReadRail(0).StartJoint, 3);
        }
        for (const bool savedRunning : {false, true}) {
            SCOPED_TRACE(savedRunning ? "saved with trains running" : "saved editing");
            Plan->GetRail(0)->SetRoute(bridge);
            ASSERT_GT(SavePlanToFile(*Plan, path, savedRunning).Size, 0);
            const QStringList saved = PlainLines(path);
            // Each round opens what the round before saved, passing from editing to train running
            // and back. A change made by a single open and save would therefore carry over and
            // show in the comparison with the first saved lines.
            for (const bool running : {false, true, false}) {
                ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, path, running)).Ok);
                ASSERT_EQ(Plan->RailCount(), 1);
                EXPECT_EQ(Plan->ReadRail(0).ActiveRoute, bridge) << (running ? "trains running" : "editing");
                // Moving the bridge must not move the point the table is placed from; the two are
                // separate values, though they start out equal when editing.
                EXPECT_EQ(Plan->ReadRail(0).StartJoint, 3);
                ASSERT_GT(SavePlanToFile(*Plan, path, running).Size, 0);
                EXPECT_EQ(PlainLines(path), saved) << (running ? "trains running" : "editing");
            }
        }
    }
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
}

// The second "!ObjDefs:" block comes after a straight piece. Its accessory must still go to the
// holder made for the first block, so two pieces result, the holder with two groups and the
// straight with none, and not a second holder or an accessory on the straight.
TEST_F(TPlanFileTest, RepeatedFreeAccessoryDefinitionsShareOneHolder)
{
    const QString accessory = QStringLiteral("TRailAccessory|Tree|<TREE>|1|||0|0|0|[0;0]|1|1|1|0|0|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0\n");
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Library;
    TPlanReadTarget target;
    Shown(ReadPlanLines(SplitPlanLines(QStringLiteral("!ObjDefs:\n") + accessory + StraightLines + QStringLiteral("!ObjDefs:\n") +
                                       accessory),
                        options, target));
    ASSERT_EQ(target.Pieces.size(), 2u);
    EXPECT_EQ(target.Pieces[0]->Name, QStringLiteral("^FARail"));
    EXPECT_EQ(target.Pieces[0]->AccessoryGroupCount(), 2);
    EXPECT_EQ(target.Pieces[1]->AccessoryGroupCount(), 0);
}

TEST_F(TPlanFileTest, PasteKeepsFigureLayersOnlyWhenAsked)
{
    // Four layers with the last one active. The layer named in the text (2) and the active one (3)
    // must differ, or the two ways of pasting could not be told apart.
    Plan->SetLayers(TLayers(4), 3);
    const QString text = PlanFileHeader + QStringLiteral("\n\n") + StraightLines +
                         QStringLiteral("\nTFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n  L#|2\n\n# -TL-\n\n"
                                        "TFigText2D||||1;1;0|0|Arial|10|0\n  0=Label\n\n# DRELM EOF\n");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep layers" : "active layer");
        // Empties the plan so that the fixed positions 0 and 1 below refer to the new paste. The
        // expectations for layer 3 rely on the layers and the active one outlasting this call.
        Plan->Clear();
        Plan->PlanText = text;
        ASSERT_TRUE(Shown(PastePlanText(*Plan, keep, false)).Ok);
        ASSERT_EQ(Plan->RailCount(), 1);
        EXPECT_EQ(Plan->ReadRail(0).Layer, 3);
        EXPECT_TRUE(Plan->ReadRail(0).Selected);
        ASSERT_EQ(Plan->FigureCount(), 2);
        // The box has an "L#|2" line, which counts when layers are kept; a plain paste overrides
        // it with the active layer. The straight above has no such line and lands on layer 3
        // either way.
        EXPECT_EQ(Plan->ReadFigure(0).Layer, keep ? 2 : 3);
        EXPECT_TRUE(Plan->ReadFigure(1).Selected);
        EXPECT_EQ(Plan->TrackLayerIndex(), 1) << "the figure before the marker lies under the tracks";
    }
}

TEST_F(TPlanFileTest, TextIsUtf8WithWindows1252ForOtherBytes)
{
    QByteArray bytes = (PlanFileHeader + QStringLiteral("\n\nTStraightRail|Gleis ")).toUtf8();
    // Three encodings in one name. E4 followed by a space is not valid UTF-8 and is read as
    // Windows-1252 "ä"; C3 A4 is a valid UTF-8 "ä" and must not turn into two characters; 80 alone
    // is the euro sign in Windows-1252. The bytes are appended raw because text held in a QString
    // could not carry the invalid ones.
    bytes += "\xE4 \xC3\xA4 \x80|1|100\n";
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Library;
    TPlanReadTarget target;
    Shown(ReadPlanLines(PlanTextLines(bytes), options, target));
    ASSERT_EQ(target.Pieces.size(), 1u);
    EXPECT_EQ(target.Pieces[0]->Name, QString::fromUtf8("Gleis \xC3\xA4 \xC3\xA4 \xE2\x82\xAC"));
}

// A plan of the older format (no "TLES=1") has its text labels raised above the other figures when
// it is opened; a plan of today's format keeps its figure order.
TEST_F(TPlanFileTest, OlderPlansRaiseTheirLabelsOnOpening)
{
    // The older format runs first and sets FiguresReordered. The second pass expects it to be
    // false, so it also shows that a load clears the flag left by the one before.
    for (bool current : {false, true}) {
        SCOPED_TRACE(current ? "with TLES=1" : "older format");
        const QString path = PathOf(QStringLiteral("figures.olph"));
        WriteBytes(path, (PlanFileHeader + QStringLiteral("\n\n") + StraightLines +
                          (current ? QStringLiteral("\nTLES=1\n") : QString()) +
                          QStringLiteral("\nTFigText2D||||1;1;0|0|Arial|10|0\n  0=Label\n\n"
                                         "TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n\n# DRELM EOF\n"))
                             .toUtf8());
        const TPlanReadResult r = Shown(LoadPlanFromFile(*Plan, path, false));
        EXPECT_TRUE(r.Ok);
        EXPECT_EQ(r.OlderFormat, !current);
        ASSERT_EQ(Plan->FigureCount(), 2);
        // The file lists the label before the box. With "TLES=1" that order stays; without it the
        // label is raised, which leaves the box as the first figure.
        const TFigureClass first = current ? TFigureClass::Text2D : TFigureClass::Other;
        EXPECT_EQ(Plan->ReadFigure(0).FigureClass(), first);
        EXPECT_EQ(FiguresReordered, !current);
        EXPECT_EQ(Plan->RailCount(), 1);
    }
}

// An older plan of real figures opens with its labels, tall figures and accessory figures raised over
// the tracks in their order; saved (now in today's format) and opened again, every figure writes the
// same lines and keeps its place.
TEST_F(TPlanFileTest, OlderPlansOfRealFiguresOpenRaisedAndSaveUnchanged)
{
    const QString path = PathOf(QStringLiteral("older.olph"));
    // File order is box, label, cylinder, polygon, accessory figure, group. The polygon is the one
    // that has to change places, from fourth to second, to join the box under the tracks. The box
    // is 1 mm high at height 0; the group holds one that starts at 1 mm and so reaches 1 + 1 = 2
    // mm.
    WriteBytes(path, (PlanFileHeader + QStringLiteral("\n\n") + StraightLines +
                      QStringLiteral("\nTFigRect||||0;0;0|10;10;1|0|255|0|0|0|0\n\n"
                                     "TFigText2D||||1;1;0|0|Arial|10|0\n  0=Label\n\n"
                                     "TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0\n\n"
                                     "TFigPolygon||||0|0|[0;0][5;0][5;5]|255|0|0|0|0\n\n"
                                     "TFigAcc|1|0|0\n"
                                     "  TRailAccessory|Tree|<TREE>|1|||0|0|0|[30;40][4;0][0;4][-4;0]|1|1|1|0|9|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0\n"
                                     "&AccDefsEnd\n\n"
                                     "TFigGroup||||2|0|0|0\n"
                                     "  TFigRect||||20;0;0|10;10;1|0|255|0|0|0|0\n"
                                     "  TFigRect||||40;0;1|10;10;1|0|255|0|0|0|0\n\n"
                                     "# DRELM EOF\n"))
                         .toUtf8());
    const TPlanReadResult r = Shown(LoadPlanFromFile(*Plan, path, false));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.OlderFormat);
    EXPECT_TRUE(FiguresReordered);
    // Flat box and flat polygon under the tracks; the label, the tall cylinder, the accessory figure and
    // the group reaching 2 mm over them, in their order.
    const char *kinds[] = {"TFigRect", "TFigPolygon", "TFigText2D", "TFigVCylinder", "TFigAcc", "TFigGroup"};
    // Looks up the plan at each call, so after the reload below the same helper reads the new
    // plan. Each call starts with a fresh write state, so nothing collected for one figure can
    // affect the lines of another.
    auto lines = [&](int32_t i) {
        TPlanWriteState state;
        return Plan->ReadFigure(i).SaveToStream(0, state);
    };
    ASSERT_EQ(Plan->FigureCount(), 6);
    QStringList opened;
    for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines(i).startsWith(QLatin1String(kinds[i])));
        opened << lines(i);
    }
    // Two figures, the box and the polygon, lie below the tracks.
    EXPECT_EQ(Plan->TrackLayerIndex(), 2);
    // The written lines cannot prove this: a kept text record would write the same "TFigAcc" line.
    // The casts make sure that real figure objects were built.
    EXPECT_NE(dynamic_cast<const TFigAcc *>(&Plan->ReadFigure(4)), nullptr);
    EXPECT_NE(dynamic_cast<const TFigGroup *>(&Plan->ReadFigure(5)), nullptr);

    const QString saved = PathOf(QStringLiteral("saved.olph"));
    Save(saved);
    // A new plan, so that figures found after the load can come from nowhere but the saved file.
    Plan = std::make_unique<TRailway>();
    const TPlanReadResult again = Shown(LoadPlanFromFile(*Plan, saved, false));
    ASSERT_TRUE(again.Ok);
    EXPECT_FALSE(again.OlderFormat);
    ASSERT_EQ(Plan->FigureCount(), 6);
    EXPECT_EQ(Plan->TrackLayerIndex(), 2);
    for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines(i), opened[i]);
    }
}


// Pasted text: with keep-layers the figures keep the layers their L# lines give, a plain paste puts them
// on the active layer. Pieces go to the active layer unless an L# line follows them (a copy writes none
// for pieces, the whole plan's text does); an L# line after a figure belongs to the figure.
TEST_F(TPlanFileTest, PastedFiguresKeepTheirLayersOnlyWhenAsked)
{
    // Four layer numbers take part, each with one meaning, so a wrong result shows its cause: 3 is
    // named by the first piece, 2 by the box, 1 is the active layer and 0 is the first layer,
    // where a figure without an L# line belongs.
    for (int i = 0; i < 3; ++i)
        Plan->AddLayer();
    ASSERT_TRUE(Plan->SetActiveLayer(1));
    const QString text = QStringLiteral("TStraightRail|G1|1|71.93\r\n") + TestMetricsLine +
                         QStringLiteral("  SP|-13.57|29.41|17.3|0\r\n  L#|3\r\n\r\n"
                                        "TFigRect||||4.7;-8.2;0|12.9;6.3;2.1|31.7|4227327|0|0|0\r\n  L#|2\r\n"
                                        "TFigVCylinder||||3.3;4.4|5.5|6.6|7.7|1234|1|1|0\r\n\r\n"
                                        "TStraightRail|G1|1|38.61\r\n") +
                         TestMetricsLine + QStringLiteral("  SP|58.36|29.41|17.3|0\r\n");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep layers" : "plain paste");
        Plan->PlanText = text;
        // The plan is not cleared between the two pastes, so the second adds to the first. Counts
        // taken beforehand give the position of the new pieces, which are appended to the list.
        const int32_t rails = Plan->RailCount();
        const int32_t figures = Plan->FigureCount();
        const TPlanReadResult r = Shown(PastePlanText(*Plan, keep, false));
        ASSERT_TRUE(r.Ok) << r.Error.toStdString();
        ASSERT_EQ(Plan->RailCount(), rails + 2);
        ASSERT_EQ(Plan->FigureCount(), figures + 2);
        const TRail &piece = Plan->ReadRail(rails);
        EXPECT_EQ(piece.Layer, 3);
        EXPECT_TRUE(piece.Selected);
        EXPECT_DOUBLE_EQ(piece.Joints[0].X, -13.57);
        EXPECT_DOUBLE_EQ(piece.Joints[0].Y, 29.41);
        EXPECT_EQ(Plan->ReadRail(rails + 1).Layer, 1);
        // Figures are found by their selection and class instead of by position, because this test
        // makes no claim about where in the figure order a paste puts them. The value -1 marks one
        // that was not found.
        int32_t box = -1, cylinder = -1;
        for (int32_t i = 0; i < Plan->FigureCount(); ++i) {
            const TFigure &f = Plan->ReadFigure(i);
            if (!f.Selected)
                continue;
            (dynamic_cast<const TFigVCylinder *>(&f) ? cylinder : box) = i;
        }
        // Stops the test when a figure is missing, before -1 could be used as an index.
        ASSERT_GE(box, 0);
        ASSERT_GE(cylinder, 0);
        EXPECT_EQ(Plan->ReadFigure(box).Layer, keep ? 2 : 1);
        // A figure on the first layer has no L# line: kept, that is where it goes.
        EXPECT_EQ(Plan->ReadFigure(cylinder).Layer, keep ? 0 : 1);
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    }
}

} // namespace PlanFileReaderTest

namespace PlanFileReaderTest {

// Opening switches the heights rule on and off around relinking; that must mark no piece changed,
// or the first edit after opening copies every piece into its snapshot again.
TEST_F(TPlanFileTest, TheFirstEditAfterOpeningCopiesOnlyTheEditedPiece)
{
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.SleeperWidth = 28;
    TJunctionPoint at;
    // Builds a chain in which each piece starts where the last one ended, so every piece has a
    // neighbour to be linked with on opening. Relinking thus touches all 150 of them and would
    // show if it marked pieces as changed.
    for (int i = 0; i < 150; ++i) {
        auto piece = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), metrics, at, 100, false);
        // The end point is copied before the piece is moved into the plan; after the move the
        // pointer is empty.
        at = piece->Joints.back();
        // The copied joint still carries its links to the previous piece. Clearing both leaves
        // just the place and direction for the next one.
        at.Owner = nullptr;
        at.Neighbour = nullptr;
        Plan->AddRail(std::move(piece));
    }
    const QString path = PathOf(QStringLiteral("chain.olph"));
    Save(path);
    Plan = std::make_unique<TRailway>();
    ASSERT_TRUE(Shown(LoadPlanFromFile(*Plan, path, false)).Ok);
    ASSERT_EQ(Plan->RailCount(), 150);
    // Opening leaves one undo record, number 0, which serves below as the state to compare with.
    // The edit then adds number 1.
    ASSERT_EQ(Plan->UndoTop(), 0);

    TRail *moved = Plan->GetRail(70);
    // The piece is reported as changed and edited before the snapshot is taken, since the snapshot
    // makes new copies of the reported pieces and shares the others with the record before.
    Plan->MarkRailChanged(moved);
    moved->SetColor(clRed);
    Plan->PushUndo();
    // Both references are taken after PushUndo, so adding a record cannot leave them pointing at
    // moved storage.
    const TUndoRec &opened = Plan->UndoRecord(0);
    const TUndoRec &edited = Plan->UndoRecord(1);
    int copied = 0;
    // Compares what the two records hold at each place, not the pieces' values: a shared entry is
    // equal, a copied one is not, and each difference adds 1.
    for (size_t i = 0; i < 150; ++i)
        copied += opened.Rails.At(i) != edited.Rails.At(i);
    // Had opening marked every piece, this would be 150. The check after it makes sure that the
    // single copy is the edited piece and not some other one.
    EXPECT_EQ(copied, 1);
    EXPECT_NE(opened.Rails.At(70), edited.Rails.At(70));
}

} // namespace PlanFileReaderTest

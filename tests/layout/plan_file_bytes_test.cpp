// Tests of reading plan files from their bytes: records cut off by the end of their frame open as
// broken files, and the envelope opened on bytes agrees with the line-list envelope.
#include "tests/layout/plan_file_fixture.h"

#include "foundation/translation.h"
#include "layout/piece_records.h"
#include "platform/crypto.h"
#include "track/rail_file_lines.h"

namespace PlanFileBytesTest {

using namespace PlanFileTest;

const QString Head = QStringLiteral("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\n");
const QString StraightLines = QStringLiteral("TStraightRail|G1|1|100\r\n"
                                             "  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n"
                                             "  SP|0|0|0|0\r\n\r\n");

// The lines a figure writes of itself.
QString RecordText(const TFigure &figure)
{
    TPlanWriteState state;
    return figure.SaveToStream(0, state);
}

// A figure record needs more lines than its text (or its library part) has left: the record is
// dropped, what came before it is kept, and the plan opens with the broken-file warning.
TEST_F(TPlanFileTest, RecordsCutOffByTheEndOfTheirTextOpenAsBrokenFiles)
{
    const QString entry = QStringLiteral("cut=") +
                          QString::fromLatin1(QByteArrayLiteral("TFigGroup||||2|0|0\rTFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\r"
                                                                "TFigText2D||||1;1;0|0|Arial|10|0")
                                                  .toBase64());
    PutLibraryCollection(QStringLiteral("col"), {entry});
    const QString broken = Translate(QStringLiteral("$wBrokenFile"));
    struct Case {
        const char *name;
        QString text;
        int pieces;
        int figures;
    } cases[] = {
        // A group of two whose first member, a text label, takes the last line as its label.
        {"group member past the end",
         Head + StraightLines + QStringLiteral("TFigGroup||||2|0|0\r\nTFigText2D||||10;20;0|0|Arial|12|0\r\n0=x\r\n"), 1, 0},
        // A count whose count + 1 leaves 32 bits, in a group at the end of the text.
        {"accessory figure count past 32 bits",
         Head + StraightLines + QStringLiteral("TFigGroup||||1|0|0\r\nTFigAcc|2147483647|0|0\r\n"), 1, 0},
        {"text label without its line", Head + StraightLines + QStringLiteral("TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\r\n"
                                                                              "TFigText2D||||10;20;0|0|Arial|12|0\r\n"),
         1, 1},
        {"group without members", Head + QStringLiteral("TFigGroup||||3|0|0\r\n"), 0, 0},
        // The library part ends inside the group; the lines after the reference are not read.
        {"group cut off by the end of a library part",
         Head + StraightLines + QStringLiteral("{col/cut}\r\nTFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\r\n\r\n# DRELM EOF\r\n"), 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool enciphered : {false, true}) {
            SCOPED_TRACE(enciphered ? "enciphered" : "plain text");
            Box.Shown.clear();
            const QString path = PathOf(QStringLiteral("cut.olph"));
            QByteArray bytes = c.text.toUtf8();
            if (enciphered) {
                const qsizetype body = bytes.indexOf("V=2.0.2\r\n\r\n") + 11;
                bytes = EnvelopePlanPayload(QByteArrayLiteral("#@stamp\r\n") + bytes.mid(body), FileEnvelopeDigits);
            }
            WriteBytes(path, bytes);
            const TPlanReadResult r = Shown(LoadPlanFromFile(*Plan, path, false));
            EXPECT_TRUE(r.Ok) << r.Error.toStdString();
            EXPECT_EQ(Plan->RailCount(), c.pieces);
            EXPECT_EQ(Plan->FigureCount(), c.figures);
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_EQ(Box.LastMessage(), broken + QStringLiteral("\n\n") + path);
            EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtWarning);
        }
    }
}

// Opened from its bytes, a text reads exactly as its line list reads: the same pieces, figures,
// result and messages, whatever its envelope looks like.
TEST_F(TPlanFileTest, EnvelopeOnBytesOpensAsTheLineListEnvelope)
{
    const QByteArray payload = (QStringLiteral("#@stamp\r\nV=2.0.2\r\n\r\n") + StraightLines +
                                QStringLiteral("TFigText2D||||1;1;0|0|Arial|10|0\r\n  0=Gr\xC3\xBC\xC3\x9F" "e\r\n\r\n"
                                               "TStraightRail|G2|1|50\r\n  SP|100|0|0|0\r\n\r\n# DRELM EOF\r\n"))
                                   .toUtf8();
    const QByteArray file = EnvelopePlanPayload(payload, FileEnvelopeDigits);
    const qsizetype bodyAt = file.indexOf(PlanBodyMarker.toLatin1()) + PlanBodyMarker.size() + 2;
    const QByteArray head = file.left(bodyAt);
    const QByteArray body = file.mid(bodyAt);
    const QByteArray cipher = *DecodeBase64Bytes(body);
    QByteArray latin = payload;
    latin.replace("Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e");
    const QByteArray latinBody = EncryptText(latin, PlanBodyIvText(), QString()).toBase64();
    QByteArray wrapped = body;
    for (qsizetype at = 76; at < wrapped.size(); at += 78)
        wrapped.insert(at, "\r\n");

    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"as saved", file},
        {"line feeds only", QByteArray(file).replace("\r\n", "\n")},
        {"body in lines", head + wrapped},
        {"text after the body", head + body + "\r\nmore"},
        {"body cut in a group", head + body.left(body.size() / 2 + 1)},
        {"body cut at a group", head + body.left(body.size() / 2 / 4 * 4)},
        {"damaged body", head + body.left(body.size() / 3) + "*" + body.mid(body.size() / 3)},
        {"body of Windows-1252 text", head + latinBody},
        {"blank lines before the marker", QByteArray(file).replace("\r\n\r\n#~", "\r\n\r\n\r\n  \r\n#~")},
        {"version line without MRV", QByteArray(file).replace("V=2025 MRV=2.0.2", "V=2.0.2")},
        {"no version line", QByteArray(file).replace("V=2025 MRV=2.0.2\r\n", "")},
        {"marker not alone", QByteArray(file).replace("#~OLPH~BODY~#", "#~OLPH~BODY~# x")},
        {"marker indented", QByteArray(file).replace("#~OLPH~BODY~#", " \t#~OLPH~BODY~#\xC2\xA0")},
        {"marker later in a plain text", (Head + StraightLines).toUtf8() + "#~OLPH~BODY~#\r\n" + body},
        {"header with text after it", QByteArray(file).replace("# DRELM Project File", "# DRELM Project File 2")},
        {"empty body", head},
        {"plain text", (Head + StraightLines + QStringLiteral("# DRELM EOF\r\n")).toUtf8()},
    };
    ASSERT_FALSE(cipher.isEmpty());
    for (const Case &c : cases) {
        for (TPlanReadMode mode : {TPlanReadMode::Plan, TPlanReadMode::Paste}) {
            SCOPED_TRACE(std::string(c.name) + (mode == TPlanReadMode::Plan ? " (plan)" : " (paste)"));
            TPlanReadOptions options;
            options.Mode = mode;
            Box.Shown.clear();
            TPlanReadTarget fromLines;
            const TPlanReadResult a = Shown(ReadPlanLines(PlanTextLines(c.bytes), options, fromLines));
            const std::vector<TMessageRequest> linesShown = Box.Shown;
            Box.Shown.clear();
            TPlanReadTarget fromBytes;
            const TPlanReadResult b = Shown(ReadPlanBytes(c.bytes, options, fromBytes));
            EXPECT_EQ(b.Ok, a.Ok);
            EXPECT_EQ(b.EndedEarly, a.EndedEarly);
            EXPECT_EQ(b.DataVersion, a.DataVersion);
            EXPECT_EQ(b.Error, a.Error);
            ASSERT_EQ(fromBytes.Pieces.size(), fromLines.Pieces.size());
            for (size_t i = 0; i < fromBytes.Pieces.size(); ++i) {
                EXPECT_EQ(fromBytes.Pieces[i]->Name, fromLines.Pieces[i]->Name);
                EXPECT_EQ(fromBytes.Pieces[i]->Joints[0].X, fromLines.Pieces[i]->Joints[0].X);
            }
            ASSERT_EQ(fromBytes.Figures.size(), fromLines.Figures.size());
            for (size_t i = 0; i < fromBytes.Figures.size(); ++i)
                EXPECT_EQ(RecordText(*fromBytes.Figures[i].Figure), RecordText(*fromLines.Figures[i].Figure));
            ASSERT_EQ(Box.Shown.size(), linesShown.size());
            for (size_t i = 0; i < Box.Shown.size(); ++i)
                EXPECT_EQ(Box.Shown[i].Message, linesShown[i].Message);
        }
    }
}

// The lines the reader trims are written without blanks at their ends, so that they read back to
// themselves (a label's text is read trimmed).
TEST_F(TPlanFileTest, SavedPlansReadBackToTheSameText)
{
    const QString path = PathOf(QStringLiteral("blanks.olph"));
    WriteBytes(path, (Head + QStringLiteral("BI|400|300|back.jpg \x05|more\r\n\r\nLID|0|1\r\nLID|1|2|Top\x01|x\r\nLID|2|1|\r\n\r\n") +
                      StraightLines + QStringLiteral("TLES=1\r\n\r\nTFigText2D||||1;1;0|0|Arial|10|0\r\n  0=Label  \r\n\r\n"
                                                     "# DRELM EOF\r\n"))
                         .toUtf8());
    Shown(LoadPlanFromFile(*Plan, path, false));
    const QString a = PathOf(QStringLiteral("a.olph"));
    Save(a);
    const QStringList lines = PlainLines(a);
    EXPECT_TRUE(lines.contains(QStringLiteral("BI|400|300|back.jpg"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("LID|1|2|Top")));
    EXPECT_TRUE(lines.contains(QStringLiteral("LID|2|1|"))) << "a named layer whose name is empty";
    EXPECT_TRUE(lines.contains(QStringLiteral("  0=Label")));

    Plan = std::make_unique<TRailway>();
    Shown(LoadPlanFromFile(*Plan, a, false));
    const QString b = PathOf(QStringLiteral("b.olph"));
    Save(b);
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

// A single-precision field cannot hold a value beyond the single range: it does not convert, so that
// no infinity reaches a plan (the writers could not write it back).
TEST(TPieceRecordsBytes, SingleFieldsRefuseValuesBeyondTheirRange)
{
    TRailMetrics m;
    EXPECT_THROW(ReadMetricsFields(QStringLiteral("16.5|87|1e39|2.1|28|1.5|2.5|0|P|H0|0|0"), m, TDecimalSeparator::Dot),
                 EConvertError);
    EXPECT_THROW(ReadMetricsFields(QStringLiteral("16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|1;-1e300|0"), m, TDecimalSeparator::Dot),
                 EConvertError);
    ReadMetricsFields(QStringLiteral("16.5|87|3.4e38|2.1|28|1.5|2.5|0|P|H0|0|0"), m, TDecimalSeparator::Dot);
    EXPECT_FLOAT_EQ(m.RailWidth, 3.4e38f);
    TRailAccessory r;
    EXPECT_THROW(ReadAccessoryFields(QStringLiteral("TRailAccessory"), QStringLiteral("|||||||||||||||||||||||||||||1e40"),
                                     2002, r, TDecimalSeparator::Dot),
                 EConvertError);
}

// A file larger than the reader takes (256 MiB) opens as an empty file, without being read.
TEST_F(TPlanFileTest, FilesOverTheSizeCapAreRefusedAndLeaveAnEmptyPlan)
{
    const QString path = PathOf(QStringLiteral("large.olph"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((Head + StraightLines).toUtf8());
    // The rest reads as zero bytes and takes no room on the disk.
    ASSERT_TRUE(file.resize((qint64(256) << 20) + 1));
    file.close();
    Shown(LoadPlanFromFile(*Plan, path, false));
    EXPECT_EQ(Plan->RailCount(), 0);
    EXPECT_EQ(Box.LastMessage(),
              QStringLiteral("Cannot open file \"%1\". The file is larger than 256 MiB.").arg(path));
}

} // namespace PlanFileBytesTest

// Every plan the program holds, it saves so that the file reopens to the same plan: plans of every
// piece and figure class (the round-trip fixtures) whose texts and numbers are set to random values
// are saved, opened and saved again, and the two files must be equal to the byte. The texts hold
// brackets, quotes, bars, tags, separators and control characters; the numbers lie at and past the
// limits of the types that store them. The random values come from a fixed seed, so that a failure
// repeats.
#include "tests/layout/plan_file_fixture.h"

#include <cmath>
#include <limits>
#include <random>

#include "figures/fig_text.h"
#include "switchwork/rail_container.h"

namespace PlanRoundTripPropertyTest {

using namespace PlanFileTest;

// One engine feeds each draw, so a value depends on the number and order of the draws before it.
// Adding, removing or moving a single draw changes the values that follow, and with them the plans
// built later in the run.
class TRandomValues {
public:
    explicit TRandomValues(uint64_t seed) : Engine(seed) {}

    // Both bounds of the distribution are inclusive, hence n - 1: Below(7) gives 0 to 6. n must be
    // at least 1, because the distribution needs its lower bound not above its upper.
    int32_t Below(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(Engine); }
    // Below(100) gives 0 to 99, so Chance(30) holds for 0 to 29, 30 of 100 values.
    bool Chance(int32_t percent) { return Below(100) < percent; }

    // A text of up to a dozen pieces: letters, blanks at either end, the plan text's separators,
    // tags, quotes, control characters and letters beyond ASCII.
    QString Text()
    {
        // Opening and closing parts of a tag are also separate entries, so a text can hold a tag
        // that is never closed or a closing part alone. The entries are C strings and cannot carry
        // a null character.
        static const char *const pieces[] = {
            "a",      "Zy",      " ",      "  ",      "[",        "]",       "\"",      "'",       "|",
            ";",      "=",       "{",      "}",       "^",        "/",       "\\",      ",",       ".",
            "#",      "[GRP=2]", "[MOV]",  "[VD=x]",  "[HINT=\"", "\"]",     "[TEX=",   "[RCR=1]", "\t",
            "\r\n",   "\x01",    "\x7f",   "<TREE>",  "1",        "-0",      "1e400",   "%",       "&"};
        // Each entry is one UTF-16 unit, as a QChar holds just one; a character beyond U+FFFF
        // would not fit here. U+00A0 and U+3000 count as blanks for QString::trimmed, so they
        // matter at the ends of a text.
        static const char16_t wide[] = {u'ß', u'é', u'€', u'\u2028', u'\u00a0', u'\u3000', u'ı', u'\u0130'};
        QString text;
        // The count is drawn once, from 0 to 11, so one text in twelve is empty.
        for (int32_t n = Below(12); n > 0; --n) {
            if (Chance(10))
                text += QChar(wide[Below(int32_t(std::size(wide)))]);
            else
                text += QString::fromUtf8(pieces[Below(int32_t(std::size(pieces)))]);
        }
        return text;
    }

    // A number in double precision: ordinary, tiny, huge, at the limits of float and double, or no
    // finite number at all.
    double Number()
    {
        // Cases 0 to 11 come up once in sixteen draws each; the remaining four values, 12 to 15,
        // share the default, so a quarter of the numbers are ordinary ones.
        switch (Below(16)) {
        case 0: return 0;
        // Negative zero compares equal to zero, but a sign written in one save and lost in the
        // next would show when the files are compared.
        case 1: return -0.0;
        case 2: return std::numeric_limits<float>::max();
        case 3: return -double(std::numeric_limits<float>::max());
        case 4: return std::numeric_limits<float>::denorm_min();
        case 5: return 1e300;
        case 6: return -std::numeric_limits<double>::max();
        case 7: return std::numeric_limits<double>::denorm_min();
        case 8: return std::numeric_limits<double>::infinity();
        case 9: return std::nan("");
        case 10: return 123456789.123456789;
        case 11: return 1e-7;
        default: return std::uniform_real_distribution<double>(-1e4, 1e4)(Engine);
        }
    }
    // Narrowing shifts the mix: with IEEE floats 1e300 and the lowest double become infinite, the
    // smallest double becomes 0, and 123456789.123456789 rounds to 123456792.
    float Single() { return float(Number()); }
    uint8_t Flag() { return uint8_t(Below(2)); }

private:
    std::mt19937_64 Engine;
};

// Each member is drawn in a statement of its own, which fixes the order of the draws; as arguments
// of one function call they could be evaluated in any order.
TRailAccessory RandomAccessory(TRandomValues &random)
{
    TRailAccessory r;
    r.Name = random.Text();
    r.Kind = random.Text();
    r.Shape = uint8_t(random.Below(7));
    r.Fixed = random.Flag();
    r.ColourText2D = random.Text();
    r.FillColourText = random.Text();
    r.Scale = random.Number();
    r.Rotation = random.Number();
    r.OtherSide = random.Flag();
    r.OnTop = random.Flag();
    // Zero to three points. The braces matter: a braced list is evaluated from left to right, so
    // the first coordinate is drawn before the second.
    for (int32_t n = random.Below(4); n > 0; --n)
        r.Points.push_back({random.Number(), random.Number()});
    r.Elevation = random.Number();
    r.Height = random.Number();
    r.TiltA = random.Number();
    r.TiltB = random.Number();
    r.Yaw = random.Number();
    r.Upright = random.Flag();
    r.Colour3D = random.Text();
    r.EmissionText = random.Text();
    r.SpareFlag = random.Flag();
    r.Show2D = random.Flag();
    r.Show3D = random.Flag();
    r.Enabled = random.Flag();
    r.FollowPitch = random.Flag();
    r.FollowRoll = random.Flag();
    r.FollowTurn = random.Flag();
    r.PreviewX = random.Single();
    r.PreviewY = random.Single();
    r.PreviewZoom = random.Single();
    r.PreviewTurn = random.Single();
    r.TexScale2 = random.Single();
    r.Movable = random.Flag();
    r.FixedX = random.Flag();
    r.FixedY = random.Flag();
    r.Continue = random.Flag();
    r.Hint = random.Text();
    r.VehicleValue = random.Single();
    r.Stb = random.Flag();
    r.DetailDistance = random.Single();
    r.LightKind = uint8_t(random.Below(4));
    // Half the accessories get 0 outright; the others get a value from -128 to 127, the full range
    // of a signed byte. Only the branch taken draws from the engine.
    r.NormalsMode = random.Chance(50) ? char(0) : char(random.Below(256) - 128);
    r.CircleStep = random.Single();
    r.Flip = random.Flag();
    // Otherwise the texture keeps its default state, so accessories with and without one are both
    // saved.
    if (random.Chance(50)) {
        r.Texture.Name = random.Text();
        for (double &v : r.Texture.TextureOffset)
            v = random.Number();
        for (double &v : r.Texture.TextureScale)
            v = random.Number();
        r.Texture.ImageBrightness = random.Single();
        r.Texture.ImageGamma = random.Single();
        r.Texture.EmissionColor = random.Below(1 << 24);
        r.Texture.MappingMode = random.Below(3);
        for (double &v : r.Texture.Planes)
            v = random.Number();
    }
    r.NoOutlineFlag = random.Flag();
    r.Exclusive = random.Flag();
    r.OptionGroup = uint16_t(random.Below(65536));
    return r;
}

// Each change is made only with some probability, so a plan mixes new values with those of its
// fixture.
void ChangePiece(TRail &piece, TRandomValues &random)
{
    if (random.Chance(50))
        piece.SetName(random.Text());
    if (random.Chance(50))
        piece.SetPartNumber(random.Text());
    if (random.Chance(30)) {
        // Works on a copy and hands it over whole through SetMetrics; members not assigned here
        // keep the fixture's values.
        TRailMetrics m = piece.Metrics;
        m.RailWidth = random.Single();
        m.RailHeight = random.Single();
        m.SleeperWidth = random.Single();
        m.SleeperHeight = random.Single();
        m.SleeperDepth = random.Single();
        m.SleeperOption = random.Single();
        m.Producer = random.Text();
        m.ScaleName = random.Text();
        // Single gives a zero in only three of sixteen draws (0, -0.0 and the smallest double), so
        // the plain 0 here makes zero offsets and widths common.
        m.TrackOffset = random.Chance(50) ? 0 : random.Single();
        m.SecondTrackOffset = random.Chance(50) ? 0 : random.Single();
        m.SecondTrackWidth = random.Chance(50) ? 0 : random.Single();
        piece.SetMetrics(m);
    }
    if (random.Chance(30))
        piece.SetColor(random.Chance(20) ? clNone : TColor(random.Below(1 << 24)));
    if (random.Chance(30))
        piece.SetPropFlags(uint16_t(random.Below(1 << 16)));
    // Linked joints share their height, support and gap mark: only free joints get values of their own.
    // A compound piece's heights and supports follow its parts': it keeps its own.
    const bool compound = dynamic_cast<const TRailContainer *>(&piece) != nullptr;
    for (int32_t i = 0; i < piece.JointCount(); ++i) {
        // A copy again: nothing reaches the piece until SetJoint below. Skipped joints draw no
        // values.
        TJunctionPoint joint = piece.Joints[size_t(i)];
        if (joint.Neighbour || compound)
            continue;
        if (random.Chance(30))
            joint.Z = random.Number();
        if (random.Chance(30))
            joint.Support = uint8_t(random.Below(5));
        if (random.Chance(30))
            joint.GapCode = uint8_t(random.Below(256));
        if (random.Chance(20))
            joint.Structure = uint8_t(random.Below(3));
        piece.SetJoint(i, joint);
    }
    if (random.Chance(20)) {
        piece.MirrorName = random.Text();
        piece.MirrorPartNumber = random.Text();
        piece.MirrorLibrary = random.Text();
    }
    // A piece from a library writes its reference, not its accessories.
    if (piece.LibraryRef.isEmpty())
        for (int32_t n = random.Below(3); n > 0; --n) {
            // Up to two rounds, each adding one accessory and half the time a second, so a piece
            // gains between none and four.
            piece.AddAccessoryGroup(RandomAccessory(random), false);
            if (random.Chance(50))
                piece.AppendAccessory(RandomAccessory(random), false);
        }
}

void ChangeFigure(TFigure &figure, TRandomValues &random)
{
    if (random.Chance(40))
        figure.SetColor(random.Chance(20) ? clNone : TColor(random.Below(1 << 24)));
    // Below(101) includes both ends, 0 and 100.
    if (random.Chance(40))
        figure.SetTransparency(random.Below(101));
    if (random.Chance(40))
        figure.SetElevation(random.Single());
    if (random.Chance(40))
        figure.SetHeight(random.Single());
    for (int32_t i = 0; i < figure.PointCount(); ++i)
        if (random.Chance(20))
            figure.SetPoint(i, {random.Number(), random.Number()});
    if (auto *label = dynamic_cast<TFigText2D *>(&figure)) {
        // The text is replaced for each label, while the font name changes only half the time.
        label->Text = random.Text();
        if (random.Chance(50))
            label->SetFontName(random.Text());
    }
}

class TPlanRoundTripPropertyTest : public TPlanFileTest {
protected:
    void SetUp() override
    {
        TPlanFileTest::SetUp();
        // The accessory line goes into the collection as Base64 after its key, so its bars and
        // brackets do not appear in the entry. Its <TREE> tag is also among the random text
        // pieces.
        const QString tree = QStringLiteral(
            "TRailAccessory|Tree|<TREE>|1|||0|0|0|[70;80][4;0][0;4][-4;0]|1|1|1|0|9|0|0|0|||0|0|0|0|0||1|0|0|1|0|1|0");
        PutLibraryCollection(QStringLiteral("objects"), {QStringLiteral("Tree=") + QString::fromLatin1(tree.toUtf8().toBase64())});
    }
};

TEST_F(TPlanRoundTripPropertyTest, RandomPlansOfEveryPieceAndFigureClassReopenToThemselves)
{
    const char *const fixtures[] = {"round_trip_plan.olph",           "round_trip_roads_plan.olph",
                                    "round_trip_switchwork_plan.olph", "round_trip_turnouts_plan.olph",
                                    "round_trip_turntable_plan.olph",  "round_trip_rail_container_plan.olph",
                                    "round_trip_figures_plan.olph",    "round_trip_labels_plan.olph",
                                    "round_trip_roofs_plan.olph"};
    // One generator serves all 72 plans, eight rounds of nine fixtures. Reordering the fixtures or
    // running one alone therefore gives it other values than the full run does.
    TRandomValues random(20261215);
    const QString a = PathOf(QStringLiteral("a.olph"));
    const QString b = PathOf(QStringLiteral("b.olph"));
    for (int32_t round = 0; round < 8; ++round)
        for (const char *fixture : fixtures) {
            SCOPED_TRACE(testing::Message() << fixture << ", round " << round);
            Plan = std::make_unique<TRailway>();
            ASSERT_TRUE(LoadPlanFromFile(*Plan, KavroTest::FixturePath(QStringLiteral("layout/") + QLatin1String(fixture)), false).Ok);
            for (int32_t i = 0; i < Plan->RailCount(); ++i)
                ChangePiece(*Plan->GetRail(i), random);
            for (int32_t i = 0; i < Plan->FigureCount(); ++i)
                ChangeFigure(*Plan->GetFigure(i), random);
            Save(a);
            const QByteArray first = PlainLines(a).join(QLatin1Char('\n')).toUtf8();
            // Looks for a field that begins with either word. The random text pieces cannot form
            // "|inf" or "|nan" themselves, so a hit does not come from them.
            for (const char *word : {"inf", "nan"})
                EXPECT_FALSE(first.toLower().contains(QByteArray("|") + word)) << first.toStdString();
            // A fresh plan makes the second save depend on what the file gave back, not on what
            // the changed plan still held.
            Plan = std::make_unique<TRailway>();
            const TPlanReadResult again = LoadPlanFromFile(*Plan, a, false);
            if (!again.Ok) {
                // Records the failure with the saved text and goes on to the next fixture. Opening
                // and saving draw no random values here, so the later plans are the same as after
                // a success.
                ADD_FAILURE() << again.Error.toStdString() << "\n" << first.toStdString();
                continue;
            }
            Save(b);
            const QByteArray second = PlainLines(b).join(QLatin1Char('\n')).toUtf8();
            EXPECT_EQ(first.toStdString(), second.toStdString());
        }
}

} // namespace PlanRoundTripPropertyTest

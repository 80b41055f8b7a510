/** @file editor_plans_reopen_test.cpp What the editor builds, the plan file gives back: random plans are
 *  built piece by piece from the shipped libraries (and the classes they lack, from the round-trip
 *  plans) through the calls the editor makes — part buttons and the direction chooser, the turntable's
 *  position counts, flexible pieces drawn with the mouse (to their full length too), parts dragged from
 *  the palette onto the plan's ends (ramps come so), joint heights with
 *  more decimals than the file keeps, supports, other free ends — then saved, opened and saved again;
 *  the two files must be equal to the byte. The random choices come from fixed seeds, so that a
 *  failure repeats. */
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editing/direction_chooser.h"
#include "editing/editor_insert.h"
#include "editing/flex_tool.h"
#include "editing/joint_heights.h"
#include "foundation/geometry.h"
#include "layout/library_model.h"
#include "layout/plan_envelope.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/editing/editor_fixture.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"
#include "track/curved_path.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_path.h"
#include "track/stretch_rail.h"

namespace EditorPlansReopenTest {

using namespace EditorTest;

/** The insertion's requests to the window: which chooser or menu it asked for. */
class TChoicesInsertHost : public TInsertHost {
public:
    int32_t MenuShownFor = -1;
    TColor TrackColor() const override { return clNone; }
    TPoint DrawingAreaSize() const override { return TPoint{800, 600}; }
    // The chooser's state says which panel is shown; the test presses one of its buttons.
    void ShowDirectionChooser(int32_t tag) override {}
    void ShowTurntableMenu(int32_t tag) override { MenuShownFor = tag; }
    bool AlwaysShowAccessories() const override { return false; }
    std::optional<TAccessoryChooser> Accessories; ///< the accessory chooser shown last, until answered
    void ShowAccessoryChooser(const TAccessoryChooser &chooser) override { Accessories = chooser; }
};

class TRandom {
public:
    explicit TRandom(uint64_t seed) : Engine(seed) {}
    int32_t Below(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(Engine); }
    bool Chance(int32_t percent) { return Below(100) < percent; }

private:
    std::mt19937_64 Engine;
};

class TEditorPlansReopenTest : public TEditorTest {
protected:
    TLibraryModel Library;
    TChoicesInsertHost InsertHost;
    std::unique_ptr<TPartInsertion> Insertion;
    KavroTest::TScriptedMessageBox Boxes;
    QTemporaryDir Dir;
    std::vector<std::unique_ptr<TRail>> Prototypes;

    void SetUp() override
    {
        TEditorTest::SetUp();
        const QString lib = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        ASSERT_TRUE(Library.DiscoverLibraries(lib, QStringLiteral("lib")));
        int32_t track = -1;
        for (int32_t i = 0; Library.LibraryAt(i); ++i) {
            Library.SelectLibrary(i, false);
            for (const std::unique_ptr<TRail> &part : Library.LibraryParts)
                Prototypes.push_back(part->CreateCopy());
            if (track < 0 && Library.LibraryAt(i)->LibType == QChar(0))
                track = i;
        }
        // A track library is current: a part dragged from the palette is dropped as a piece.
        ASSERT_GE(track, 0);
        Library.SelectLibrary(track, false);
        // The classes no shipped library holds, from the plans the file tests read.
        for (const char *fixture : {"round_trip_turnouts_plan.olph", "round_trip_roads_plan.olph",
                                    "round_trip_rail_container_plan.olph"}) {
            TRailway parts;
            ASSERT_TRUE(LoadPlanFromFile(parts, KavroTest::FixturePath(QStringLiteral("layout/") + QLatin1String(fixture)), false).Ok);
            for (int32_t i = 0; i < parts.RailCount(); ++i)
                Prototypes.push_back(parts.ReadRail(i).CreateCopy());
        }
        Library.LibraryParts.clear();
        for (const std::unique_ptr<TRail> &part : Prototypes)
            Library.LibraryParts.push_back(part->CreateCopy());
    }
    void TearDown() override
    {
        Insertion.reset();
        TEditorTest::TearDown();
    }

    /** An empty plan as after New, with the editor and the insertion over it. */
    void NewPlan()
    {
        Insertion.reset();
        Editor.reset();
        Plan = std::make_unique<TRailway>();
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host, Mode);
        Insertion = std::make_unique<TPartInsertion>(*Editor, Screen, Host, InsertHost, Library);
        Settle();
    }

    void Event(const char *kind, const TPoint &at)
    {
        Run(std::string(kind) + ' ' + std::to_string(at.X) + ' ' + std::to_string(at.Y));
    }

    /** Draws the flexible piece the insertion began: sections toward points ahead of its end (turned
     *  up to 40 degrees either way), fixed by left releases; sometimes a point far beyond its length,
     *  which lays it to its full length; a right release ends what is left. */
    void DrawFlex(TRandom &random)
    {
        for (int32_t n = 0; Editor->State.FlexDrawing && n < 6; ++n) {
            const TFlexRail *piece = LastFlexPiece(std::as_const(*Plan));
            if (!piece)
                return;
            TJunctionPoint end;
            piece->GetEndJoint(false, end);
            const double reach = random.Chance(25) ? 5000 : 20 + random.Below(400);
            const double turn = random.Below(81) - 40;
            const TCoord to = PolarPoint(end.X, end.Y, reach, (end.Direction + turn) * std::numbers::pi / 180);
            const TPoint at = Screen.PlanToScreen(to.X, to.Y);
            Event("M", at);
            Event("P", at);
            Event("R", at);
        }
        if (Editor->State.FlexDrawing) {
            const TPoint at = Screen.PlanToScreen(0, 0);
            Event("Q", at);
            Last = Editor->MouseUp(TMouseButton::Right, 0, at.X, at.Y);
        }
    }

    /** Inserts a part through its button, answers the chooser or the position menu it asks for, and
     *  draws it when it is flexible. */
    void InsertPart(TRandom &random, int32_t tag)
    {
        InsertHost.MenuShownFor = -1;
        Insertion->InsertPartAtStartPoint(TInsertSender::PartButton, tag);
        if (Insertion->Chooser.Visible) {
            std::vector<QString> names;
            for (const TChooserButton &button : ChooserButtons())
                if (button.Panel == Insertion->Chooser.Panel)
                    names.push_back(QString::fromLatin1(button.Name));
            ASSERT_FALSE(names.empty());
            Insertion->ChooserButtonClick(names[size_t(random.Below(int32_t(names.size())))]);
        }
        if (InsertHost.MenuShownFor == tag) {
            const auto &table = static_cast<const TTurntableRail &>(*Library.LibraryParts[size_t(tag)]);
            const TIntArray &counts = table.OfferedPositionCounts;
            Insertion->InsertTurntable(tag, counts[size_t(random.Below(int32_t(counts.size())))]);
        }
        if (Editor->State.FlexDrawing)
            DrawFlex(random);
        AnswerAccessories(random);
    }

    /** Answers the accessory chooser an insertion opened: its choice taken or dismissed. */
    void AnswerAccessories(TRandom &random)
    {
        if (Insertion->AccessoryChoicePending() && InsertHost.Accessories)
            Last = Insertion->AccessoriesChosen(random.Chance(50), *InsertHost.Accessories);
        InsertHost.Accessories.reset();
    }

    /** Drags a part from the palette onto a joint of the plan (its pixel, or the middle of an empty
     *  view), moves it a little and lets it go; it joins the ends it meets. A ramp comes only so. */
    void DropPart(TRandom &random, int32_t tag)
    {
        TPoint at{400, 300};
        if (Plan->RailCount() > 0) {
            const TRail &piece = Plan->ReadRail(random.Below(Plan->RailCount()));
            if (piece.JointCount() > 0) {
                const TJunctionPoint &joint = piece.Joints[size_t(random.Below(piece.JointCount()))];
                at = Screen.PlanToScreen(joint.X, joint.Y);
            }
        }
        Last = Insertion->DropLibraryItem(tag, at.X, at.Y);
        at.X += random.Below(5) - 2;
        Event("M", at);
        Event("R", at);
        // A flexible part (a ramp too) goes on being drawn from where it was laid.
        if (Editor->State.FlexDrawing)
            DrawFlex(random);
        AnswerAccessories(random);
    }

    /** Picks a joint as the height tool picks it, gives it a height of three decimals and sometimes a
     *  support of its own. */
    void RaiseJoint(TRandom &random)
    {
        if (Plan->RailCount() == 0)
            return;
        const TRail &piece = Plan->ReadRail(random.Below(Plan->RailCount()));
        if (piece.JointCount() == 0)
            return;
        piece.GetJoint(random.Below(piece.JointCount()), Editor->State.HeightTarget);
        TJointHeights heights(*Plan, Editor->State);
        heights.SetJointHeight(0, random.Below(80000) / 1000.0);
        if (random.Chance(40))
            heights.SetSupports(TSupport(random.Below(5)));
        Editor->State.HeightTarget = TJunctionPoint();
    }

    void BuildRandomPlan(TRandom &random, int32_t steps)
    {
        NewPlan();
        for (int32_t step = 0; step < steps; ++step) {
            const int32_t what = random.Below(100);
            if (what < 62)
                InsertPart(random, random.Below(int32_t(Library.LibraryParts.size())));
            else if (what < 72)
                DropPart(random, random.Below(int32_t(Library.LibraryParts.size())));
            else if (what < 88)
                RaiseJoint(random);
            else
                Last = Editor->EditNextFreePoint();
        }
        EXPECT_FALSE(Editor->State.FlexDrawing);
    }

    /** The plain lines of a saved plan, after the line that stamps the time of the save. */
    QByteArray SavedText(const QString &name)
    {
        const QString path = Dir.filePath(name);
        const TPlanSaveResult saved = SavePlanToFile(*Plan, path, false);
        EXPECT_GT(saved.Size, 0) << saved.Error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = PlanTextLines(file.readAll());
        DecipherPlanBody(lines, true);
        if (!lines.isEmpty() && lines.front().startsWith(QLatin1String("#@")))
            lines.removeFirst();
        return lines.join(QLatin1Char('\n')).toUtf8();
    }
};

TEST_F(TEditorPlansReopenTest, PlansBuiltPieceByPieceReopenToThemselves)
{
    // Every class of piece the editor can build is among the parts.
    const std::set<std::string> every = {
        typeid(TStraightRail).name(),      typeid(TStraightEndRail).name(),  typeid(TStraightPath).name(),
        typeid(TCurvedRail).name(),        typeid(TCurvedPath).name(),       typeid(TStraightArrowRail).name(),
        typeid(TCurvedArrowRail).name(),   typeid(TCurvedArrowRail2).name(), typeid(TCrossRail).name(),
        typeid(TCrossArrowRail).name(),    typeid(TThreewayArrowRail).name(), typeid(TDoubleCrossoverRail).name(),
        typeid(TTurntableRail).name(),     typeid(TFlexRail).name(),         typeid(TFlexPath).name(),
        typeid(TRampRail).name(),          typeid(TStretchRail).name(),      typeid(TStretchPath).name(),
        typeid(TRailContainer).name()};
    std::set<std::string> classes;
    for (const std::unique_ptr<TRail> &part : Library.LibraryParts)
        classes.insert(typeid(*part).name());
    ASSERT_EQ(classes, every);
    std::set<std::string> built;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TRandom random(seed);
        BuildRandomPlan(random, 30);
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            built.insert(typeid(Plan->ReadRail(i)).name());
        const QByteArray first = SavedText(QStringLiteral("a.olph"));
        Insertion.reset();
        Editor.reset();
        Plan = std::make_unique<TRailway>();
        const TPlanReadResult opened = LoadPlanFromFile(*Plan, Dir.filePath(QStringLiteral("a.olph")), false);
        ASSERT_TRUE(opened.Ok) << opened.Error.toStdString();
        const QByteArray second = SavedText(QStringLiteral("b.olph"));
        ASSERT_EQ(first.toStdString(), second.toStdString());
    }
    // The plans held every class of piece.
    EXPECT_EQ(built, every);
}

} // namespace EditorPlansReopenTest

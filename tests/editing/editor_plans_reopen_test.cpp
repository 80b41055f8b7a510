/** @file editor_plans_reopen_test.cpp What the editor builds, the plan file gives back: an editor driven
 *  at random through its own calls builds plans piece by piece from the shipped libraries (and the
 *  classes they lack, from the round-trip plans) — part buttons and the direction chooser, the
 *  turntable's position counts, flexible pieces drawn with the mouse (to their full length too), parts
 *  dragged from the palette onto the plan's ends (ramps come so), joint heights with more decimals than
 *  the file keeps, supports, other free ends, start points aimed with the mouse, rotations by any angle,
 *  moves typed with 0 to 4 decimals, flips, cuts, flexible pieces split, helices, easements and parallel
 *  routes — at six zooms, with the undo check on. Each plan is saved, opened, saved, opened and saved;
 *  the three files must be equal to the byte. The random choices come from fixed seeds, so that a
 *  failure repeats. Each plan runs under a memory limit and a time bound: a generator that does not end
 *  fails the run naming its seed instead of filling the machine.
 *
 *  The test command runs a few hundred plans; more (thousands) run with the environment variable
 *  KAVRO_EDITOR_PLANS set to their number, and KAVRO_EDITOR_FIRST_SEED to start elsewhere:
 *  `KAVRO_EDITOR_PLANS=5000 tests/editing_tests --gtest_filter='*EditorDrivenAtRandom*'`. */
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <string_view>
#include <utility>

#include <csignal>
#include <cstdlib>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editing/direction_chooser.h"
#include "editing/easement.h"
#include "editing/editor_insert.h"
#include "editing/flex_split.h"
#include "editing/flex_tool.h"
#include "editing/flip_cut.h"
#include "editing/helix.h"
#include "editing/joint_heights.h"
#include "editing/parallel_route.h"
#include "editing/rotation.h"
#include "editing/toolbox_tools.h"
#include "foundation/geometry.h"
#include "layout/library_model.h"
#include "layout/plan_edit.h"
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
    /** A number from `low` to `high` with all its decimals. */
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(Engine); }
    /** A number from `low` to `high` as typed with 0 to 4 decimals, and its text. */
    QString Typed(double low, double high)
    {
        return QString::number(Real(low, high), 'f', Below(5));
    }

private:
    std::mt19937_64 Engine;
};

// The seed of the plan being built, for the time bound's last words.
volatile std::sig_atomic_t SeedAtWork = 0;

extern "C" void PlanTookTooLong(int)
{
    // Only what a signal handler may call: the seed written by hand, then the end of the run.
    char text[64] = "editor plan of seed ";
    size_t n = 20;
    char digits[24];
    size_t k = 0;
    for (uint64_t v = uint64_t(SeedAtWork); k == 0 || v > 0; v /= 10)
        digits[k++] = char('0' + v % 10);
    while (k > 0 && n < sizeof text - 20)
        text[n++] = digits[--k];
    for (const char c : std::string_view(" did not end in time\n"))
        text[n++] = c;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, n);
    _exit(EXIT_FAILURE);
}

/** While it lives, the process may take only `headroom` bytes of address space more than it holds
 *  now (an allocation beyond throws std::bad_alloc), and each plan gets `seconds` before the run ends
 *  naming its seed. A plan takes a few milliseconds, so the bound only catches a plan that never ends. */
class TPlanLimits {
public:
    TPlanLimits(uint64_t headroom, unsigned seconds) : Seconds(seconds)
    {
        getrlimit(RLIMIT_AS, &Before);
        QFile status(QStringLiteral("/proc/self/status"));
        uint64_t held = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    held = line.mid(7).trimmed().split(' ').front().toULongLong() * 1024;
        if (held > 0) {
            rlimit limit = Before;
            limit.rlim_cur = std::min<rlim_t>(Before.rlim_max, rlim_t(held + headroom));
            setrlimit(RLIMIT_AS, &limit);
        }
        Handler = std::signal(SIGALRM, PlanTookTooLong);
    }
    ~TPlanLimits()
    {
        alarm(0);
        std::signal(SIGALRM, Handler);
        setrlimit(RLIMIT_AS, &Before);
    }
    TPlanLimits(const TPlanLimits &) = delete;
    TPlanLimits &operator=(const TPlanLimits &) = delete;
    /** Starts the time of the plan of this seed. */
    void Plan(uint64_t seed)
    {
        SeedAtWork = std::sig_atomic_t(seed);
        alarm(Seconds);
    }

private:
    unsigned Seconds;
    rlimit Before{};
    void (*Handler)(int) = SIG_DFL;
};

// A number from the environment, or the fallback when it is not set or no number.
uint64_t EnvironmentNumber(const char *name, uint64_t fallback)
{
    bool ok = false;
    const uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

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

    /** Selects as the user does with the mouse or the Edit menu: every piece, one piece, or a run of
     *  linked pieces from one piece on. */
    void SelectSome(TRandom &random)
    {
        Plan->DeselectAll();
        if (Plan->RailCount() == 0)
            return;
        const int32_t how = random.Below(3);
        if (how == 0) {
            Plan->SelectAll(TSelectWhat::Pieces);
            return;
        }
        const TRail *piece = &Plan->ReadRail(random.Below(Plan->RailCount()));
        for (int32_t n = how == 1 ? 1 : 1 + random.Below(6); piece && n > 0; --n) {
            Plan->SetRailSelected(Plan->IndexOfRail(piece), true);
            const TRail *next = nullptr;
            for (const TJunctionPoint &j : piece->Joints)
                if (j.Neighbour && !j.Neighbour->Selected)
                    next = j.Neighbour;
            piece = next;
        }
    }

    /** The rotation dialog turned to any angle and closed with OK. */
    void Rotate(TRandom &random)
    {
        SelectSome(random);
        if (!CanRotateSelection(*Plan))
            return;
        const double angle = random.Real(-180, 180);
        RotateSelectionByDialog(*Plan, [&](TSelectionRotation &rotation) {
            rotation.Apply(angle);
            rotation.Keep();
            return TRotationAnswer{true, angle != 0};
        });
    }

    /** The toolbox's move, typed with 0 to 4 decimals. */
    void Move(TRandom &random)
    {
        SelectSome(random);
        TToolboxTools(*Editor, Host).MoveSelection(random.Typed(-500, 500), random.Typed(-500, 500));
    }

    void Flip(TRandom &random)
    {
        SelectSome(random);
        FlipSelection(*Plan, Editor->State.HeightTarget, random.Chance(50));
    }

    /** "Cut the track here" on one piece, at a point anywhere along it. */
    void Cut(TRandom &random)
    {
        if (Plan->RailCount() == 0)
            return;
        Plan->DeselectAll();
        const int32_t index = random.Below(Plan->RailCount());
        Plan->SetRailSelected(index, true);
        if (!CanCutSelectedRail(*Plan))
            return;
        const TRail &piece = Plan->ReadRail(index);
        TJunctionPoint at;
        piece.GetDataAt(0, at, random.Real(0, piece.GetLength()));
        CutSelectedRail(*Plan, Editor->State.HeightTarget, TCoord{at.X, at.Y});
    }

    /** A flexible piece split in two where its context menu was opened, on one of its sections. */
    void SplitFlex(TRandom &random)
    {
        std::vector<int32_t> flexes;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            if (const auto *flex = dynamic_cast<const TFlexRail *>(&Plan->ReadRail(i)); flex && flex->SectionCount() > 1)
                flexes.push_back(i);
        if (flexes.empty())
            return;
        const int32_t index = flexes[size_t(random.Below(int32_t(flexes.size())))];
        Plan->DeselectAll();
        Plan->SetRailSelected(index, true);
        const auto &flex = static_cast<const TFlexRail &>(Plan->ReadRail(index));
        const TRail &section = *flex.GetSection(random.Below(flex.SectionCount()));
        TJunctionPoint at;
        section.GetDataAt(0, at, random.Real(0, section.GetLength()));
        SplitFlexRail(*Plan, Screen, Screen.PlanToScreen(at.X, at.Y));
    }

    /** The helix dialog filled in and Create pressed, at the current free end. */
    void Helix(TRandom &random)
    {
        std::vector<const TRail *> parts;
        for (const std::unique_ptr<TRail> &part : Library.LibraryParts)
            if (!HelixTrackItemText(*part, false, QStringLiteral("mm")).isEmpty())
                parts.push_back(part.get());
        if (parts.empty())
            return;
        const TRail &part = *parts[size_t(random.Below(int32_t(parts.size())))];
        TJunctionPoint free;
        Plan->GetCurrentFreePoint(free);
        THelixEntry entry;
        entry.TurnsText = QString::number(random.Below(3));
        entry.TurnFraction = random.Below(4);
        entry.RadiusText = dynamic_cast<const TFlexRail *>(&part)
                               ? QString::number(HelixPartRadius(part) + random.Real(0, 300), 'f', random.Below(5))
                               : QString::number(HelixPartRadius(part), 'g', 15);
        entry.HeightText = random.Typed(-60, 120);
        THelixParams params;
        if (ReadHelixParameters(entry, true, true, free.Z, params))
            return;
        THelixChoice choice;
        choice.CounterClockwise = random.Chance(50);
        choice.AfterCreation = random.Below(2);
        CreateHelix(*Plan, Editor->State, Host, part, params, choice);
    }

    /** The easement dialog filled in and Create pressed, at the current free end. */
    void Easement(TRandom &random)
    {
        std::vector<const TFlexRail *> tracks;
        for (const int32_t i : EasementFlexParts(Library.LibraryParts)) {
            const auto *flex = dynamic_cast<const TFlexRail *>(Library.LibraryParts[size_t(i)].get());
            if (flex)
                tracks.push_back(flex);
        }
        if (tracks.empty())
            return;
        const TFlexRail &track = *tracks[size_t(random.Below(int32_t(tracks.size())))];
        TJunctionPoint free;
        Plan->GetCurrentFreePoint(free);
        TEasementEntry entry;
        entry.Transition = random.Chance(70) ? EasementTransitionFor(free) : random.Below(2);
        entry.RadiusText = random.Typed(std::max(300.0, track.MinRadiusLimit), 3000);
        entry.AngleText = random.Typed(5, 90);
        TEasementValues values;
        if (CheckEasementEntry(entry, track, values))
            return;
        BuildEasementCurve(*Plan, track, random.Chance(50), entry.Transition == 0, values.Angle, values.Radius, clNone);
    }

    /** Tools > Parallel route on a selection: a track, a distance with decimals, a side, OK. */
    void ParallelRoute(TRandom &random)
    {
        SelectSome(random);
        if (ParallelRouteRefusal(*Plan, &Library.LibraryParts) != TParallelRouteRefusal::None)
            return;
        const std::vector<TParallelFlexChoice> choices = ParallelFlexChoices(Library.LibraryParts);
        TParallelRouteOptions options;
        options.Prototype = Library.LibraryParts[size_t(choices[size_t(random.Below(int32_t(choices.size())))].PartIndex)].get();
        double distance = 0;
        ASSERT_EQ(ReadParallelDistance(random.Typed(20, 120), 1, distance), TDistanceReading::Valid);
        options.Distance = distance;
        options.Side = random.Chance(50) ? 1 : -1;
        options.MarksFromSettings = random.Chance(30);
        BuildParallelRouteByDialog(*Plan, [&] {
            TParallelRoute route(*Plan);
            TParallelRouteAnswer answer;
            answer.Accepted = route.Apply(options) == TParallelRouteOutcome::Built;
            answer.BuiltPieces = route.BuiltPieceCount();
            return answer;
        });
    }

    /** The start point placed with a press and aimed with the mouse. */
    void PlaceStartPoint(TRandom &random)
    {
        const TPoint at{random.Below(800), random.Below(600)};
        const TPoint aim{at.X + random.Below(201) - 100, at.Y + random.Below(201) - 100};
        Editor->ArmStartPoint();
        Event("P", at);
        Event("M", aim);
        Event("R", aim);
    }

    /** The commands that change what stands in the plan, each counted in `Stepped` when it made an undo
     *  step, so that the run can tell it reached every one. */
    void Generator(TRandom &random, int32_t what)
    {
        static constexpr struct {
            int32_t Below;
            const char *Name;
            void (TEditorPlansReopenTest::*Run)(TRandom &);
        } Commands[] = {{75, "rotate", &TEditorPlansReopenTest::Rotate},
                        {80, "move", &TEditorPlansReopenTest::Move},
                        {84, "flip", &TEditorPlansReopenTest::Flip},
                        {88, "cut", &TEditorPlansReopenTest::Cut},
                        {91, "split", &TEditorPlansReopenTest::SplitFlex},
                        {93, "helix", &TEditorPlansReopenTest::Helix},
                        {96, "easement", &TEditorPlansReopenTest::Easement},
                        {100, "parallel route", &TEditorPlansReopenTest::ParallelRoute}};
        for (const auto &command : Commands)
            if (what < command.Below) {
                Doing += command.Name;
                const int32_t top = Plan->UndoTop();
                (this->*command.Run)(random);
                if (Plan->UndoTop() != top)
                    Stepped.insert(command.Name);
                return;
            }
    }

    std::set<std::string> Stepped; ///< the commands that made an undo step in the run
    std::string Doing;             ///< the step under way, named when it fails

    void BuildRandomPlan(TRandom &random, int32_t steps)
    {
        static constexpr double Zooms[] = {0.25, 0.5, 1, 1.7, 2.5, 4};
        NewPlan();
        Screen.Zoom = Zooms[random.Below(6)];
        for (int32_t step = 0; step < steps; ++step) {
            if (random.Chance(10))
                Screen.Zoom = Zooms[random.Below(6)];
            const int32_t what = random.Below(100);
            Doing = "step " + std::to_string(step) + ", ";
            if (what < 45) {
                Doing += "part button";
                const int32_t tag = random.Below(int32_t(Library.LibraryParts.size()));
                InsertPart(random, tag);
            } else if (what < 53) {
                Doing += "palette drop";
                DropPart(random, random.Below(int32_t(Library.LibraryParts.size())));
            } else if (what < 61) {
                Doing += "joint height";
                RaiseJoint(random);
            } else if (what < 67) {
                Doing += "next free end";
                Last = Editor->EditNextFreePoint();
            } else if (what < 70) {
                Doing += "start point";
                PlaceStartPoint(random);
            } else {
                Generator(random, what);
            }
            ASSERT_FALSE(Editor->State.FlexDrawing);
        }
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

TEST_F(TEditorPlansReopenTest, EditorDrivenAtRandomPlansReopenToThemselves)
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
    ASSERT_TRUE(CheckUndoSnapshots) << "every step's undo snapshot is checked against the plan";

    const uint64_t first = EnvironmentNumber("KAVRO_EDITOR_FIRST_SEED", 1);
    const uint64_t plans = EnvironmentNumber("KAVRO_EDITOR_PLANS", 300);
    std::set<std::string> built;
    TPlanLimits limits(uint64_t(1) << 31, 10);
    for (uint64_t seed = first; seed < first + plans; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        limits.Plan(seed);
        Doing = "building";
        try {
            TRandom random(seed);
            BuildRandomPlan(random, 30);
            if (HasFatalFailure())
                return;
            for (int32_t i = 0; i < Plan->RailCount(); ++i)
                built.insert(typeid(Plan->ReadRail(i)).name());
            // Saved, opened, saved, opened, saved: the three files are one.
            Doing = "saving and opening";
            QByteArray texts[3];
            for (int32_t round = 0; round < 3; ++round) {
                const QString name = QStringLiteral("plan%1.olph").arg(round);
                texts[round] = SavedText(name);
                if (round == 2)
                    break;
                Insertion.reset();
                Editor.reset();
                Plan = std::make_unique<TRailway>();
                const size_t shown = Boxes.Shown.size();
                const TPlanReadResult opened = LoadPlanFromFile(*Plan, Dir.filePath(name), false);
                ASSERT_TRUE(opened.Ok) << opened.Error.toStdString();
                ASSERT_EQ(Boxes.Shown.size(), shown) << Boxes.LastMessage().toStdString();
            }
            ASSERT_EQ(texts[0].toStdString(), texts[1].toStdString());
            ASSERT_EQ(texts[1].toStdString(), texts[2].toStdString());
        } catch (const std::bad_alloc &) {
            FAIL() << Doing << ": the plan took more memory than its limit";
        } catch (const std::exception &e) {
            // The undo check and the program's own checks throw: the seed is named with what they say.
            FAIL() << Doing << ": " << e.what();
        }
    }
    // The plans held every class of piece, and every command changed some plan.
    if (plans >= 60) {
        EXPECT_EQ(built, every);
        EXPECT_EQ(Stepped, (std::set<std::string>{"rotate", "move", "flip", "cut", "split", "helix", "easement",
                                                  "parallel route"}));
    }
}

// The plans the editor met, opened, edited as a user would and saved, opened and saved: a parallel
// route along a cut curve is laid; each comes back as saved.
TEST_F(TEditorPlansReopenTest, PlansTheEditorMetComeBackAsSaved)
{
    for (const char *name : {"parallel-route-along-cut-curve", "start-direction-just-under-360"}) {
        SCOPED_TRACE(name);
        Plan = std::make_unique<TRailway>();
        const QString file = KavroTest::FixturePath(QStringLiteral("editing/%1.olph").arg(QLatin1String(name)));
        ASSERT_TRUE(LoadPlanFromFile(*Plan, file, false).Ok);
        Editor = std::make_unique<TEditor>(*Plan, Screen, Host, Mode);
        Plan->SelectAll(TSelectWhat::Pieces);
        const int32_t before = Plan->RailCount();
        TRandom random(1);
        ParallelRoute(random);
        EXPECT_GT(Plan->RailCount(), before) << "the route is laid";
        const QByteArray saved = SavedText(QStringLiteral("a.olph"));
        Editor.reset();
        Plan = std::make_unique<TRailway>();
        ASSERT_TRUE(LoadPlanFromFile(*Plan, Dir.filePath(QStringLiteral("a.olph")), false).Ok);
        EXPECT_EQ(saved.toStdString(), SavedText(QStringLiteral("b.olph")).toStdString());
    }
}

// Every flexible part dragged from the palette and let go is drawn on from where its own sections end:
// a ramp of the shipped libraries keeps every section it came with, and a part without sections starts
// at its start joint (the straight it floated as is taken back).
TEST_F(TEditorPlansReopenTest, AFlexiblePartDroppedFromThePaletteKeepsItsSections)
{
    int32_t withSections = 0;
    for (int32_t tag = 0; tag < int32_t(Library.LibraryParts.size()); ++tag) {
        const auto *part = dynamic_cast<const TFlexRail *>(Library.LibraryParts[size_t(tag)].get());
        if (!part)
            continue;
        SCOPED_TRACE(part->Name.toStdString());
        withSections += part->SectionCount() > 0 ? 1 : 0;
        NewPlan();
        Last = Insertion->DropLibraryItem(tag, 400, 300);
        Event("M", TPoint{403, 301});
        Event("R", TPoint{403, 301});
        ASSERT_TRUE(Editor->State.FlexDrawing);
        const TFlexRail *piece = LastFlexPiece(std::as_const(*Plan));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->SectionCount(), part->SectionCount());
        EXPECT_NEAR(piece->GetLength(), part->GetLength(), 1e-9);
    }
    EXPECT_GE(withSections, 2) << "the shipped ramps and the round-trip plans' pieces bring sections";
}

} // namespace EditorPlansReopenTest

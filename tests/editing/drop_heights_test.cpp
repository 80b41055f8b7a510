// A raised piece with sections dragged onto the start point: it keeps its heights and supports, the undo
// step after the drop finds every piece equal to its snapshot, and undo and redo bring back the piece as
// it was dropped, sections and all.
#include <functional>
#include <memory>
#include <vector>

#include "editor_fixture.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/stretch_rail.h"

namespace DropHeightsTest {

using namespace EditorTest;

// Heights and supports of every joint of a piece and of its sections.
std::vector<THeight> HeightsWithSections(const TRail &piece)
{
    std::vector<THeight> all = piece.GetHeights();
    for (const std::unique_ptr<TRail> &section : dynamic_cast<const TFlexRail &>(piece).Sections)
        for (const THeight &h : section->GetHeights())
            all.push_back(h);
    return all;
}

using TDropHeightsTest = TEditorTest;

TEST_F(TDropHeightsTest, APieceWithSectionsDroppedOntoTheStartPointKeepsItsSupportsThroughUndo)
{
    struct Case {
        const char *Name;
        std::function<std::unique_ptr<TRail>()> Make; ///< 100 mm along +X from (300, 0)
    };
    const Case cases[] = {
        {"flexible track", [] {
             auto p = std::make_unique<TFlexRail>("F", "3", H0Metrics(), At(300, 0, 0), 900, 300, false);
             p->AddStraightSection(40);
             p->AddStraightSection(60);
             p->SetFinished(true);
             return std::unique_ptr<TRail>(std::move(p));
         }},
        {"ramp", [] {
             auto p = std::make_unique<TRampRail>("Ramp", "4", H0Metrics(), At(300, 0, 0), false);
             p->AddStraightRampSection(50, 3);
             p->AddStraightRampSection(50, 2);
             p->SetFinished(true);
             return std::unique_ptr<TRail>(std::move(p));
         }},
        {"extendable track", [] {
             auto p = std::make_unique<TStretchRail>("Ext", "5", H0Metrics(), At(300, 0, 0), 80, 120, false);
             p->AddStraightSection(100);
             p->SetFinished(true);
             return std::unique_ptr<TRail>(std::move(p));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Plan->SetLibrarySleeperWidth(30);
        Plan->SetFreePoint(100, 0, 0, 0);
        Plan->AddRail(c.Make());
        Plan->GetRail(0)->SetHeights({THeight{4, spArch}, THeight{9, spSolid}});
        Settle();
        SelectPieces("A");
        Run("P 350 0 M 170 0");
        ASSERT_EQ(Editor->State.SnapPairs.size(), 2u);
        ASSERT_EQ(Editor->State.SnapPairs[0].Owner, nullptr) << "the start point is the stationary end";
        Run("R 170 0");
        const TRail &piece = Plan->ReadRail(0);
        EXPECT_NEAR(piece.Joints[0].X, 100, 1e-9);
        EXPECT_EQ(piece.Joints[0].Z, 4);
        EXPECT_EQ(piece.Joints[0].Support, spArch);
        const std::vector<THeight> dropped = HeightsWithSections(piece);
        // The next step compares the dropped piece with the snapshot the drop took.
        ASSERT_NO_THROW(Plan->PushUndo());
        ASSERT_TRUE(Plan->Undo());
        ASSERT_TRUE(Plan->Redo());
        EXPECT_EQ(HeightsWithSections(Plan->ReadRail(0)), dropped);
        TearDown();
    }
}

} // namespace DropHeightsTest

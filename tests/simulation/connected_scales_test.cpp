/** @file connected_scales_test.cpp One scale over joined track: which linked pairs are put to the scale
 *  question, which pieces each answer converts, a cancelled question, scales a 32-bit float cannot hold,
 *  the choice texts, and the plan's undo history after a conversion. */
#include <deque>
#include <memory>
#include <vector>

#include <QLocale>

#include <gtest/gtest.h>

#include "layout/railway.h"
#include "simulation/connected_scales.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

// Answers the scale question from a script (−1, cancel, when it is used up) and records each question.
struct TScriptedScaleQuestion : IScaleQuestion {
    std::deque<int32_t> Answers;
    std::vector<QStringList> Asked;
    int32_t AskScale(const QStringList &choices) override
    {
        Asked.push_back(choices);
        if (Answers.empty())
            return -1;
        const int32_t answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
};

struct TScale {
    const char *Name;
    double Ratio;
};

class TConnectedScalesTest : public TStockTest {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        TStockTest::TearDown();
    }
    // Lays straights of the scales in a row along +X, each linked to the one before unless `linked` is off.
    void Row(const std::vector<TScale> &scales, bool linked = true, double y = 0)
    {
        TRail *previous = nullptr;
        for (const TScale &s : scales) {
            TRailMetrics m = H0();
            m.Scale = s.Ratio;
            m.ScaleName = QString::fromLatin1(s.Name);
            const TJunctionPoint start = previous ? TTrack::Leaving(previous, 1) : J(0, y, 0);
            auto piece = std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), m, start, 100,
                                                         previous && linked);
            previous = piece.get();
            Pieces.push_back(piece.get());
            Plan.AddRail(std::move(piece));
        }
    }
    std::vector<double> Scales() const
    {
        std::vector<double> out;
        for (const TRail *p : Pieces)
            out.push_back(p->Metrics.Scale);
        return out;
    }
    QStringList Names() const
    {
        QStringList out;
        for (const TRail *p : Pieces)
            out.append(p->Metrics.ScaleName);
        return out;
    }

    TRailway Plan;
    std::vector<TRail *> Pieces;
    TScriptedScaleQuestion Question;
};

TEST_F(TConnectedScalesTest, OnlyLinkedPiecesOfDifferentScalesAreAskedAbout)
{
    struct Case {
        const char *What;
        std::vector<TScale> Scales;
        bool Linked;
        std::deque<int32_t> Answers;
        size_t Questions;
        bool Result;
        std::vector<double> After;
    };
    const Case cases[] = {
        {"one scale: no question", {{"HO", 87}, {"HO", 87}, {"HO", 87}}, true, {}, 0, true, {87, 87, 87}},
        {"different scales not linked: no question", {{"HO", 87}, {"N", 160}}, false, {}, 0, true, {87, 160}},
        {"first entry: the neighbour's section takes the piece's scale", {{"HO", 87}, {"N", 160}, {"N", 160}}, true,
         {0}, 1, true, {87, 87, 87}},
        {"second entry: the piece's section takes the neighbour's scale", {{"HO", 87}, {"HO", 87}, {"N", 160}}, true,
         {1}, 1, true, {160, 160, 160}},
        {"three scales in a row: two questions", {{"HO", 87}, {"TT", 120}, {"N", 160}}, true, {0, 0}, 2, true,
         {87, 87, 87}},
        {"a cancel keeps what earlier answers converted", {{"HO", 87}, {"TT", 120}, {"N", 160}}, true, {0}, 2, false,
         {87, 87, 160}},
        {"cancel at once changes nothing", {{"HO", 87}, {"N", 160}}, true, {}, 1, false, {87, 160}},
        // The walk passes through pieces of other scales: both HO pieces take TT, the N one keeps its own
        // until the next question.
        {"the section reaches past pieces of other scales", {{"HO", 87}, {"TT", 120}, {"HO", 87}, {"N", 160}}, true,
         {1}, 2, false, {120, 120, 120, 160}},
        // A scale that a 32-bit float cannot hold exactly is converted and matches afterwards.
        {"76.2 is converted to", {{"HO", 87}, {"OO", 76.2}}, true, {1}, 1, true, {76.2, 76.2}},
        {"76.2 is converted from", {{"HO", 87}, {"OO", 76.2}}, true, {0}, 1, true, {87, 87}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Plan.Clear();
        Pieces.clear();
        Question = {};
        Question.Answers = c.Answers;
        Row(c.Scales, c.Linked);
        EXPECT_EQ(EqualizeConnectedScales(Plan, Question), c.Result);
        EXPECT_EQ(Question.Asked.size(), c.Questions);
        EXPECT_EQ(Scales(), c.After);
    }
}

TEST_F(TConnectedScalesTest, ConvertedPiecesTakeTheChosenNameAndKeepTheirPlace)
{
    Row({{"HO", 87}, {"N", 160}, {"N", 160}});
    const TJunctionPoint end = Pieces.back()->Joints[1];
    Question.Answers = {0};
    EXPECT_TRUE(EqualizeConnectedScales(Plan, Question));
    ASSERT_EQ(Question.Asked.size(), 1u);
    EXPECT_EQ(Question.Asked[0], (QStringList{QStringLiteral("HO (1/87)"), QStringLiteral("N (1/160)")}));
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("HO"), QStringLiteral("HO"), QStringLiteral("HO")}));
    EXPECT_DOUBLE_EQ(Pieces.back()->Joints[1].X, end.X);
    EXPECT_DOUBLE_EQ(Pieces.back()->GetLength(), 100);
}

TEST_F(TConnectedScalesTest, ClosedEndsNeverCount)
{
    TRailMetrics m = H0();
    auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("B"), QString(), m, J(0, 0, 0), 50, false);
    ASSERT_EQ(stop->Joints[1].Neighbour, stop.get());
    Plan.AddRail(std::move(stop));
    EXPECT_TRUE(EqualizeConnectedScales(Plan, Question));
    EXPECT_TRUE(Question.Asked.empty());
}

TEST_F(TConnectedScalesTest, ChoiceTextsUseTheLocalesDecimalSeparator)
{
    struct Case {
        QLocale::Language Language;
        const char *Name;
        double Scale;
        const char *Text;
    };
    const Case cases[] = {
        {QLocale::C, "HO", 87, "HO (1/87)"},
        {QLocale::C, "G", 22.5, "G (1/22.5)"},
        {QLocale::German, "G", 22.5, "G (1/22,5)"},
        {QLocale::German, "OO", 76.2, "OO (1/76,2)"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.Language));
        EXPECT_EQ(ScaleChoiceText(QString::fromLatin1(c.Name), c.Scale), QString::fromLatin1(c.Text));
    }
}

// Every converted piece is reported to the plan: the next undo step holds the new scales (the snapshot
// check would throw on a piece changed unreported) and undoing it brings the old ones back.
TEST_F(TConnectedScalesTest, ConversionIsPartOfThePlansNextUndoStep)
{
    Row({{"HO", 87}, {"N", 160}, {"N", 160}});
    Plan.PushUndo();
    Question.Answers = {0};
    ASSERT_TRUE(EqualizeConnectedScales(Plan, Question));
    EXPECT_NO_THROW(Plan.PushUndo());
    ASSERT_TRUE(Plan.Undo());
    std::vector<double> scales;
    for (int32_t i = 0; i < Plan.RailCount(); ++i)
        scales.push_back(Plan.ReadRail(i).Metrics.Scale);
    EXPECT_EQ(scales, (std::vector<double>{87, 160, 160}));
}

} // namespace

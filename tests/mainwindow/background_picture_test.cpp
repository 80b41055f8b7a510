// The background picture: where and how large it is drawn, its grip, loading with the fall-back to the
// plan's folder and the once-only report, choosing and removing it, and saving it with the plan.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/once_reports.h"
#include "tests/pushed_undo.h"
#include "foundation/settings_rec.h"
#include "layout/plan_reader.h"
#include "layout/plan_writer.h"
#include "mainwindow/background_picture.h"
#include "mainwindow/plan_paint.h"
#include "platform/recording_canvas.h"
#include "tests/layout/railway_fixture.h"
#include "tests/scripted_message_box.h"

namespace BackgroundPictureTest {

// Runs the background picture functions on real image files in a temporary folder, with a
// recording canvas in place of a screen and a scripted message box in place of the user. The
// picture lives in two halves: the plan holds a record of file name and placed size, while the
// caller holds the pixels in a QImage. The tests therefore check after a call that both halves
// changed together or both stayed. Settings and the memory of once-only reports outlive a test, so
// the fixture resets them on both sides of each one.
class TBackgroundPictureTest : public RailwayTest::TRailwayTest {
protected:
    QTemporaryDir Dir;
    KavroTest::TScriptedMessageBox Boxes;

    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        Settings.ShowGrid = false;
        Settings.UnitsMm = true;
        // Follows each change of UnitsMm, here and in the inch part further down, so that the
        // conversion matches the chosen unit.
        ApplyUnitFactor();
        // A message already reported by an earlier test would otherwise stay silent here and upset
        // the counts of shown boxes.
        ResetOnceReports();
        // A fatal failure in SetUp makes the test body be skipped, so no test writes pictures
        // without a valid folder.
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        ResetSettings();
        ResetOnceReports();
        TRailwayTest::TearDown();
    }
    // Writes a one-colour picture into the temporary folder and returns its full path. The format
    // is passed explicitly and not left to the file suffix. A failed save is checked with EXPECT
    // because the ASSERT macros only work in functions that return void.
    QString WritePicture(const QString &name, int width, int height, const char *format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // QImage leaves the pixels of a new picture uninitialised, so they are filled before
        // saving.
        image.fill(qRgb(40, 120, 200));
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }
};

TEST_F(TBackgroundPictureTest, PictureIsStretchedFromTheOriginWithItsGripAtTheCorner)
{
    const QImage picture(1200, 800, QImage::Format_RGB32);
    // The file p.bmp is never created: painting takes the pixels from the state's pointer, and the
    // plan's record supplies only the size.
    ASSERT_TRUE(Plan->SetBackground(TBackgroundRec{QStringLiteral("p.bmp"), 1200, 800}));
    TPlanView view;
    view.Zoom = 0.5;
    view.OffsetX = 100;
    view.OffsetY = 50;
    struct Case {
        bool Visible;
        bool Resizing;
    };
    for (const Case &c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "visible " << c.Visible << ", resizing " << c.Resizing);
        TPlanPaintState state;
        state.Background = &picture;
        state.BackgroundVisible = c.Visible;
        state.BackgroundResize = c.Resizing;
        TRecordingCanvas canvas(1000, 600);
        // A plan coordinate becomes a pixel by adding the offset and then multiplying by the zoom.
        // The origin lands at (0 + 100) * 0.5 = 50 and (0 + 50) * 0.5 = 25, the far corner at
        // (1200 + 100) * 0.5 = 650 and (800 + 50) * 0.5 = 425.
        PaintPlanView(canvas, view, *Plan, state, 1000, 600);
        const auto images = canvas.CallsOf(TCanvasPrimitive::StretchImage);
        const auto grips = canvas.CallsOf(TCanvasPrimitive::Polygon);
        const auto frames = canvas.CallsOf(TCanvasPrimitive::Rectangle);
        if (!c.Visible) {
            EXPECT_TRUE(images.empty());
            EXPECT_TRUE(grips.empty()) << "hiding the picture hides its grip";
            continue;
        }
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].Rect, (TRect{50, 25, 650, 425}));
        if (c.Resizing) {
            // While the picture is being resized an outline replaces the grip. It has the same
            // rectangle as the picture and a clear brush, so it does not cover what it surrounds.
            EXPECT_TRUE(grips.empty());
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].Rect, (TRect{50, 25, 650, 425}));
            EXPECT_EQ(frames[0].Brush.Style(), bsClear);
        } else {
            ASSERT_EQ(grips.size(), 1u);
            // The grip is a right-angled triangle in the picture's lower right corner with legs of
            // 18 pixels: 650 - 18 = 632 and 425 - 18 = 407. Its size is in pixels and does not
            // come from the plan's scale.
            EXPECT_EQ(grips[0].Points, (TPoints{{632, 425}, {650, 407}, {650, 425}}));
            EXPECT_EQ(grips[0].Brush.Color(), clSilver);
            EXPECT_EQ(grips[0].Pen.Color, clWhite);
        }
    }
}

TEST_F(TBackgroundPictureTest, ReadingFallsBackToThePlanFolderAndTellsFormatFromMissing)
{
    const QString bmp = WritePicture(QStringLiteral("pic.bmp"), 30, 20, "BMP");
    const QString jpg = WritePicture(QStringLiteral("pic.jpg"), 40, 10, "JPG");
    const QString png = WritePicture(QStringLiteral("pic.png"), 10, 10, "PNG");
    const QString text = Dir.filePath(QStringLiteral("notes.bmp"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .bmp but the content is no picture, so this case shows that the outcome
    // depends on more than the suffix.
    file.write("not a picture");
    file.close();
    const QString plan = Dir.filePath(QStringLiteral("plan.olph"));
    // A Windows path with backslashes. The search has to cut pic.bmp out of it on every platform,
    // also where the backslash is no path separator.
    const QString elsewhere = QStringLiteral("C:\\Old folder\\pic.bmp");
    struct Case {
        QString Name;
        bool Search;
        TBackgroundLoad Outcome;
        QString NameAfter;
        QSize Size;
    };
    // The name changes only when the search finds the file beside the plan, as in the second case
    // with the old folder. A file that exists but cannot be used gives BadFormat even with the
    // search on. The last name ends in "..", which joined to the plan's folder would name a
    // directory; it must count as not found and keep its name.
    const Case cases[] = {
        {bmp, false, TBackgroundLoad::Loaded, bmp, {30, 20}},
        {jpg, false, TBackgroundLoad::Loaded, jpg, {40, 10}},
        {png, false, TBackgroundLoad::BadFormat, png, {}},
        {text, true, TBackgroundLoad::BadFormat, text, {}},
        {Dir.filePath(QStringLiteral("gone.bmp")), false, TBackgroundLoad::NotFound, Dir.filePath(QStringLiteral("gone.bmp")), {}},
        {elsewhere, false, TBackgroundLoad::NotFound, elsewhere, {}},
        {elsewhere, true, TBackgroundLoad::Loaded, bmp, {30, 20}},
        {QStringLiteral("/nowhere/.."), true, TBackgroundLoad::NotFound, QStringLiteral("/nowhere/.."), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name.toStdString() << (c.Search ? " searched" : ""));
        // The name is passed by reference and rewritten when the search succeeds, so each case
        // works on a copy.
        QString name = c.Name;
        QImage picture;
        EXPECT_EQ(ReadBackgroundImage(name, picture, c.Search, plan), c.Outcome);
        EXPECT_EQ(QDir::cleanPath(name), QDir::cleanPath(c.NameAfter));
        // A null QImage has the size 0 x 0, while the empty Size in the table is a default QSize
        // of -1 x -1. Failed cases are therefore compared with an explicit QSize(0, 0).
        EXPECT_EQ(picture.size(), c.Outcome == TBackgroundLoad::Loaded ? c.Size : QSize(0, 0));
    }
}

TEST_F(TBackgroundPictureTest, AMissingPictureLeavesThePlanWithoutOneAndIsReportedOnce)
{
    const TBackgroundRec missing{Dir.filePath(QStringLiteral("gone.jpg")), 500, 400};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The failed load of the first round emptied the plan's file name, so the record is put
        // back as an undo step would do it.
        ASSERT_TRUE(Plan->SetBackground(missing));
        const QImage picture = LoadPlanBackground(*Plan, true, Dir.filePath(QStringLiteral("plan.olph")));
        EXPECT_TRUE(picture.isNull());
        EXPECT_TRUE(Plan->Background().FileName.isEmpty());
    }
    // Both rounds fail alike and both clear the record, but only the first one shows a box.
    ASSERT_EQ(Boxes.Shown.size(), 1u) << "an undo step back to the same picture says nothing again";
    EXPECT_TRUE(Boxes.LastMessage().contains(missing.FileName));
}

TEST_F(TBackgroundPictureTest, AChosenPictureTakesItsPixelSizeWithOneUndoStep)
{
    const QString bmp = WritePicture(QStringLiteral("site.bmp"), 1200, 800, "BMP");
    // Gives the undo stack a state to start from, so that the choice below can be counted as
    // exactly one step more.
    Plan->PushUndo();
    const int32_t undoTop = Plan->UndoTop();
    QImage picture;
    const std::optional<QString> status = ChooseBackgroundPicture(*Plan, bmp, picture, QStringLiteral("Background"));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, QStringLiteral("Background: site.bmp (1200 x 800)"));
    EXPECT_EQ(Plan->Background(), (TBackgroundRec{bmp, 1200, 800}));
    EXPECT_EQ(Plan->UndoTop(), undoTop + 1);

    Settings.UnitsMm = false;
    ApplyUnitFactor();
    QImage again;
    // The same picture is described in inches with one decimal: 1200 / 25.4 = 47.24 gives 47.2 and
    // 800 / 25.4 = 31.496 gives 31.5. Only the text follows the unit.
    EXPECT_EQ(*ChooseBackgroundPicture(*Plan, bmp, again, QStringLiteral("Background")),
              QStringLiteral("Background: site.bmp (47.2 x 31.5)"));

    const TBackgroundRec before = Plan->Background();
    // Starts as a copy of the good picture, because an empty image could not show whether a failed
    // load overwrites it.
    QImage failed = picture;
    EXPECT_FALSE(ChooseBackgroundPicture(*Plan, Dir.filePath(QStringLiteral("gone.bmp")), failed, QStringLiteral("B")));
    EXPECT_EQ(Plan->Background(), before);
    EXPECT_EQ(failed.size(), picture.size()) << "a failed load keeps the shown picture";
    // Counts over the whole test: the two successful choices show nothing and the missing file
    // shows one box.
    EXPECT_EQ(Boxes.Shown.size(), 1u);
}

TEST_F(TBackgroundPictureTest, RemovingAHiddenPictureNeedsAYes)
{
    struct Case {
        bool Visible;
        int Answer;
        bool Removed;
        size_t Boxes;
    };
    // A visible picture goes without a question, so the mrNo in the first case is never handed
    // out. A hidden one is removed only on mrYes.
    const Case cases[] = {{true, mrNo, true, 0}, {false, mrNo, false, 1}, {false, mrYes, true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Visible << " " << c.Answer);
        Boxes.Shown.clear();
        // An answer is scripted only where a question is expected.
        if (!c.Visible)
            Boxes.Answer(c.Answer);
        ASSERT_TRUE(Plan->SetBackground(TBackgroundRec{QStringLiteral("x.bmp"), 300, 200}));
        // Any picture that is not null will do; it becomes null exactly when the removal goes
        // through.
        QImage picture(3, 2, QImage::Format_RGB32);
        EXPECT_EQ(RemoveBackgroundPicture(*Plan, picture, c.Visible), c.Removed);
        EXPECT_EQ(Plan->Background().FileName.isEmpty(), c.Removed);
        EXPECT_EQ(picture.isNull(), c.Removed);
        EXPECT_EQ(Boxes.Shown.size(), c.Boxes);
        if (!c.Removed)
            Boxes.Shown.clear();
    }
}

TEST_F(TBackgroundPictureTest, PlacingAndScalingAreSavedWithThePlanAndTheMovedPictureIsFound)
{
    const QString bmp = WritePicture(QStringLiteral("yard.bmp"), 60, 40, "BMP");
    QImage picture;
    ASSERT_TRUE(ChooseBackgroundPicture(*Plan, bmp, picture, QStringLiteral("B")));
    // The fractional width shows that the placed size is stored without rounding, and it differs
    // from the 60 pixels of the file, so the two cannot be confused later.
    ASSERT_TRUE(PushedUndo(*Plan, Plan->SetBackground(TBackgroundRec{bmp, 1500.5, 1000}))) << "the user scaled it with the grip";
    Plan->AddRail(RailwayTest::Straight(0, 0, 0));
    const QString planFile = Dir.filePath(QStringLiteral("yard.olph"));
    ASSERT_GT(SavePlanToFile(*Plan, planFile, false).Size, 0);

    // The plan and its picture move to another folder; the stored path no longer exists.
    QTemporaryDir moved;
    ASSERT_TRUE(QFile::copy(planFile, moved.filePath(QStringLiteral("yard.olph"))));
    ASSERT_TRUE(QFile::copy(bmp, moved.filePath(QStringLiteral("yard.bmp"))));
    // Without this the stored path would still open and the search in the new folder would not be
    // reached.
    ASSERT_TRUE(QFile::remove(bmp));

    auto reopened = std::make_unique<TRailway>();
    reopened->SetObserver(&Watch);
    const QString movedPlan = moved.filePath(QStringLiteral("yard.olph"));
    ASSERT_TRUE(LoadPlanFromFile(*reopened, movedPlan, false).Ok);
    EXPECT_EQ(reopened->Background().Width, 1500.5);
    EXPECT_EQ(reopened->Background().Height, 1000);
    // Finds yard.bmp beside the moved plan and writes the new path into the record. The pixels are
    // 60 x 40 again, but the width of 1500.5 set by the user is left alone.
    const QImage loaded = LoadPlanBackground(*reopened, true, movedPlan);
    EXPECT_EQ(loaded.size(), QSize(60, 40));
    EXPECT_EQ(reopened->Background().FileName, moved.filePath(QStringLiteral("yard.bmp")));
    EXPECT_EQ(reopened->Background().Width, 1500.5) << "the placed size stays";
    EXPECT_TRUE(Boxes.Shown.empty());

    // Returns true when the size changed, here from 1500.5 to the picture's 60. The second call
    // finds nothing to change and returns false.
    EXPECT_TRUE(SetBackgroundNaturalSize(*reopened, loaded));
    EXPECT_EQ(reopened->Background().Width, 60);
    EXPECT_FALSE(SetBackgroundNaturalSize(*reopened, loaded)) << "already natural";
}

} // namespace BackgroundPictureTest

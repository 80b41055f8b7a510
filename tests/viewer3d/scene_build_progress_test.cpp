// Tests of the wait window seen by the scene build: it goes back where it was after the terrain build
// widened it, only an Esc of this build cancels, and the main window takes no input meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "foundation/ui/wait_window.h"
#include "viewer3d/ui/scene_build_progress.h"

TEST(TWaitWindowProgress, WideningIsUndoneAndDoesNotCreepOverBuilds)
{
    TForm_Wait wait;
    wait.move(400, 300);
    const QRect start = wait.geometry();
    for (int build = 0; build < 3; ++build) {
        SCOPED_TRACE(build);
        TWaitWindowProgress progress(wait, nullptr);
        progress.WidenForTerrain();
        EXPECT_EQ(wait.geometry().left(), start.left() - start.width() / 4);
        EXPECT_EQ(wait.geometry().width(), 317) << "210 × 1.51";
        progress.WidenForTerrain();
        EXPECT_EQ(wait.geometry().left(), start.left() - start.width() / 4) << "widening twice in one build does not creep";
        progress.RestoreGeometry();
        EXPECT_EQ(wait.geometry(), start);
        progress.WidenForTerrain();
    } // the destructor puts the window back too
    EXPECT_EQ(wait.geometry(), start);
}

TEST(TWaitWindowProgress, ProgressCaptionAndCancel)
{
    TForm_Wait wait;
    wait.Cancelled = true; // an Esc of an earlier build
    TWaitWindowProgress progress(wait, nullptr);
    EXPECT_FALSE(progress.Cancelled());
    progress.Show();
    progress.SetCaption(QStringLiteral("Building"));
    EXPECT_EQ(progress.Caption(), QStringLiteral("Building"));
    progress.StartProgress(5);
    progress.StepProgress();
    progress.StepProgress();
    EXPECT_EQ(wait.ProgBar->value(), 2);
    EXPECT_EQ(wait.ProgBar->maximum(), 5);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&wait, &esc);
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_FALSE(progress.IsVisible());
}

TEST(TWaitWindowProgress, TheBlockedWindowTakesNoInputWhileTheBuildRuns)
{
    QWidget main;
    auto *edit = new QLineEdit(&main);
    const auto type = [edit] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &key);
    };
    TForm_Wait wait;
    {
        TWaitWindowProgress progress(wait, &main);
        type();
        EXPECT_TRUE(edit->text().isEmpty());
        // The wait window still hears its Esc.
        progress.Show();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&wait, &esc);
        EXPECT_TRUE(progress.Cancelled());
    }
    type();
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

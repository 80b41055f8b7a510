// The status bar's panels draw their icons left of their texts: the mouse, the free end after a piece is
// laid, and the zoom, whose magnifier becomes a lock while View > Lock zoom is checked.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "session_fixture.h"

namespace StatusIconsSessionTest {

using namespace CommandsTest;

class TStatusIconsSessionTest : public TProgramSessionTest {
protected:
    /** Returns the status bar's panels, left to right. */
    static QList<QLabel *> Panels(TForm_Main &main)
    {
        QList<QLabel *> panels;
        for (QLabel *label : main.statusBar()->findChildren<QLabel *>())
            if (label->property("Panel").isValid() && label->isVisibleTo(&main))
                panels.append(label);
        std::sort(panels.begin(), panels.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        return panels;
    }
    /** Returns the picture of the room a panel keeps for its icon: from its left edge to where its text
     *  starts, inside the frame. */
    static QImage IconRoom(QLabel *panel)
    {
        const QImage shown = panel->grab().toImage();
        const int frame = panel->frameWidth();
        return shown.copy(frame, frame, std::max(1, panel->indent() - 1), shown.height() - 2 * frame);
    }
    /** Counts the pixels of a picture that are clearly darker than the panel's background. */
    static int Ink(const QImage &picture, const QColor &background)
    {
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ink += qGray(picture.pixel(x, y)) + 40 < qGray(background.rgb());
        return ink;
    }
};

} // namespace StatusIconsSessionTest

using namespace StatusIconsSessionTest;

TEST_F(TStatusIconsSessionTest, ThePanelsDrawTheIconsOfWhatTheyShow)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    // A piece laid from the palette makes its end the current free end: the position panel appears.
    TLibraryModel &model = TrackLibraries();
    QToolButton *part = main.LibraryPanel()->PaletteButtons().at(0);
    QWidget *window = part->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, part->mapTo(window, part->rect().center()));
    QApplication::processEvents();
    ASSERT_GE(main.Railway().RailCount(), 1) << model.LibraryParts.size();
    ASSERT_GE(main.Railway().CurrentFreePoint(), 0);
    QList<QLabel *> panels = Panels(main);
    ASSERT_EQ(panels.size(), 4);
    const QColor background = panels.front()->palette().color(QPalette::Window);
    EXPECT_GT(panels[0]->indent(), 4) << "the mouse position's text starts after its icon";
    EXPECT_GT(Ink(IconRoom(panels[0]), background), 3) << "the mouse";
    EXPECT_GT(Ink(IconRoom(panels[1]), background), 3) << "the free end";
    EXPECT_EQ(panels[2]->indent() + panels[2]->frameWidth(), 2) << "the message panel has no icon";

    const QImage magnifier = IconRoom(panels[3]);
    EXPECT_GT(Ink(magnifier, background), 3) << "the zoom";
    QAction *lock = main.Action(QStringLiteral("ZoomLock1"));
    ASSERT_NE(lock, nullptr);
    lock->trigger();
    ASSERT_TRUE(lock->isChecked());
    panels = Panels(main);
    const QImage locked = IconRoom(panels.back());
    EXPECT_GT(Ink(locked, background), 3);
    EXPECT_NE(locked, magnifier) << "the locked zoom shows the lock";
    lock->trigger();
    EXPECT_EQ(IconRoom(Panels(main).back()), magnifier) << "and the magnifier again when unlocked";
}

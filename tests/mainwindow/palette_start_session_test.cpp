/** @file palette_start_session_test.cpp The part palette as the program shows it from its start: every button
 *  lies wholly in the visible width of the palette's scroll area, beside the scroll bar a long library
 *  needs, at the first build and after the library changes to a short one and back. */
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "tests/mainwindow/session_fixture.h"

namespace PaletteStartSessionTest {

using namespace CommandsTest;

class TPaletteStartSessionTest : public TProgramSessionTest {
protected:
    /** Every palette button of the main window lies within the visible width of the scroll area; returns
     *  whether the scroll bar shows. */
    static bool ExpectButtonsInsideTheVisibleWidth(TForm_Main &main)
    {
        TLibraryPanel *panel = main.LibraryPanel();
        auto *scroller = panel ? panel->findChild<QScrollArea *>(QStringLiteral("PageScroller")) : nullptr;
        EXPECT_NE(scroller, nullptr);
        if (!scroller)
            return false;
        const QWidget *viewport = scroller->viewport();
        EXPECT_FALSE(panel->PaletteButtons().empty());
        for (const QToolButton *button : panel->PaletteButtons()) {
            const QRect inViewport(button->mapTo(viewport, QPoint(0, 0)), button->size());
            EXPECT_GE(inViewport.left(), 0) << button->toolTip().toStdString();
            EXPECT_LE(inViewport.right(), viewport->width() - 1)
                << button->toolTip().toStdString() << ": the visible width is " << viewport->width()
                << ", the scroll bar " << (scroller->verticalScrollBar()->isVisible() ? "shows" : "does not show");
        }
        return scroller->verticalScrollBar()->isVisible();
    }
    static void SelectLibrary(const QString &fileName)
    {
        SelectShippedLibrary(fileName);
        EXPECT_TRUE(TrackLibraries().Current() && TrackLibraries().Current()->Path.endsWith(fileName));
    }
};

// The program starts with the first shipped library, long enough for a scroll bar, at a user's window
// sizes: its buttons fit the width the bar leaves from the first build, and after a short library and back.
TEST_F(TPaletteStartSessionTest, TheButtonsFitTheVisibleWidthFromTheFirstBuild)
{
    for (const QSize size : {QSize(1000, 760), QSize(1280, 900), QSize()}) {
        SCOPED_TRACE(size.isValid() ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString()
                                    : std::string("the window's own size"));
        Program.reset();
        TForm_Main &main = StartProgram(size);
        ASSERT_NE(TrackLibraries().Current(), nullptr);
        ASSERT_TRUE(TrackLibraries().Current()->Path.endsWith(QStringLiteral("kavro_h0.lib")));
        EXPECT_TRUE(ExpectButtonsInsideTheVisibleWidth(main)) << "the library is long enough for a scroll bar";

        SelectLibrary(QStringLiteral("kavro_roads.lib"));
        ExpectButtonsInsideTheVisibleWidth(main);
        SelectLibrary(QStringLiteral("kavro_h0.lib"));
        EXPECT_TRUE(ExpectButtonsInsideTheVisibleWidth(main));
    }
}

} // namespace PaletteStartSessionTest

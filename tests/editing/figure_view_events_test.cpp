// A polygon drawn with the mouse on the plan view widget: Ctrl held on the Qt event keeps the edge
// straight, the forbidden cursor shows where a vertex would make the outline cross itself, and the
// painted picture leaves the closing edge out until the polygon is closed.
#include <QCoreApplication>
#include <QMouseEvent>

#include "editor_fixture.h"
#include "figures/figure.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace FigureViewEventsTest {

using namespace EditorTest;

class TFigureViewEventsTest : public TEditorTest {
protected:
    std::unique_ptr<TPlanViewWidget> Widget;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Settings.ShowGrid = false;
        Settle();
        Widget = std::make_unique<TPlanViewWidget>(*Plan, Screen);
        Widget->resize(200, 200);
        Widget->SetEditor(Editor.get());
    }
    void TearDown() override
    {
        Widget.reset();
        TEditorTest::TearDown();
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(x, y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, at, Widget->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(Widget.get(), &event);
    }
    /** Returns whether the painted picture has a dark pixel within one pixel of (x, y). */
    bool DarkNear(int x, int y)
    {
        const QImage picture = Widget->grab().toImage();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (qGray(picture.pixel(x + dx, y + dy)) < 100)
                    return true;
        return false;
    }
};

TEST_F(TFigureViewEventsTest, APolygonDrawnOnTheViewStaysOpenUntilClosed)
{
    Editor->SelectFigureTool(TFigureToolNo::Polygon);
    Mouse(QEvent::MouseButtonPress, 50, 50, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 50, 50, Qt::LeftButton);
    // Ctrl: a nearly level pointer gives a level edge.
    Mouse(QEvent::MouseMove, 150, 56, Qt::NoButton, Qt::ControlModifier);
    ASSERT_NE(Editor->PolygonInProgress(), nullptr);
    EXPECT_EQ(Editor->PolygonInProgress()->Points.back(), (TCoord{150, 50}));
    Mouse(QEvent::MouseButtonPress, 150, 50, Qt::LeftButton);
    Mouse(QEvent::MouseMove, 150, 150, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, 150, 150, Qt::LeftButton);

    // A floating vertex above the first edge would cross it.
    Mouse(QEvent::MouseMove, 100, 0, Qt::NoButton);
    EXPECT_EQ(Widget->cursor().shape(), Qt::ForbiddenCursor);
    Mouse(QEvent::MouseMove, 50, 150, Qt::NoButton);
    EXPECT_EQ(Widget->cursor().shape(), Qt::ArrowCursor);

    // The edges drawn so far show; the closing edge from (50, 150) to (50, 50) does not yet.
    EXPECT_TRUE(DarkNear(100, 50));
    EXPECT_TRUE(DarkNear(100, 150));
    EXPECT_FALSE(DarkNear(50, 100));
    Mouse(QEvent::MouseButtonPress, 50, 150, Qt::RightButton);
    EXPECT_EQ(Editor->PolygonInProgress(), nullptr);
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(Plan->ReadFigure(0).PointCount(), 4);
    EXPECT_TRUE(DarkNear(50, 100));
}

} // namespace FigureViewEventsTest

// The plan view hands Qt's mouse and key events to the editor: a drag moves the selection, a double
// click runs the double-click handler before the press it brings, Esc reaches the editor, and the cursor
// the editor sets shows on the widget.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "editor_fixture.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace PlanViewEventsTest {

using namespace EditorTest;

class TPlanViewEventsTest : public TEditorTest {
protected:
    std::unique_ptr<TPlanViewWidget> Widget;
    QString Shown;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Plan->AddRail(Straight(0, 0, 0));
        Plan->AddRail(Straight(300, 0, 0));
        Settle();
        Screen.OffsetY = 100;
        Widget = std::make_unique<TPlanViewWidget>(*Plan, Screen);
        Widget->resize(600, 300);
        Widget->SetEditor(Editor.get());
        Widget->ShowEditorResult = [this](const TEditorResult &result) {
            if (result.Message)
                Shown = *result.Message;
        };
    }
    void TearDown() override
    {
        Widget.reset();
        TEditorTest::TearDown();
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(x, y);
        QMouseEvent event(type, at, Widget->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(Widget.get(), &event);
    }
};

TEST_F(TPlanViewEventsTest, DragMovesTheSelectionAndEscReachesTheEditor)
{
    Plan->SetRailSelected(1, true);
    Mouse(QEvent::MouseButtonPress, 350, 100, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, 350, 130, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 350, 130, Qt::LeftButton);
    EXPECT_EQ(Plan->ReadRail(1).Joints[0].Y, 30);
    EXPECT_FALSE(Editor->State.MoveMode);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Widget.get(), &esc);
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
}

TEST_F(TPlanViewEventsTest, DoubleClickSwallowsItsPress)
{
    // Qt sends press, release, double click, release; the double click's press selects nothing.
    Mouse(QEvent::MouseButtonPress, 350, 100, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 350, 100, Qt::LeftButton);
    ASSERT_EQ(Plan->SelectedRailCount(), 1);
    Mouse(QEvent::MouseButtonDblClick, 50, 100, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 50, 100, Qt::LeftButton);
    EXPECT_FALSE(Plan->ReadRail(0).Selected);
    EXPECT_FALSE(Editor->State.SwallowNextPress);
    EXPECT_EQ(Host.TrackSectionSelected, 1);
}

TEST_F(TPlanViewEventsTest, TheEditorsCursorAndReadOutsShow)
{
    Editor->SetMeasuringTape(true);
    Mouse(QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Widget->cursor().shape(), Qt::BlankCursor);
    Mouse(QEvent::MouseMove, 100, 150, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Shown.startsWith(QStringLiteral("50.0 mm >> ")));
    Mouse(QEvent::MouseButtonRelease, 100, 150, Qt::LeftButton);
    // The tape's own cursor, a picture: not the start point's plain cross.
    EXPECT_EQ(Widget->cursor().shape(), Qt::BitmapCursor);
}

} // namespace PlanViewEventsTest

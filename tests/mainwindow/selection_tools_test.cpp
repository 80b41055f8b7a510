// The selection dialogs on the main window: the rotation and alignment commands turn and line up the
// selection live, Cancel gives the plan back exactly and OK adds one undo step; the list selector
// selects by part; the parallel route refuses without flexible track. Pictures of the rotation and
// alignment dialogs go to build/test-output/editing/.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../test_support.h"
#include "commands_fixture.h"
#include "figures/fig_rect.h"
#include "editing/rotation.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/ui/alignment_dialog.h"
#include "mainwindow/ui/list_selector_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/rotation_dialog.h"
#include "platform/font_substitution.h"

namespace SelectionToolsTest {

using namespace CommandsTest;

class TSelectionToolsTest : public TProgramWindowsTest {
protected:
    void SetUp() override
    {
        TProgramWindowsTest::SetUp();
        ShowMain();
        TRailway &plan = Main->Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 230));
        plan.AddRail(RailwayTest::Straight(230, 0, 0, 100));
        plan.ReconnectAll(false);
        for (int i = 0; i < 3; ++i)
            plan.AddFigure(std::make_unique<TFigRect>(i * 100, 100 + i * 30, 5 * i, clWhite, 0, 50, 20 + 10 * i, 10),
                           true);
        plan.PushUndo();
    }
    // Runs a menu command whose modal dialog the step drives, then closes.
    template <class TDialog>
    void RunDialog(const char *action, const std::function<void(TDialog &)> &step)
    {
        bool ran = false;
        QTimer::singleShot(0, Main, [&] {
            auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            step(*dialog);
        });
        Main->UpdateEditCommands();
        Main->Action(QString::fromLatin1(action))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(ran);
    }
    std::vector<double> Coordinates() const
    {
        std::vector<double> values;
        const TRailway &plan = Main->Railway();
        for (int32_t i = 0; i < plan.RailCount(); ++i)
            for (const TJunctionPoint &j : plan.ReadRail(i).Joints)
                values.insert(values.end(), {j.X, j.Y, j.Direction});
        for (int32_t i = 0; i < plan.FigureCount(); ++i)
            for (const TCoord &p : plan.ReadFigure(i).Points)
                values.insert(values.end(), {p.X, p.Y});
        return values;
    }
    static void Click(QLabel *label)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
    }
};

// Fixed angles and quarter steps turn the selection live; Cancel puts every coordinate back, OK keeps
// the turn as one undo step.
TEST_F(TSelectionToolsTest, RotationDialogTurnsLiveCancelsExactlyAndKeepsOneStep)
{
    TRailway &plan = Main->Railway();
    plan.SetRailSelected(0, true);
    plan.SetFigureSelected(1, true);
    const std::vector<double> start = Coordinates();
    const int32_t undoTop = plan.UndoTop();
    RunDialog<TForm_Rotation>("Rotate1", [&](TForm_Rotation &dialog) {
        Click(dialog.findChild<QLabel *>(QStringLiteral("L_p90_dntr_")));
        EXPECT_EQ(dialog.E_Angle_dntr_->text(), QStringLiteral("90"));
        EXPECT_NE(Coordinates(), start);
        dialog.UpDownDown->click();
        EXPECT_EQ(dialog.E_Angle_dntr_->text(), QStringLiteral("90.25"));
        EXPECT_EQ(dialog.TrackBar->value(), 90);
        dialog.grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/rotation_dialog.png"));
        dialog.B_Cancel->click();
    });
    EXPECT_EQ(Coordinates(), start);
    EXPECT_EQ(plan.UndoTop(), undoTop);

    RunDialog<TForm_Rotation>("Rotate1", [&](TForm_Rotation &dialog) {
        dialog.TrackBar->setValue(-45);
        dialog.B_OK->click();
    });
    EXPECT_NE(Coordinates(), start);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(Coordinates(), start);
}

// While the rotation dialog is open the plan view shows the rotation centre's mark: a circle of radius 6
// pixels with a cross reaching two pixels beyond it (a line leaves out its last pixel), 17 pixels across;
// it goes with the dialog.
TEST_F(TSelectionToolsTest, TheRotationCentreIsMarkedOnThePlanWhileTheDialogIsOpen)
{
    // The first straight, 230 mm from the origin along x.
    Main->Railway().SetRailSelected(0, true);
    Main->Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
    const auto shown = [this] {
        Main->PaintBox()->repaint();
        return Main->PaintBox()->grab().toImage();
    };
    QImage during;
    RunDialog<TForm_Rotation>("Rotate1", [&](TForm_Rotation &dialog) {
        during = shown();
        dialog.B_OK->click();
    });
    const QImage after = shown();
    ASSERT_EQ(during.size(), after.size());
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != during.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty()) << "the mark shows, and goes with the dialog";
    EXPECT_EQ(changed.width(), 17);
    EXPECT_EQ(changed.height(), 17);
    // The cross meets at the centre of the selection, the middle of the straight.
    const TPoint centre = Main->View().PlanToScreen(115, 0);
    EXPECT_NEAR(changed.left() + 8, centre.X, 1);
    EXPECT_NEAR(changed.top() + 8, centre.Y, 1);
    EXPECT_EQ(QColor(during.pixel(changed.left() + 8, changed.top())), QColor(Qt::black)) << "the vertical arm";
}

// The angle box takes a typed angle: the selection turns by it live and OK keeps it. An angle beyond a
// half turn turns the same way round as typed (270 as -90, 370 as 10): the slider shows that turn while
// the digits are typed, and the box shows it too once Enter ends the typing.
TEST_F(TSelectionToolsTest, RotationDialogTurnsByATypedAngle)
{
    TRailway &plan = Main->Railway();
    plan.SetRailSelected(0, true);
    const double startDirection = plan.ReadRail(0).Joints[1].Direction;
    // How far the piece is turned, degrees from -180 to 180.
    const auto turned = [&] {
        const double d = NormalizeAngle(plan.ReadRail(0).Joints[1].Direction - startDirection);
        return d > 180 ? d - 360 : d;
    };
    const int32_t undoTop = plan.UndoTop();
    RunDialog<TForm_Rotation>("Rotate1", [&](TForm_Rotation &dialog) {
        QLineEdit *angle = dialog.E_Angle_dntr_;
        QTest::mouseClick(angle, Qt::LeftButton);
        QTest::keyClicks(angle, QStringLiteral("a"));
        angle->selectAll();
        QTest::keyClicks(angle, QStringLiteral("30"));
        EXPECT_EQ(angle->text(), QStringLiteral("30"));
        EXPECT_EQ(dialog.TrackBar->value(), 30);
        EXPECT_NEAR(turned(), 30, 1e-4);
        QTest::keyClicks(angle, QStringLiteral("0"));
        EXPECT_EQ(angle->text(), QStringLiteral("300")) << "the digits stay as typed while typing";
        EXPECT_EQ(dialog.TrackBar->value(), -60);
        EXPECT_NEAR(turned(), -60, 1e-4);

        const struct {
            const char *Typed;
            int Slider;
            const char *Shown;
            double Turn;
        } cases[] = {{"270", -90, "-90", -90},
                     {"370", 10, "10", 10},
                     {"-190.5", 170, "169.5", 169.5},
                     {"180", 180, "180", 180},
                     {"720", 0, "0", 0}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Typed);
            angle->selectAll();
            QTest::keyClicks(angle, QString::fromLatin1(c.Typed));
            EXPECT_EQ(dialog.TrackBar->value(), c.Slider);
            EXPECT_NEAR(turned(), c.Turn, 1e-4);
            // Tab takes the keys elsewhere: the box loses the focus (the offscreen test window is never
            // the active one, so the loss is sent as the window system would send it).
            QTest::keyClick(angle, Qt::Key_Tab);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(angle, &out);
            EXPECT_EQ(angle->text(), QString::fromLatin1(c.Shown)) << "the box and the slider agree";
            QTest::mouseClick(angle, Qt::LeftButton);
        }
        angle->selectAll();
        QTest::keyClicks(angle, QStringLiteral("-"));
        EXPECT_NEAR(turned(), 0, 1e-4) << "a lone minus sign waits for digits";
        QTest::keyClicks(angle, QStringLiteral("30"));
        dialog.B_OK->click();
    });
    EXPECT_NEAR(turned(), -30, 1e-4);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
}

// The slider's thumb is drawn as long as the screen's pixel density asks, whole inside the slider, and
// the direction labels read in "Arial" italics, or upright in the interface font when the interface is
// Japanese.
TEST_F(TSelectionToolsTest, RotationDialogThumbAndDirectionLabelsFollowTheScreenAndTheLanguage)
{
    Main->Railway().SetRailSelected(0, true);
    const int32_t language = CurrentLanguage;
    const QString interfaceFont = InterfaceFontName;
    for (const int32_t lang : {2, 25}) {
        SCOPED_TRACE(lang);
        CurrentLanguage = lang;
        InterfaceFontName = QStringLiteral("DejaVu Serif");
        RunDialog<TForm_Rotation>("Rotate1", [&](TForm_Rotation &dialog) {
            const double ppi = dialog.screen()->logicalDotsPerInch();
            // The thumb stands at 0°, the middle of the slider; a column a few pixels beside the middle
            // tick crosses the thumb and nothing else.
            const QImage picture = dialog.TrackBar->grab().toImage();
            const int x = picture.width() / 2 + 3;
            const QRgb background = picture.pixel(1, 1);
            int first = -1, last = -1;
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixel(x, y) != background) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            ASSERT_GE(first, 0);
            EXPECT_EQ(last - first + 1, RotationThumbLength(20, ppi)) << "rows " << first << " to " << last;
            for (QLabel *label : {dialog.L_Clockwise, dialog.L_CounterClockwise}) {
                EXPECT_EQ(label->font().family(),
                          lang == 25 ? QStringLiteral("DejaVu Serif") : SubstituteFontFamily(QStringLiteral("Arial")));
                EXPECT_EQ(label->font().italic(), lang != 25);
            }
            dialog.B_Cancel->click();
        });
    }
    CurrentLanguage = language;
    InterfaceFontName = interfaceFont;
}

// The dialog opens with the keys on the slider: the arrow keys turn by a degree, and a number typed at
// once goes into the angle box, so "30" and Enter turn the selection by 30 degrees as one undo step,
// without a click anywhere first.
TEST_F(TSelectionToolsTest, RotationDialogTakesATypedAngleAndEnterAtOnce)
{
    TRailway &plan = Main->Railway();
    plan.SetRailSelected(0, true);
    const double startDirection = plan.ReadRail(0).Joints[1].Direction;
    const auto turned = [&] {
        const double d = NormalizeAngle(plan.ReadRail(0).Joints[1].Direction - startDirection);
        return d > 180 ? d - 360 : d;
    };
    const int32_t undoTop = plan.UndoTop();
    RunDialog<TForm_Rotation>("Rotate1", [&](TForm_Rotation &dialog) {
        // Where the keyboard's keys go in the dialog.
        QWidget *keys = dialog.focusWidget();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys, dialog.TrackBar);
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Right);
        EXPECT_EQ(dialog.E_Angle_dntr_->text(), QStringLiteral("2"));
        EXPECT_NEAR(std::abs(turned()), 2, 1e-4);
        // Each key goes where the keys are at that moment, as the window system sends them.
        for (const QChar c : QStringLiteral("-30.5")) {
            QTest::keyClicks(dialog.focusWidget(), QString(c));
            if (c == QLatin1Char('-')) {
                EXPECT_EQ(dialog.focusWidget(), dialog.E_Angle_dntr_);
                EXPECT_EQ(dialog.E_Angle_dntr_->text(), QStringLiteral("-")) << "the number replaces the angle";
            }
        }
        EXPECT_EQ(dialog.TrackBar->value(), -30);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        if (dialog.isVisible())
            dialog.B_Cancel->click();
    });
    EXPECT_NEAR(turned(), -30.5, 1e-4);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
}

// Aligning the left edges to the last selected figure and then Cancel, then bottoms and OK.
TEST_F(TSelectionToolsTest, AlignmentDialogAlignsLiveAndKeepsOneStep)
{
    TRailway &plan = Main->Railway();
    for (int32_t i = 0; i < 3; ++i)
        plan.SetFigureSelected(i, true);
    const std::vector<double> start = Coordinates();
    const int32_t undoTop = plan.UndoTop();
    RunDialog<TForm_Alignment>("Align1", [&](TForm_Alignment &dialog) {
        EXPECT_TRUE(dialog.RB_LastSelObject->isChecked());
        double refLeft, t, r, b, l;
        plan.ReadFigure(2).GetBounds(refLeft, t, r, b);
        dialog.SB_Left->click();
        plan.ReadFigure(0).GetBounds(l, t, r, b);
        EXPECT_NEAR(l, refLeft, 1e-4) << "the last selected figure is the reference";
        dialog.grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/alignment_dialog.png"));
        dialog.B_Cancel->click();
    });
    EXPECT_EQ(Coordinates(), start);
    EXPECT_EQ(plan.UndoTop(), undoTop);
    RunDialog<TForm_Alignment>("Align1", [&](TForm_Alignment &dialog) {
        dialog.SB_Bottom->click();
        dialog.B_OK->click();
    });
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
}

// The list selector shows the parts and selects the pieces of a ticked one, staying open.
TEST_F(TSelectionToolsTest, ListSelectorSelectsTheTickedPart)
{
    RunDialog<TForm_ListSelector>("SelectionByList1_dntr_", [&](TForm_ListSelector &dialog) {
        ASSERT_EQ(dialog.CLB_Parts_dntr_->count(), 1);
        dialog.CLB_Parts_dntr_->item(0)->setCheckState(Qt::Checked);
        dialog.B_Select->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Main->Railway().SelectedRailCount(), 2);
        dialog.B_Close->click();
    });
}

// Without a library holding flexible track the parallel route only says so.
TEST_F(TSelectionToolsTest, ParallelRouteRefusesWithoutFlexibleTrack)
{
    QAction *route = Main->Action(QStringLiteral("ParallelRoute_dntr_"));
    ASSERT_NE(route, nullptr);
    Main->Railway().SetRailSelected(0, true);
    route->trigger();
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$NoFlexesInSelectedLibrary")));
    EXPECT_EQ(Main->Railway().RailCount(), 2);
}

} // namespace SelectionToolsTest

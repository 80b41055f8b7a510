#pragma once
/** @file gone_names_session.h The program's main window run as a user runs it, with three H0 straights
 *  laid from the palette, from the states the window keeps names in (a joint picked for height editing, a
 *  start point the user placed, a selection), and what it shows afterwards of what it names. */
#include <functional>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyCombination>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/figure_toolbar_wiring.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/toolbox_window.h"

namespace GoneNamesSessionTest {

using namespace CommandsTest;

/** The state the window is in when the command runs. */
enum class TStart : uint8_t {
    HeightPicked,     ///< the track heights shown and the right free end's height picked
    StartPointPlaced, ///< a start point placed with Edit > New start point and a drag
    Selection,        ///< pieces selected
};

inline const char *StartName(TStart start)
{
    switch (start) {
    case TStart::HeightPicked: return "a height picked";
    case TStart::StartPointPlaced: return "a start point placed";
    default: return "a selection";
    }
}

class TGoneNamesSessionTest : public TEnglishSessionTest {
public:
    TForm_Main *Main = nullptr;
    std::set<QString> LaidFromPalette; ///< the names of the parts the palette laid in this session
    Qt::MouseButtons HeldButtons = Qt::NoButton; ///< the mouse buttons held down on the plan view

    /** Starts the program in English with the H0 library chosen, lengths in millimetres or inches. */
    TForm_Main &Start(bool millimetres = true)
    {
        Settings.UnitsMm = millimetres;
        ApplyUnitFactor();
        Settings.HighlightTPButtons = true;
        TForm_Main &main = StartInEnglish(QSize(1280, 860));
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        Main = &main;
        LaidFromPalette.clear();
        return main;
    }
    TRailway &Plan() { return Main->Railway(); }
    void AnswerNextBox(int answer) { Box.Answer(answer); }
    /** Presses a key for the window; typed into Qt here, a fixture may press it on a keyboard. */
    virtual void Press(QKeyCombination keys) { TypeIn(*Main, keys.key(), keys.keyboardModifiers()); }
    TPlanViewWidget *View() { return Main->PaintBox(); }

    // ---- what a user does ----
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                      : type == QEvent::MouseMove       ? Qt::MouseButtons(HeldButtons)
                                                                        : Qt::MouseButtons(Qt::NoButton);
        if (type == QEvent::MouseButtonPress)
            HeldButtons = button;
        else if (type == QEvent::MouseButtonRelease)
            HeldButtons = Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(View()->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(View(), &event);
        QApplication::processEvents();
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, at, button);
        Mouse(QEvent::MouseButtonRelease, at, button);
    }
    QPoint Pixel(double x, double y) const
    {
        const TPoint p = Main->View().PlanToScreen(x, y);
        return QPoint(p.X, p.Y);
    }
    /** The middle of the last piece, pixels. */
    QPoint LastPieceMiddle()
    {
        const TRail &piece = Plan().ReadRail(Plan().RailCount() - 1);
        return Pixel((piece.Joints[0].X + piece.Joints[1].X) / 2, (piece.Joints[0].Y + piece.Joints[1].Y) / 2);
    }
    /** The free end at the right: joint 1 of the last piece. */
    TJunctionPoint RightFreeEnd() { return Plan().ReadRail(Plan().RailCount() - 1).Joints[1]; }
    void Menu(const char *menu, const char *item)
    {
        ChooseFromMenu(Main->Action(QString::fromLatin1(menu))->menu(), Main->Action(QString::fromLatin1(item)));
    }
    void Palette(const char *part)
    {
        QToolButton *button = PaletteButton(*Main, QString::fromLatin1(part));
        ASSERT_NE(button, nullptr) << part;
        button->click();
        QApplication::processEvents();
        LaidFromPalette.insert(QString::fromLatin1(part));
    }
    void LayThreeStraights()
    {
        for (int i = 0; i < 3; ++i)
            Palette("Straight");
        ASSERT_EQ(Plan().RailCount(), 3);
        Main->ZoomToFit1_dntr_Click();
        QApplication::processEvents();
    }
    /** Tools > Convert to flexible track > the H0 flexible track, Yes, and the report's OK. The plan view
     *  paints while each box is up, as the boxes' own event loops let it. */
    void ConvertToFlex()
    {
        auto *tools = Main->findChild<QMenu *>(QStringLiteral("Tools1Menu"));
        QAction *convert = Main->Action(QStringLiteral("ConvertSectionalToFlexTracks"));
        ChooseFromMenu(tools, convert);
        tools->hide();
        QApplication::processEvents();
        ASSERT_NE(convert->menu(), nullptr) << "the selection offers the library's flexible tracks";
        QAction *flex = nullptr;
        for (QAction *item : convert->menu()->actions())
            if (item->text().contains(QStringLiteral("Flexible track")))
                flex = item;
        ASSERT_NE(flex, nullptr);
        Box.Answer(mrYes);
        Box.Answer(mrOk);
        Box.OnShow = [this](const TMessageRequest &) { View()->repaint(); };
        flex->trigger();
        QApplication::processEvents();
        Box.OnShow = nullptr;
    }
    TForm_Layers &Layers()
    {
        return Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->LayersWindow();
    }
    /** Clicks the second layer of the layers window, which makes it the active layer. */
    void ClickSecondLayer()
    {
        QTreeWidget *list = Layers().List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->topLevelItem(1)).center());
        ASSERT_EQ(list->currentItem(), list->topLevelItem(1));
    }
    /** File > Open of a plan of the H0 library, the changes of this one not saved. */
    void OpenOtherPlan()
    {
        auto *wiring = Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
        wiring->OpenFileNameProvider = [] {
            return QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph");
        };
        Box.Answer(mrNo);
        Menu("File1", "Open1");
        ASSERT_EQ(Plan().RailCount(), 16);
        // The palette laid none of the opened plan's pieces.
        LaidFromPalette.clear();
    }
    void RightClickCommand(const char *item)
    {
        const QPoint at = LastPieceMiddle();
        Click(at, Qt::RightButton);
        auto *context = Main->findChild<TPlanContextMenu *>(QStringLiteral("PlanContextMenu"));
        ASSERT_NE(context, nullptr);
        context->BuildContextMenu(at.x(), at.y());
        QAction *action = nullptr;
        for (QAction *a : context->Menu()->actions())
            if (a->objectName() == QLatin1String(item))
                action = a;
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
        QApplication::processEvents();
    }
    TForm_Toolbox *Toolbox() { return Main->findChild<TForm_Toolbox *>(QStringLiteral("Form_Toolbox")); }
    /** Tools > Parallel route: 45 mm, side A, then side B, which lays the route again, then OK or Cancel. */
    void ParallelRoute(bool keep)
    {
        const bool opened = WhileModalShown<TForm_ParallelRoute>(
            *Main, [&] { Menu("Tools1", "ParallelRoute_dntr_"); },
            [&](TForm_ParallelRoute &dialog) {
                dialog.E_Dist_dntr_->setFocus();
                dialog.E_Dist_dntr_->selectAll();
                QTest::keyClicks(dialog.E_Dist_dntr_, QStringLiteral("45"));
                QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
                QTest::mouseClick(dialog.SB_B_dntr_, Qt::LeftButton);
                View()->repaint();
                QTest::mouseClick(keep ? static_cast<QWidget *>(dialog.B_OK_dntr_) : dialog.B_Cancel_dntr_,
                                  Qt::LeftButton);
            });
        EXPECT_TRUE(opened) << "the parallel route dialog opened";
    }
    /** Chooses drawing tool `tool` of the figures pseudo-library, starts a figure at an empty spot above
     *  the track and presses Esc while it is in progress. */
    void EscOnFigureInProgress(int tool)
    {
        auto *wiring = Main->findChild<TFigureToolbarWiring *>(QStringLiteral("FigureToolbarWiring"));
        ASSERT_NE(wiring, nullptr);
        const std::vector<QToolButton *> buttons = wiring->ToolButtons();
        ASSERT_GT(int(buttons.size()), tool);
        buttons[size_t(tool)]->click();
        QApplication::processEvents();
        const QPoint at(View()->width() / 2, View()->height() / 6);
        if (tool == TFigureToolNo::Polygon) {
            Click(at);
            Mouse(QEvent::MouseMove, at + QPoint(40, 10));
            ASSERT_TRUE(Main->PlanEditor().FigureInProgress());
            Press(Qt::Key_Escape);
        } else {
            Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
            Mouse(QEvent::MouseMove, at + QPoint(40, 30));
            ASSERT_TRUE(Main->PlanEditor().FigureInProgress());
            Press(Qt::Key_Escape);
            Mouse(QEvent::MouseButtonRelease, at + QPoint(40, 30), Qt::LeftButton);
        }
        EXPECT_FALSE(Main->PlanEditor().FigureInProgress());
    }

    // ---- the starting states ----
    void PickRightFreeEnd()
    {
        auto *heights = Main->findChild<QAbstractButton *>(QStringLiteral("SB_ShowTrackHeights"));
        ASSERT_NE(heights, nullptr);
        heights->click();
        ASSERT_TRUE(heights->isChecked());
        const TJunctionPoint end = RightFreeEnd();
        Click(Pixel(end.X, end.Y));
        const TJunctionPoint &target = Main->PlanEditor().State.HeightTarget;
        ASSERT_EQ(target.Owner, end.Owner) << "the click on the label picked the right free end";
        ASSERT_EQ(Main->StatusText(-1), Translate(QStringLiteral("$SetHeight")));
    }
    void PlaceStartPoint()
    {
        Menu("Edit1", "NewStartPoint1");
        const QPoint at(View()->width() / 4, View()->height() * 3 / 4);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(QEvent::MouseMove, at + QPoint(60, -20));
        Mouse(QEvent::MouseButtonRelease, at + QPoint(60, -20), Qt::LeftButton);
        ASSERT_TRUE(Plan().StartPointShown());
        ASSERT_EQ(Plan().CurrentFreePoint(), 0) << "the start point is the active free end";
    }

    // ---- what the window shows ----
    /** Returns whether a joint record names a joint the plan holds now. */
    bool Holds(const TJunctionPoint &joint)
    {
        if (!joint.Owner)
            return true;
        const int32_t index = Plan().IndexOfRail(joint.Owner);
        return index >= 0 && Plan().ReadRail(index).FindMatchingJoint(joint, true) >= 0;
    }
    QLabel *PositionPanel()
    {
        for (QLabel *panel : Main->statusBar()->findChildren<QLabel *>())
            if (panel->property("Panel").toString() == QLatin1String("StatusPositionPanel") && !panel->isHidden())
                return panel;
        return nullptr;
    }
    static bool MarkedUsed(QToolButton *button)
    {
        const QImage glyph = button->icon().pixmap(button->iconSize(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        return !glyph.isNull() && qAlpha(glyph.pixel(0, glyph.height() - 1)) != 0;
    }
    void CheckNames(TStart start, const TJunctionPoint &placed, int32_t activeBefore, bool keepsStartPoint,
                    bool keepsActiveEnd)
    {
        // The plan view paints what the editor names.
        View()->repaint();
        QApplication::processEvents();
        const TJunctionPoint target = Main->PlanEditor().State.HeightTarget;
        EXPECT_TRUE(Holds(target)) << "the picked joint names a joint that is gone";
        EXPECT_TRUE(Holds(View()->DrawState().HeightTarget)) << "the plan view draws a joint picked that is gone";
        if (!target.Owner) {
            EXPECT_NE(Main->StatusText(-1), Translate(QStringLiteral("$SetHeight")))
                << "the height prompt outlives the pick";
        }

        // The position panel shows the active free end or the picked joint as they are now, or nothing.
        const TStatusUnits units = CurrentStatusUnits();
        QStringList shown{QString()};
        if (Plan().CurrentFreePoint() >= 0) {
            TJunctionPoint end;
            Plan().GetCurrentFreePoint(end);
            shown.append(FreePointText(end, units));
        }
        if (target.Owner) {
            const QString f = PositionFormat(units);
            shown.append(FormatDelphi(f + QStringLiteral("; ") + f + QStringLiteral("; %.1f°"),
                                      {target.X / units.UnitFactor, target.Y / units.UnitFactor, target.Direction}));
        }
        Mouse(QEvent::MouseMove, QPoint(View()->width() / 3, View()->height() / 3));
        if (QLabel *position = PositionPanel()) {
            EXPECT_TRUE(shown.contains(position->text()))
                << "the position panel shows \"" << position->text().toStdString() << "\", expected one of \""
                << shown.join(QStringLiteral("\", \"")).toStdString() << "\"";
        }

        if (start == TStart::StartPointPlaced) {
            const bool kept = Plan().StartPointShown() && Plan().StartPoint().X == placed.X &&
                              Plan().StartPoint().Y == placed.Y && Plan().StartPoint().Direction == placed.Direction;
            EXPECT_EQ(kept, keepsStartPoint) << "the start point the user placed";
            if (keepsActiveEnd) {
                EXPECT_EQ(Plan().CurrentFreePoint(), activeBefore) << "the active free end stays";
            }
        }

        // A part button is marked while a part the palette laid is in the plan, and only then.
        const TLibraryModel &model = TrackLibraries();
        for (QToolButton *button : Main->LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag < 0 || tag >= int(model.LibraryParts.size()))
                continue;
            const TRail &part = *model.LibraryParts[size_t(tag)];
            bool held = false;
            for (int32_t i = 0; i < Plan().RailCount(); ++i)
                held = held || TLibraryModel::UsedKey(Plan().ReadRail(i)) == TLibraryModel::UsedKey(part);
            EXPECT_EQ(MarkedUsed(button), held && LaidFromPalette.count(part.Name) > 0)
                << "the mark of \"" << part.Name.toStdString() << "\"";
        }
    }
};

} // namespace GoneNamesSessionTest

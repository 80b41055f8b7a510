// The main window's key preview: keys sent to the real main window reach the plan editor's key commands,
// the settings window follows a toggled display setting, a flexible piece being drawn zooms once per key
// and Esc cancels it, and text boxes keep their typing.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "../test_support.h"
#include "commands_fixture.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/settings_window.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace MainWindowKeysTest {

using namespace CommandsTest;

class TMainWindowKeysTest : public TCommandsTest {
protected:
    std::unique_ptr<TProgramWindows> Program;
    TForm_Main *Main = nullptr;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        // The settings window is the only other window the keys reach.
        std::vector<TStartupWindowDef> windows;
        for (const TStartupWindowDef &def : DefaultStartupWindows())
            if (def.Name == QLatin1String("Form_Settings"))
                windows.push_back(def);
        Program = CreateProgramWindows(ParseCommandLine({}), false, windows);
        Main = Program->MainWindow.get();
        Main->resize(900, 700);
        Main->show();
        QApplication::processEvents();
        Main->PaintBox()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Program.reset();
        TCommandsTest::TearDown();
    }
    /** Sends a key press to the widget with the keyboard in the main window (the window itself when none). */
    void Press(int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : Main;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }
    /** Adds a straight and a flexible piece started on its end, and starts drawing it. */
    void StartFlex()
    {
        TRailway &plan = Main->Railway();
        TJunctionPoint j;
        j.X = 0;
        j.Y = 0;
        j.Direction = 0;
        plan.AddRail(std::make_unique<TStraightRail>("G1", "1", TRailMetrics{}, j, 100, false));
        TJunctionPoint end = plan.ReadRail(0).Joints.at(1);
        end.Direction = 0;
        end.Owner = plan.GetRail(0);
        TRailMetrics metrics;
        metrics.Gauge = 16.5;
        metrics.SleeperWidth = 30;
        plan.AddRail(std::make_unique<TFlexRail>("F1", "8", metrics, end, 500, 100, true));
        plan.PushUndo();
        Main->PaintBox()->ApplyEditorResult(Main->PlanEditor().BeginFlexDrawing());
    }
};

TEST_F(TMainWindowKeysTest, ALetterTogglesTheSettingAndTheSettingsWindowFollows)
{
    Settings.ShowSeparators = true;
    Press(Qt::Key_S, QStringLiteral("s"));
    EXPECT_FALSE(Settings.ShowSeparators);
    TForm_Settings *form = SettingsWindow();
    ASSERT_NE(form, nullptr);
    auto *box = form->findChild<QCheckBox *>(QStringLiteral("CB_Separators"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    Press(Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier);
    EXPECT_TRUE(Settings.ShowSeparators);
    EXPECT_TRUE(box->isChecked());
}

// The C key fills the free-end markers grey, and a second press empties them again.
TEST_F(TMainWindowKeysTest, TheCKeyFillsTheFreeEndMarkers)
{
    TRailway &plan = Main->Railway();
    TJunctionPoint j;
    j.X = 100;
    j.Y = 100;
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.SleeperWidth = 30;
    plan.AddRail(std::make_unique<TStraightRail>("G1", "1", metrics, j, 200, false));
    plan.PushUndo();
    Main->PaintBox()->PlanChanged();
    // The grey pixels beyond the straight's two ends, where their markers point.
    const auto greyBeyondTheEnds = [&] {
        Main->PaintBox()->repaint();
        const QImage picture = Main->PaintBox()->grab().toImage();
        int grey = 0;
        for (const TJunctionPoint &end : plan.ReadRail(0).Joints) {
            const TPoint at = Main->View().PlanToScreen(end.X, end.Y);
            const int from = end.Direction < 90 || end.Direction > 270 ? at.X + 1 : at.X - 30;
            for (int y = at.Y - 15; y <= at.Y + 15; ++y)
                for (int x = from; x < from + 30; ++x)
                    grey += picture.rect().contains(x, y) && QColor(picture.pixel(x, y)) == QColor(128, 128, 128);
        }
        return grey;
    };
    const int outlined = greyBeyondTheEnds();
    EXPECT_GT(outlined, 0) << "the markers are drawn";
    Press(Qt::Key_C, QStringLiteral("c"));
    const int filled = greyBeyondTheEnds();
    EXPECT_GT(filled, outlined + 20) << "the markers are filled grey";
    Press(Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(greyBeyondTheEnds(), outlined);
}

TEST_F(TMainWindowKeysTest, ATextBoxKeepsItsTyping)
{
    auto *edit = new QLineEdit(Main);
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "the text box cannot take the keyboard here";
    Settings.ShowSeparators = true;
    Press(Qt::Key_S, QStringLiteral("s"));
    EXPECT_TRUE(Settings.ShowSeparators);
    EXPECT_EQ(edit->text(), QStringLiteral("s"));
}

TEST_F(TMainWindowKeysTest, PlusZoomsOnceWhileFlexTrackIsDrawnAndEscCancelsIt)
{
    StartFlex();
    ASSERT_TRUE(Main->PlanEditor().State.FlexDrawing);
    const double zoom = Main->View().Zoom;
    Press(Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(Main->View().Zoom, zoom * 1.1);
    Press(Qt::Key_Escape, QString());
    EXPECT_FALSE(Main->PlanEditor().State.FlexDrawing);
    EXPECT_EQ(Main->Railway().RailCount(), 1);
    const QAction *cancel = Main->findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
    EXPECT_TRUE(!cancel || !cancel->isVisible());
}

// Every command the editor runs is found in the window: a command of the table whose action the window
// made, or one of the train control's buttons.
TEST_F(TMainWindowKeysTest, EveryEditorCommandReachesAnActionOrAButton)
{
    TF_TrainCtrl &frame = Main->RunControl().MainFrame();
    for (int i = 0; i <= int(LastEditorCommand); ++i) {
        const QString id = QString::fromLatin1(EditorCommandId(TEditorCommand(i)));
        SCOPED_TRACE(id.toStdString());
        ASSERT_FALSE(id.isEmpty());
        if (const TCommand *command = FindCommand(id)) {
            EXPECT_EQ(command->Kind, TCommandKind::Item);
            EXPECT_NE(Main->CommandAction(*command), nullptr);
        } else {
            EXPECT_NE(frame.findChild<QAbstractButton *>(id), nullptr);
        }
    }
}

} // namespace MainWindowKeysTest

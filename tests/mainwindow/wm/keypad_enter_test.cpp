/** @file keypad_enter_test.cpp The keypad's Enter is the Return key, pressed on the X server's keyboard: with
 *  a figure selected on the plan, Alt with either opens the figure properties; typed into the control-point
 *  panel's box, either moves the picked corner to the typed place. */
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "figures/fig_rect.h"
#include "foundation/settings_rec.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/session_fixture.h"

namespace KeypadEnterTest {

using namespace CommandsTest;

class TKeypadEnterTest : public TProgramSessionTest {
protected:
    /** Starts the program with the figure properties dialog made as the start makes it. */
    TForm_Main &Start()
    {
        std::vector<TStartupWindowDef> windows;
        for (const TStartupWindowDef &def : DefaultStartupWindows())
            if (def.Name == QLatin1String("Form_Properties"))
                windows.push_back(def);
        return StartProgram(QSize(1200, 800), windows);
    }
    /** Presses keys on the X keyboard with `focus` holding the window's keys and returns the name of the
     *  modal window they opened (closed again at once); empty when none opened. */
    static QString ModalOpenedBy(TForm_Main &main, QWidget *focus, QKeyCombination keys)
    {
        EXPECT_TRUE(XKeyboard::MakeActive(main));
        // The window manager may hand the activation over once more after the window became active.
        EXPECT_TRUE(QTest::qWaitFor(
            [focus] {
                if (QApplication::focusWidget() != focus)
                    focus->setFocus(Qt::OtherFocusReason);
                return QApplication::focusWidget() == focus;
            },
            30000))
            << "the keys cannot be given to " << focus->objectName().toStdString();
        QWindow *handle = main.windowHandle();
        EXPECT_TRUE(QTest::qWaitFor([handle] { return handle->setKeyboardGrabEnabled(true); }, 30000));
        QString opened;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&opened] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            opened = modal->objectName();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        watch.start();
        XKeyboard::TKeyArrival arrival(main);
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), XKeyboard::XKeyName(keys)}), 0);
        // The key has done its work once the window has taken its release; a modal window it opened takes
        // the release instead, and is closed here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty() || arrival.Released; }, 30000))
            << "the key never arrived";
        watch.stop();
        handle->setKeyboardGrabEnabled(false);
        QApplication::processEvents();
        return opened;
    }
    /** The plan view's pixel of a plan point. */
    static QPoint PixelOf(TForm_Main &main, double x, double y)
    {
        const TPoint p = main.View().PlanToScreen(x, y);
        return {p.X, p.Y};
    }
};

} // namespace KeypadEnterTest

using namespace KeypadEnterTest;

// Alt+Return is the properties command's key; the keypad's Enter with Alt opens the same window, with the plan
// view holding the keys and in the control-point panel's box of the figure's picked handle, where Alt+Return
// opens it too. With no figure selected the command rests, and neither key opens anything.
TEST_F(TKeypadEnterTest, AltWithEitherEnterOpensTheFigureProperties)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    plan.AddFigure(std::make_unique<TFigRect>(100, 100, 0, clRed, 0, 100, 50, 25.4), true);
    plan.PushUndo();
    main.ResetView();
    main.PaintBox()->PlanChanged();
    main.UpdateEditCommands();
    QApplication::processEvents();
    QAction *properties = main.Action(QStringLiteral("Properties1_dntr_"));
    const auto selectFigure = [&main, properties] {
        ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("SelectAllObjects1")));
        ASSERT_TRUE(properties->isEnabled());
    };

    const struct {
        const char *Name;
        QKeyCombination Keys;
    } keys[] = {{"Alt+Return", Qt::AltModifier | Qt::Key_Return},
                {"Alt+keypad Enter", Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.Name);
        {
            SCOPED_TRACE("on the plan view");
            selectFigure();
            EXPECT_EQ(ModalOpenedBy(main, main.PaintBox(), k.Keys), QStringLiteral("Form_Properties"));
        }
        {
            SCOPED_TRACE("in the control-point box");
            selectFigure();
            const TCoord corner = plan.ReadFigure(0).GetPoint(0);
            LeftClickAt(main.PaintBox(), PixelOf(main, corner.X, corner.Y));
            auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
            ASSERT_TRUE(boxX && boxX->isVisible()) << "the press on the handle shows the panel";
            ASSERT_TRUE(properties->isEnabled());
            EXPECT_EQ(ModalOpenedBy(main, boxX, k.Keys), QStringLiteral("Form_Properties"));
        }
        {
            SCOPED_TRACE("nothing selected");
            plan.DeselectAll();
            main.UpdateEditCommands();
            ASSERT_FALSE(properties->isEnabled());
            EXPECT_EQ(ModalOpenedBy(main, main.PaintBox(), k.Keys), QString());
        }
    }
}

// The control-point panel's box takes Return as the end of the entry: the picked corner goes to the typed
// place, and the keypad's Enter does the same.
TEST_F(TKeypadEnterTest, EitherEnterInTheControlPointBoxMovesTheCorner)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TForm_Main &main = Start();
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    const struct {
        const char *Name;
        QKeyCombination Keys;
    } keys[] = {{"Return", QKeyCombination(Qt::Key_Return)}, {"keypad Enter", Qt::KeypadModifier | Qt::Key_Enter}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.Name);
        QLineEdit *boxX = PickBaseboardCorner(main);
        ASSERT_TRUE(boxX && boxX->isVisible());
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(main, boxX, k.Keys, [boxX] {
            boxX->setText(QStringLiteral("350"));
            boxX->setCursorPosition(3);
        })) << "the window did not get the key";
        EXPECT_EQ(boxX, QApplication::focusWidget()) << "the box keeps the keys";
        const TPoint corner = plan.Baseboard().GetPoint(2);
        EXPECT_EQ(corner.X, 350) << "the corner goes to the typed place";
        EXPECT_EQ(corner.Y, 300);
    }
}

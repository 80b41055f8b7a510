// Tests of the roof chooser window over a plan: its six buttons and size, the overhang and height it
// takes from the library's scale at each showing, a click that builds the roof and closes the window,
// a click with no box that does nothing, Esc, and the status bar it leaves as it found it.
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QToolButton>
#include <gtest/gtest.h>

#include "figures/fig_roof.h"
#include "layout/railway.h"
#include "mainwindow/ui/roof_chooser_window.h"
#include "tests/test_support.h"

namespace RoofChooserWindowTest {

class TRoofChooserWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxIndex = Plan.AddFigure(std::make_unique<TFigRect>(100, 50, 0, 0x00FF00, 0, 80, 40, 25), true);
        Plan.SetFigureSelected(BoxIndex, true);
        Plan.PushUndo();
        Window = std::make_unique<TForm_Roof>(Plan);
        Window->PlanViewChanged = [this] { ++Repaints; };
        Window->SetStatusText = [this](const QString &text, int index) { Status[index < 0 ? 2 : index] = text; };
        Window->StatusText = [this](int index) { return Status[index < 0 ? 2 : index]; };
        Window->LibraryScale = [this] { return Scale; };
    }

    TRailway Plan;
    int32_t BoxIndex = -1;
    std::unique_ptr<TForm_Roof> Window;
    int Repaints = 0;
    QString Status[3];
    double Scale = 87;
};

TEST_F(TRoofChooserWindowTest, SixFlatPictureButtonsSideBySide)
{
    EXPECT_EQ(Window->objectName(), QStringLiteral("Form_Roof"));
    ASSERT_NE(Window->findChild<QWidget *>(QStringLiteral("Panel_Top")), nullptr);
    const char *names[] = {"SB_R1", "SB_R2", "SB_R3", "SB_R4", "SB_R5", "SB_R6"};
    for (int i = 0; i < RoofTypeCount; ++i) {
        SCOPED_TRACE(i);
        auto *button = Window->findChild<QToolButton *>(QString::fromLatin1(names[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button, Window->Button(TRoofType(i)));
        EXPECT_EQ(button->geometry(), QRect(59 * i, 0, 59, 45));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_EQ(Window->size(), QSize(354, 45));
    // The window as it shows, for a person to look at.
    const QString picture = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/roof_chooser.png");
    EXPECT_TRUE(Window->grab().save(picture));
}

TEST_F(TRoofChooserWindowTest, AClickBuildsTheRoofAndClosesTheWindow)
{
    Window->ShowAt(QPoint(10, 10));
    ASSERT_TRUE(Window->isVisible());
    EXPECT_FLOAT_EQ(Window->Defaults().Overhang, float(965 / 87.0));
    EXPECT_FLOAT_EQ(Window->Defaults().Height, float(3000 / 87.0));
    Status[0] = QStringLiteral("130; 85");
    Status[2] = QStringLiteral("a hint");

    Window->Button(TRoofType::Gable)->click();
    EXPECT_FALSE(Window->isVisible());
    ASSERT_EQ(Plan.FigureCount(), 2);
    const auto &roof = dynamic_cast<const TRoof &>(Plan.ReadFigure(1));
    EXPECT_FLOAT_EQ(float(roof.GetHeight()), float(3000 / 87.0));
    EXPECT_FALSE(Plan.ReadFigure(BoxIndex).Selected);
    EXPECT_GE(Repaints, 1);
    EXPECT_EQ(Status[2], QString()) << "the message panel is cleared";
    EXPECT_EQ(Status[0], QStringLiteral("130; 85")) << "panel 0 keeps its text";

    // Shown again without a library scale: the fallback values; with nothing selected a click does
    // nothing and the window stays; Esc closes it.
    Scale = 0;
    Window->ShowAt(QPoint(10, 10));
    EXPECT_FLOAT_EQ(Window->Defaults().Overhang, 8);
    EXPECT_FLOAT_EQ(Window->Defaults().Height, 25);
    Window->Button(TRoofType::Hip)->click();
    EXPECT_EQ(Plan.FigureCount(), 2);
    EXPECT_TRUE(Window->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Window.get(), &esc);
    EXPECT_FALSE(Window->isVisible());
}

} // namespace RoofChooserWindowTest

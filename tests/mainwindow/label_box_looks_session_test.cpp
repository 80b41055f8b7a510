// What the label box and the text tool bar show on the real main window: two pasted lines show from the
// first at every zoom the View menu reaches, and the font name of labels in two fonts is blank whichever is
// picked first.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "label_box_session.h"

namespace LabelBoxLooksSessionTest {

using namespace LabelBoxSession;

using TLabelBoxLooksTest = TLabelBoxSessionTest;

// Rows of the picture from `top` on, `rows` high: whether any pixel in them is dark (text ink).
bool InkIn(const QImage &picture, int top, int rows)
{
    for (int y = std::max(top, 0); y < std::min(top + rows, picture.height()); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                return true;
    return false;
}

// Two lines pasted into the box at each zoom from View > Zoom in and Zoom out: the box holds both lines and
// is not scrolled, its first line stands at its top with text in each line's rows, and a further key types
// at the end of the second line without moving the box.
TEST_F(TLabelBoxLooksTest, TwoPastedLinesShowFromTheFirstAtEveryZoom)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    QWindow *window = main.windowHandle();
    // From a new plan's zoom three steps out, then a step in at a time to past twice (1.33 is three steps in).
    for (int i = 0; i < 3; ++i)
        main.Action(QStringLiteral("ZoomOut1"))->trigger();
    for (int steps = -3; steps <= 8; ++steps) {
        if (steps > -3)
            main.Action(QStringLiteral("ZoomIn1"))->trigger();
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "zoom " << main.View().Zoom);
        TInplaceTextBox *box = OpenLabelBox(main);
        ASSERT_NE(box, nullptr) << "the label box is open and has the keys";
        QGuiApplication::clipboard()->setText(QStringLiteral("Upper line\nLower line"));
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(box->toPlainText(), QStringLiteral("Upper line\nLower line"));
        const auto firstCharAt = [box] {
            return box->viewport()->mapTo(box, box->cursorRect(QTextCursor(box->document())).topLeft());
        };
        const auto expectBothLinesShown = [&](const char *when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(box->verticalScrollBar()->value(), 0);
            EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
            const QPoint first = firstCharAt();
            EXPECT_GE(first.y(), 0);
            EXPECT_LE(first.y(), 3) << "the first line stands at the top";
            const int line = box->fontMetrics().lineSpacing();
            EXPECT_GE(box->viewport()->height(), 2 * line) << "both lines fit";
            const QImage picture = box->grab().toImage();
            EXPECT_TRUE(InkIn(picture, first.y(), line)) << "the first line's text shows";
            EXPECT_TRUE(InkIn(picture, first.y() + line, line)) << "the second line's text shows";
        };
        expectBothLinesShown("pasted");
        const QPoint boxAt = box->pos();
        const QPoint firstAt = boxAt + firstCharAt();

        QTest::keyClick(window, Qt::Key_X);
        QApplication::processEvents();
        EXPECT_EQ(box->toPlainText(), QStringLiteral("Upper line\nLower linex"));
        expectBothLinesShown("a key typed");
        EXPECT_EQ(box->pos(), boxAt) << "the box stays where it is";
        EXPECT_EQ(box->pos() + firstCharAt(), firstAt);
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(box->isHidden());
    }
    EXPECT_EQ(main.Railway().FigureCount(), 0);
}

// Two labels, one in an installed font and one in a font that is not installed: a click on one and a
// Shift+click on the other leave the tool bar's font name blank, in either order; each alone shows its
// name, or nothing for the missing font. The label box has been open before each, as it is for a user who
// has typed labels.
TEST_F(TLabelBoxLooksTest, TheFontNameOfLabelsInTwoFontsIsBlankInEitherOrder)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TRailway &plan = main.Railway();
    main.ResetView();
    const QString installed = QStringLiteral("DejaVu Sans");
    plan.AddFigure(std::make_unique<TFigText2D>(nullptr, 200, 200, QStringLiteral("Yard"), installed, 20), true);
    plan.AddFigure(std::make_unique<TFigText2D>(nullptr, 500, 200, QStringLiteral("Depot"), QStringLiteral("No Such Font"), 20), true);
    plan.PushUndo();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
    // The bar sits at the end of the tool-bar row, in its overflow on a small screen: it counts as shown when
    // its own widget is.
    auto *bar = main.findChild<QWidget *>(QStringLiteral("P_TextToolbar"));
    auto *fontName = main.findChild<QComboBox *>(QStringLiteral("CB_FontName"));
    ASSERT_TRUE(bar && fontName);
    const TPlanView &view = main.View();
    const auto pixelOf = [&view](double x, double y) {
        return QPoint(int(std::lround((x + view.OffsetX) * view.Zoom)), int(std::lround((y + view.OffsetY) * view.Zoom)));
    };
    const QPoint labels[] = {pixelOf(200, 200), pixelOf(500, 200)};
    const QString alone[] = {installed, QString()};
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first == 0 ? "the installed font first" : "the missing font first");
        // The label box opened and left with Esc, as before a label typed earlier: the bar showed the box's
        // font.
        TInplaceTextBox *box = OpenLabelBox(main);
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(box->isHidden());
        QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::NoModifier, pixelOf(800, 600));
        QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::NoModifier, labels[first]);
        QApplication::processEvents();
        ASSERT_EQ(plan.SelectedFigureCount(), 1);
        ASSERT_FALSE(bar->isHidden());
        EXPECT_EQ(fontName->currentText(), alone[first]);
        QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::ShiftModifier, labels[1 - first]);
        QApplication::processEvents();
        ASSERT_EQ(plan.SelectedFigureCount(), 2);
        ASSERT_FALSE(bar->isHidden());
        EXPECT_EQ(fontName->currentIndex(), -1);
        EXPECT_EQ(fontName->currentText(), QString());
        EXPECT_EQ(fontName->placeholderText(), QString()) << "nothing shows in the box";
    }
}

} // namespace LabelBoxLooksSessionTest

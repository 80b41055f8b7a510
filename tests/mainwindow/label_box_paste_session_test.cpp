// The label box on the real main window: Ctrl+T and a click on the plan open it, and a paste key there with
// nothing on the clipboard leaves the text as it was and the program running; text on the clipboard is
// pasted. A desktop clipboard without an owner gives data without any format, which the test puts on the
// clipboard itself. The font-size box beside it, a line edit, takes the same keys. A middle click in the box
// is the box's alone: the plan view beneath neither pans nor misses the click that ends the label.
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "label_box_session.h"

namespace LabelBoxPasteSessionTest {

using namespace LabelBoxSession;

using TLabelBoxPasteTest = TLabelBoxSessionTest;

// Data without any format, as a clipboard without an owner gives it.
void NoOwner()
{
    QGuiApplication::clipboard()->setMimeData(NoOwnerData());
}

TEST_F(TLabelBoxPasteTest, APasteKeyInTheLabelBoxPastesOnlyText)
{
    struct TCase {
        const char *Name;
        std::function<void()> Fill;
        QKeyCombination Keys;
        QString Pasted;
    };
    const std::vector<TCase> cases = {
        {"no owner, Ctrl+V", NoOwner, Qt::CTRL | Qt::Key_V, QString()},
        {"no owner, Shift+Insert", NoOwner, Qt::SHIFT | Qt::Key_Insert, QString()},
        {"emptied, Ctrl+V", [] { QGuiApplication::clipboard()->clear(); }, Qt::CTRL | Qt::Key_V, QString()},
        {"a copied plan only, Ctrl+V",
         [] {
             auto *data = new QMimeData;
             data->setData(QStringLiteral("application/x-kavroplan-olph-cbdfmt-2"), "plan");
             QGuiApplication::clipboard()->setMimeData(data);
         },
         Qt::CTRL | Qt::Key_V, QString()},
        {"text, Ctrl+V", [] { QGuiApplication::clipboard()->setText(QStringLiteral("Platform 2")); },
         Qt::CTRL | Qt::Key_V, QStringLiteral("Platform 2")},
        {"text, Shift+Insert", [] { QGuiApplication::clipboard()->setText(QStringLiteral("Yard")); },
         Qt::SHIFT | Qt::Key_Insert, QStringLiteral("Yard")},
    };
    TForm_Main &main = StartProgram(QSize(1280, 900));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TInplaceTextBox *box = OpenLabelBox(main);
        ASSERT_NE(box, nullptr) << "the label box is open and has the keys";
        QTest::keyClicks(box, QStringLiteral("A"));
        c.Fill();
        QTest::keyClick(main.windowHandle(), c.Keys.key(), c.Keys.keyboardModifiers());
        QApplication::processEvents();
        EXPECT_EQ(box->toPlainText(), QStringLiteral("A") + c.Pasted);
        EXPECT_FALSE(box->isHidden());
        if (c.Pasted.isEmpty()) {
            // Nor does the box's context menu offer a paste.
            const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
            const QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
            ASSERT_NE(paste, nullptr);
            EXPECT_FALSE(paste->isEnabled());
        }
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(box->isHidden());
    }
    EXPECT_EQ(main.Railway().FigureCount(), 0);

    // The font-size box beside the open label box is a line edit: nothing on the clipboard leaves its
    // size as it was, and a digit there is pasted.
    TInplaceTextBox *box = OpenLabelBox(main);
    ASSERT_NE(box, nullptr);
    auto *bar = main.findChild<TTextToolbar *>();
    ASSERT_NE(bar, nullptr);
    QLineEdit *size = bar->FontSizeBox()->lineEdit();
    ASSERT_NE(size, nullptr);
    size->setFocus();
    size->end(false);
    const QString shown = size->text();
    NoOwner();
    QTest::keyClick(main.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(size->text(), shown);
    QGuiApplication::clipboard()->setText(QStringLiteral("4"));
    QTest::keyClick(main.windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(size->text(), shown + QStringLiteral("4"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isHidden());
}

// Where the desktop has no primary selection (as here), a middle click pastes nothing; the window tests
// with a desktop's selection run the same cases and see it pasted.
TEST_F(TLabelBoxPasteTest, AMiddleClickInTheLabelBoxLeavesThePlanViewAlone)
{
    MiddleClicksPasteTheSelectionAndLeaveThePlanViewAlone();
}

} // namespace LabelBoxPasteSessionTest

namespace LabelBoxPasteSessionTest {

// A right click in the label box is the box's too: its own menu (cut, copy, paste) opens, and the plan view
// beneath neither ends the label nor starts a gesture of its own. The label ends later as always.
TEST_F(TLabelBoxPasteTest, ARightClickInTheLabelBoxOpensItsMenuAndLeavesTheLabelOpen)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    QWindow *window = main.windowHandle();
    TRailway &plan = main.Railway();
    CommandsTest::LayH0Straight(main);
    for (const QPoint at : {QPoint(-5, 0), QPoint(8, 0)}) {
        TInplaceTextBox *box = OpenLabelBox(main);
        ASSERT_NE(box, nullptr) << "the label box is open and has the keys";
        QTest::keyClicks(box, QStringLiteral("Siding"));
        const int32_t figures = plan.FigureCount();
        // Right of the text, and on it.
        const QPoint inBox = box->mapTo(&main, QPoint((at.x() < 0 ? box->width() : 0) + at.x(), box->height() / 2));
        SCOPED_TRACE(at.x());
        // The box's menu runs its own loop: note it and close it as a user would, with Esc.
        int32_t menusShown = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&menusShown] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                ++menusShown;
                popup->close();
            }
        });
        closer.start(10);
        QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, inBox);
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, inBox);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, 60000);
        closer.stop();
        QApplication::processEvents();
        EXPECT_GE(menusShown, 1) << "the box's own menu opened";
        EXPECT_FALSE(box->isHidden()) << "the right click ended the label";
        EXPECT_EQ(box->toPlainText(), QStringLiteral("Siding"));
        EXPECT_EQ(plan.FigureCount(), figures);
        EXPECT_EQ(plan.SelectedRailCount(), 0) << "the click reached the plan view";

        ExpectAClickOnThePlanMakesTheLabel(main, *box, QStringLiteral("Siding"));
    }
}

} // namespace LabelBoxPasteSessionTest

// The in-place text box over the plan view: it opens where the armed tool is pressed, takes typed and
// pasted text, turns it into a label with Enter, drops it with Esc, and follows zoom and scroll.
#include "mainwindow/ui/inplace_text_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>

#include "editing/text_editing.h"
#include "figures/fig_text.h"
#include "mainwindow/command_availability.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "tests/editing/editor_fixture.h"

namespace InplaceTextBoxTest {

using namespace EditorTest;

class TInplaceTextBoxTest : public TEditorTest {
protected:
    std::unique_ptr<TPlanViewWidget> Widget;
    std::vector<bool> Editing; ///< what TextEditingChanged said, in order

    void SetUp() override
    {
        TEditorTest::SetUp();
        Settle();
        Widget = std::make_unique<TPlanViewWidget>(*Plan, Screen);
        Widget->resize(600, 400);
        Widget->SetEditor(Editor.get());
        QObject::connect(Widget.get(), &TPlanViewWidget::TextEditingChanged,
                         [this](bool editing) { Editing.push_back(editing); });
    }
    void TearDown() override
    {
        Widget.reset();
        TEditorTest::TearDown();
    }
    TInplaceTextBox &Box() { return *Widget->TextBox(); }
    void Press(int x, int y)
    {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, Widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(Widget.get(), &press);
    }
    void Key(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&Box(), &event);
    }
    /** Types the text into the box, a key press per character. */
    void Type(const QString &text)
    {
        for (const QChar ch : text) {
            QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(&Box(), &event);
        }
    }
    /** Arms the tool and presses at the pixel. */
    void OpenAt(int x, int y)
    {
        Editor->AddText();
        Press(x, y);
    }
};

TEST_F(TInplaceTextBoxTest, TypingAndEnterMakeALabel)
{
    OpenAt(200, 120);
    ASSERT_FALSE(Box().isHidden());
    EXPECT_EQ(Box().objectName(), QStringLiteral("TextBox"));
    const TTextEditing &state = Editor->TextEditing();
    EXPECT_EQ(Box().pos(), (QPoint{state.BoxTopLeft().X, state.BoxTopLeft().Y}));
    // The first character stands where the press was, half a line up.
    const QPoint first = Box().viewport()->mapTo(&Box(), Box().cursorRect(QTextCursor(Box().document())).topLeft());
    EXPECT_EQ(Box().pos().x() + first.x(), 200);
    EXPECT_EQ(Editing, std::vector<bool>{true});

    Type(QStringLiteral("Yard 3"));
    EXPECT_EQ(state.Text, QStringLiteral("Yard 3"));
    Key(Qt::Key_Return);
    EXPECT_TRUE(Box().isHidden());
    EXPECT_FALSE(Editor->State.TextEditing);
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(dynamic_cast<const TFigText2D &>(Plan->ReadFigure(0)).Text, QStringLiteral("Yard 3"));
    EXPECT_EQ(Editing, (std::vector<bool>{true, false}));
}

TEST_F(TInplaceTextBoxTest, EscDropsTheText)
{
    const int32_t undoTop = Plan->UndoTop();
    OpenAt(100, 100);
    Type(QStringLiteral("Gone"));
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Box().isHidden());
    EXPECT_EQ(Plan->FigureCount(), 0);
    EXPECT_EQ(Plan->UndoTop(), undoTop);
}

// A pasted line break makes the box two lines high; the label gets a blank in its place.
TEST_F(TInplaceTextBoxTest, APastedLineBreakBecomesABlank)
{
    OpenAt(100, 100);
    const int oneLine = Box().height();
    Box().insertPlainText(QStringLiteral("North\nSouth"));
    EXPECT_EQ(Box().height(), oneLine + Editor->TextEditing().LineHeight);
    Press(400, 300);
    EXPECT_TRUE(Box().isHidden());
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(dynamic_cast<const TFigText2D &>(Plan->ReadFigure(0)).Text, QStringLiteral("North South"));
}

// While the box is open a zoom or a scroll moves it and sizes its font with the plan.
TEST_F(TInplaceTextBoxTest, TheBoxFollowsZoomAndScroll)
{
    OpenAt(100, 100);
    Type(QStringLiteral("Depot"));
    const QPoint before = Box().pos();
    const int fontBefore = Box().font().pixelSize();
    const TCoord first = Editor->TextEditing().FirstChar;
    Screen.Zoom = 2;
    Screen.OffsetX = 15;
    Widget->PlanChanged();
    const TPoint at = Screen.PlanToScreen(first);
    const QPoint firstChar = Box().viewport()->mapTo(&Box(), Box().cursorRect(QTextCursor(Box().document())).topLeft());
    EXPECT_NE(Box().pos(), before);
    EXPECT_EQ(Box().pos().x() + firstChar.x(), at.X);
    EXPECT_EQ(Box().font().pixelSize(), 2 * fontBefore);
    EXPECT_EQ(Box().toPlainText(), QStringLiteral("Depot"));
}

// A double click on a turned label opens it unturned; the new text comes back turned about the old
// centre, starting where the old text started, with the old colour and layer, as one undo step. A
// click outside an unchanged box changes nothing and records no step.
TEST_F(TInplaceTextBoxTest, ADoubleClickedTurnedLabelIsEditedInPlace)
{
    auto made = std::make_unique<TFigText2D>(nullptr, 173.4, 96.7, QStringLiteral("Yard"), QStringLiteral("Arial"), 13);
    made->Rotate(30);
    made->SetColor(255);
    made->SetLayer(2);
    made->SetSelected(true);
    Plan->AddFigure(std::move(made), true);
    Settle();
    const auto &old = dynamic_cast<const TFigText2D &>(Plan->ReadFigure(0));
    const TCoord oldStart = old.TextTopLeft(false);
    const int32_t undoTop = Plan->UndoTop();
    const TPoint centre = Screen.PlanToScreen(TCoord{old.X, old.Y});

    const auto doubleClick = [this](TPoint at) {
        const QPointF p(at.X, at.Y);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, p, Widget->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(Widget.get(), &event);
        }
    };
    doubleClick(centre);
    ASSERT_FALSE(Box().isHidden());
    EXPECT_EQ(Box().toPlainText(), QStringLiteral("Yard"));
    EXPECT_EQ(Box().font().pixelSize(), 13);
    // Unchanged, a click elsewhere ends the edit without a step.
    Press(550, 350);
    EXPECT_TRUE(Box().isHidden());
    EXPECT_EQ(Plan->UndoTop(), undoTop);
    ASSERT_EQ(Plan->FigureCount(), 1);

    doubleClick(centre);
    ASSERT_FALSE(Box().isHidden());
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(&Box(), &all);
    Type(QStringLiteral("Goods yard"));
    Key(Qt::Key_Return);
    EXPECT_TRUE(Box().isHidden());
    ASSERT_EQ(Plan->FigureCount(), 1);
    const auto &edited = dynamic_cast<const TFigText2D &>(Plan->ReadFigure(0));
    EXPECT_EQ(edited.Text, QStringLiteral("Goods yard"));
    EXPECT_DOUBLE_EQ(edited.Angle, 30);
    EXPECT_EQ(edited.FontSize, 13);
    EXPECT_EQ(edited.Color, 255);
    EXPECT_EQ(edited.Layer, 2);
    // The box stands on whole pixels: the start moves by less than one.
    const TCoord start = edited.TextTopLeft(false);
    EXPECT_NEAR(start.X, oldStart.X, 0.75);
    EXPECT_NEAR(start.Y, oldStart.Y, 0.75);
    EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
    ASSERT_TRUE(Plan->Undo());
    EXPECT_EQ(dynamic_cast<const TFigText2D &>(Plan->ReadFigure(0)).Text, QStringLiteral("Yard"));
}

// The edit-text command is offered for one selected label alone.
TEST_F(TInplaceTextBoxTest, EditTextFollowsASingleSelectedLabel)
{
    auto label = std::make_unique<TFigText2D>(nullptr, 10, 10, QStringLiteral("A"), QStringLiteral("Arial"), 10);
    label->SetSelected(true);
    Plan->AddFigure(std::move(label), true);
    EXPECT_TRUE(PlanCommandFacts(*Plan).SingleFigureIsText);
    auto other = std::make_unique<TFigText2D>(nullptr, 50, 10, QStringLiteral("B"), QStringLiteral("Arial"), 10);
    other->SetSelected(true);
    Plan->AddFigure(std::move(other), true);
    EXPECT_FALSE(PlanCommandFacts(*Plan).SingleFigureIsText);
}

// The text tool bar shows for selected labels alone, with their font; a size entered with Enter or a
// name picked is handed on.
TEST_F(TInplaceTextBoxTest, TheTextToolbarShowsForSelectedLabels)
{
    TTextToolbar bar;
    std::vector<QString> names;
    std::vector<int> sizes;
    QObject::connect(&bar, &TTextToolbar::FontNameChosen, [&names](const QString &name) { names.push_back(name); });
    QObject::connect(&bar, &TTextToolbar::FontSizeChosen, [&sizes](int size) { sizes.push_back(size); });
    bar.Update(Editor->TextEditing());
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.FontSizeBox()->count(), 0) << "the lists are filled when the bar is first shown";

    auto label = std::make_unique<TFigText2D>(nullptr, 10, 10, QStringLiteral("A"), QStringLiteral("Liberation Serif"), 14);
    label->SetSelected(true);
    Plan->AddFigure(std::move(label), true);
    bar.Update(Editor->TextEditing());
    ASSERT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.FontNameBox()->currentText(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(bar.FontSizeBox()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(bar.FontSizeBox()->count(), 37);

    bar.FontSizeBox()->setEditText(QStringLiteral("18"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(bar.FontSizeBox()->lineEdit(), &enter);
    EXPECT_EQ(sizes, std::vector<int>{18});
    // Digits typed and left without Enter change nothing; the box shows the label's size again.
    bar.FontSizeBox()->setEditText(QStringLiteral("7"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(bar.FontSizeBox()->lineEdit(), &leave);
    EXPECT_EQ(bar.FontSizeBox()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(sizes, std::vector<int>{18});
    emit bar.FontNameBox()->textActivated(QStringLiteral("Liberation Mono"));
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("Liberation Mono")});

    Plan->DeselectAll();
    bar.Update(Editor->TextEditing());
    EXPECT_TRUE(bar.isHidden());
}

} // namespace InplaceTextBoxTest

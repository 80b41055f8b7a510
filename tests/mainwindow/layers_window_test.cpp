// Tests of the layers window over a plan document: what its list shows, and its buttons, check boxes,
// caption edits and header click, each changing the plan's layers with one undo step that undoes it.
#include <QApplication>
#include <QHeaderView>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <QDir>
#include <QMenu>
#include <QTest>

#include "commands_fixture.h"
#include "session_fixture.h"
#include "test_language.h"
#include "foundation/run_mode.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"

namespace LayersWindowTest {

using namespace CommandsTest;

// Drives the layers window through its list, buttons and signals, and checks the plan, the rows
// and the undo count after each change. In the first fixture the window works on a bare plan: a
// change goes from a row or button into the plan, and the plan's observer, a listener on the
// window, passes news back and on to the fixture's own observer. Plan, window and listener refer
// to one another, so they are linked in that order and unlinked before they go. Two further
// fixtures run the main window, for the window's place on screen and for the delete warning in
// each shipped language.
class TLayersWindowTest : public TCommandsTest {
protected:
    std::unique_ptr<TForm_Layers> Window;
    std::unique_ptr<TLayersWindowListener> Listener;

    // The base creates the plan first, since the window is built on it and the listener on the
    // window. The listener takes the plan's observer place, so the observer in Files is hung
    // behind it and still hears of changes.
    void SetUp() override
    {
        TCommandsTest::SetUp();
        Window = std::make_unique<TForm_Layers>(*Plan);
        Listener = std::make_unique<TLayersWindowListener>(*Window);
        Listener->SetNextObserver(Files.get());
        Plan->SetObserver(Listener.get());
    }
    void TearDown() override
    {
        // Detached first: the plan outlives the listener here and would otherwise keep a pointer
        // to a destroyed observer.
        Plan->SetObserver(nullptr);
        Window.reset();
        Listener.reset();
        TCommandsTest::TearDown();
    }
    // Looks the item up anew on each call, so a test need not hold an item across a change that
    // may refill the list. An index out of range gives null.
    QTreeWidgetItem *Row(int i) const { return Window->List()->topLevelItem(i); }
    int Rows() const { return Window->List()->topLevelItemCount(); }
    // Presses a button by its object name. A failed ASSERT leaves this method alone, not the
    // calling test, which runs on with the failure recorded. Qt ignores click() on a disabled
    // button, so a refused command may show as no change at all.
    void Click(const char *button) const
    {
        auto *b = Window->findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < Rows(); ++i)
            captions.append(Row(i)->text(0));
        return captions;
    }
    std::vector<bool> Checks() const
    {
        std::vector<bool> checks;
        for (int i = 0; i < Rows(); ++i)
            checks.push_back(Row(i)->checkState(0) == Qt::Checked);
        return checks;
    }
    // Gives -1 when the list has no current item.
    int CurrentRow() const { return Window->List()->indexOfTopLevelItem(Window->List()->currentItem()); }
    /** Puts one piece on each layer named, 200 mm apart. */
    void PiecesOn(std::initializer_list<int32_t> layers)
    {
        int x = 0;
        for (int32_t layer : layers) {
            // AddRail gives the index of the new piece, through which its layer is then set. A
            // layer named twice gets two pieces: {0, 1, 1} makes pieces 0, 1 and 2, the last two
            // on layer 1.
            const int32_t i = Plan->AddRail(RailwayTest::Straight(x, 0, 0, 50));
            Plan->GetRail(i)->SetLayer(layer);
            x += 200;
        }
        // One step for all the pieces together, so tests that read UndoTop() afterwards count just
        // their own changes.
        Plan->PushUndo();
    }
    // The layer of each piece in plan order, so the position tells which piece moved and a shorter
    // list that one was deleted.
    std::vector<int32_t> PieceLayers() const
    {
        std::vector<int32_t> layers;
        for (int32_t i = 0; i < Plan->RailCount(); ++i)
            layers.push_back(Plan->ReadRail(i).Layer);
        return layers;
    }
};

TEST_F(TLayersWindowTest, ShowsThePlansLayersWithTheirMarks)
{
    ASSERT_EQ(Rows(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Row(i)->text(0), AutomaticLayerCaption(i));
    // Layer 0 is the active one in a new plan, and its row alone is checked.
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(CurrentRow(), 0);
    EXPECT_EQ(Window->objectName(), QStringLiteral("Form_Layers"));
    EXPECT_EQ(Window->List()->objectName(), QStringLiteral("LV_Layers"));

    // The window is not told to refresh here: the mark on row 2 has to arrive through the observer
    // chain.
    PiecesOn({2});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(!Row(i)->icon(0).isNull(), i == 2) << "row " << i;
}

TEST_F(TLayersWindowTest, AddTakesTheFirstFreeAutomaticCaption)
{
    // Layers 0 to 4 exist, so a sixth would naturally take caption 5. Giving that caption to row 4
    // forces the search on to 6, while the new layer's index is still 5.
    Row(4)->setText(0, AutomaticLayerCaption(5));
    ASSERT_EQ(Plan->LayerCaption(4), AutomaticLayerCaption(5));
    // Read after the rename, which is a step of its own.
    const int32_t top = Plan->UndoTop();
    Click("SB_Add");
    ASSERT_EQ(Rows(), 6);
    EXPECT_EQ(Row(5)->text(0), AutomaticLayerCaption(6));
    EXPECT_EQ(CurrentRow(), 5);
    EXPECT_EQ(Plan->ActiveLayer(), 5);
    EXPECT_TRUE(Row(5)->checkState(0) == Qt::Checked) << "the active layer is checked";
    EXPECT_EQ(Plan->UndoTop(), top + 1);

    Plan->Undo();
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(CurrentRow(), 0);
}

TEST_F(TLayersWindowTest, DeleteAsksAndShiftsTheLaterLayersDown)
{
    PiecesOn({1, 2, 3});
    Row(2)->setSelected(true);
    // Making the row current also makes its layer the active one, and that is the layer the delete
    // button works on.
    Window->List()->setCurrentItem(Row(2));
    ASSERT_EQ(Plan->ActiveLayer(), 2);
    // The whole plan as text: comparing it shows that a refusal changes nothing and that one undo
    // brings back layer and pieces alike.
    const QString before = PlanText();

    Box.Answer(mrNo);
    Click("SB_Del");
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$cLayerDeleteMsg")) + QStringLiteral("\n\n") +
                                        Translate(QStringLiteral("$wLayerDeleteMsg")));
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtWarning) << "the layer holds a piece";
    EXPECT_EQ(PlanText(), before);

    const int32_t top = Plan->UndoTop();
    Box.Answer(mrYes);
    Click("SB_Del");
    EXPECT_EQ(Rows(), 4);
    // Pieces on 1, 2 and 3 become 1 and 2: the first stays, the second is deleted, the third drops
    // from 3 to 2.
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{1, 2})) << "layer 2's piece went, layer 3's moved down";
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    // The row number stays at 2, which is now the former layer 3.
    EXPECT_EQ(CurrentRow(), 2);

    Plan->Undo();
    EXPECT_EQ(PlanText(), before);
    EXPECT_EQ(Rows(), 5);

    // An empty layer is asked about as a plain confirmation; the last layer is never deleted.
    Plan->ResetLayers(1);
    Plan->PushUndo();
    // The list still holds the earlier questions; emptied, it shows that no question at all is
    // asked for the last layer.
    Box.Shown.clear();
    Click("SB_Del");
    EXPECT_TRUE(Box.Shown.empty());
    EXPECT_EQ(Rows(), 1);
}

TEST_F(TLayersWindowTest, MovingALayerSwapsItsPiecesToo)
{
    PiecesOn({0, 1});
    // Layer 0 is active from the start, so it is the layer both move buttons act on.
    Click("SB_MoveUp");
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 1})) << "layer 0 cannot move up";
    const int32_t top = Plan->UndoTop();
    Click("SB_MoveDown");
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{1, 0}));
    // The automatic captions travel with their layers instead of being numbered again by position.
    EXPECT_EQ(Captions().mid(0, 2), (QStringList{AutomaticLayerCaption(1), AutomaticLayerCaption(0)}));
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(Plan->UndoTop(), top + 1);

    Window->List()->setCurrentItem(Row(4));
    // Selecting row 4 made an undo step itself, so the count is taken after it.
    const int32_t before = Plan->UndoTop();
    Click("SB_MoveDown");
    EXPECT_EQ(Plan->UndoTop(), before) << "the last layer cannot move down";

    // Two steps to take back: first the selection of row 4, then the move down.
    Plan->Undo();
    Plan->Undo();
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Captions().mid(0, 2), (QStringList{AutomaticLayerCaption(0), AutomaticLayerCaption(1)}));
}

TEST_F(TLayersWindowTest, CheckBoxesSetTheVisibility)
{
    struct Case {
        const char *name;
        int row;
        bool check;
        std::vector<int32_t> states;
        bool undoStep;
    };
    // The rows run in order on one plan and build on each other: layer 2 is -1 while untouched, 1
    // once checked and 0 once unchecked again. Unchecking hides a layer only after it was set,
    // hence the last row needs the one before it.
    const Case cases[] = {
        {"unchecking the active layer is undone at once", 0, false, {1, -1, -1, -1, -1}, false},
        {"unchecking an unset layer leaves it unset", 1, false, {1, -1, -1, -1, -1}, false},
        {"checking shows", 2, true, {1, -1, 1, -1, -1}, true},
        {"unchecking then hides", 2, false, {1, -1, 0, -1, -1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t top = Plan->UndoTop();
        Row(c.row)->setCheckState(0, c.check ? Qt::Checked : Qt::Unchecked);
        std::vector<int32_t> states;
        for (const TLayerRec &layer : Plan->Layers())
            states.push_back(layer.State);
        EXPECT_EQ(states, c.states);
        // Holds in every row, as layer 0 stays active throughout and its box goes back to checked.
        EXPECT_EQ(Row(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(Plan->UndoTop(), top + (c.undoStep ? 1 : 0));
    }
    // Takes back the hiding alone, so layer 2 returns to 1, not to the untouched -1.
    Plan->Undo();
    EXPECT_EQ(Plan->Layers()[2].State, 1);
    EXPECT_EQ(Row(2)->checkState(0), Qt::Checked);
}

TEST_F(TLayersWindowTest, RenameRefusesBlankCaptions)
{
    struct Case {
        const char *name;
        QString typed;
        QString shown;
        bool undoStep;
    };
    // All rows edit layer 1 in turn. Text of spaces alone is refused, but the spaces around a real
    // name are kept; the last row needs the name set just before it to show that an unchanged
    // caption makes no step.
    const Case cases[] = {
        {"blank", QStringLiteral("   "), AutomaticLayerCaption(1), false},
        {"empty", QString(), AutomaticLayerCaption(1), false},
        {"a name, kept as typed", QStringLiteral(" Yard "), QStringLiteral(" Yard "), true},
        {"the same again", QStringLiteral(" Yard "), QStringLiteral(" Yard "), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t top = Plan->UndoTop();
        Row(1)->setText(0, c.typed);
        EXPECT_EQ(Row(1)->text(0), c.shown);
        EXPECT_EQ(Plan->LayerCaption(1), c.shown);
        EXPECT_EQ(Plan->UndoTop(), top + (c.undoStep ? 1 : 0));
    }
    // One undo is enough to reach the automatic caption, as just one of the four edits made a
    // step.
    Plan->Undo();
    EXPECT_EQ(Row(1)->text(0), AutomaticLayerCaption(1));
}

TEST_F(TLayersWindowTest, SelectingARowMakesItsLayerActive)
{
    const int32_t top = Plan->UndoTop();
    Window->List()->setCurrentItem(Row(3));
    EXPECT_EQ(Plan->ActiveLayer(), 3);
    // Row 3 was unchecked before: becoming active also shows the layer.
    EXPECT_EQ(Row(3)->checkState(0), Qt::Checked);
    EXPECT_EQ(Plan->UndoTop(), top + 1);
    Plan->Undo();
    EXPECT_EQ(CurrentRow(), 0);
}

TEST_F(TLayersWindowTest, TheHeaderShowsOnlyTheActiveLayerAndBack)
{
    PiecesOn({0, 1, 2});
    Row(1)->setCheckState(0, Qt::Checked);
    Row(2)->setCheckState(0, Qt::Checked);
    // Emits the signal a click on the header would send, so the test needs no visible window.
    emit Window->List()->header()->sectionClicked(0);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false, false, false}));
    emit Window->List()->header()->sectionClicked(0);
    // Layers 0, 1 and 2 hold a piece each and come back; 3 and 4 are empty and stay unchecked.
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true, false, false})) << "used layers only";
}

TEST_F(TLayersWindowTest, DoubleClickSelectsTheActiveLayer)
{
    PiecesOn({0, 1, 1});
    Window->List()->setCurrentItem(Row(1));
    emit Window->List()->itemDoubleClicked(Row(1), 0);
    // Pieces 1 and 2 lie on the active layer; piece 0, on layer 0, stays unselected.
    EXPECT_EQ(Plan->SelectedRailCount(), 2);
    EXPECT_FALSE(Plan->ReadRail(0).Selected);
}

// In the train-running mode the window's changes stay in the plan without undo steps, the rows take no
// caption edits and a double click selects nothing.
TEST_F(TLayersWindowTest, InTheTrainRunningModeChangesMakeNoUndoSteps)
{
    PiecesOn({0, 1});
    TRunMode mode;
    mode.Enter();
    // The fixture's window was built without this mode, so window and listener are replaced. The
    // plan lets go of the old listener before it is destroyed, and the new pair is linked as in
    // SetUp.
    Plan->SetObserver(nullptr);
    Listener.reset();
    Window = std::make_unique<TForm_Layers>(*Plan, mode);
    Listener = std::make_unique<TLayersWindowListener>(*Window);
    Listener->SetNextObserver(Files.get());
    Plan->SetObserver(Listener.get());
    EXPECT_EQ(Window->List()->editTriggers(), QAbstractItemView::NoEditTriggers);

    const int32_t top = Plan->UndoTop();
    Click("SB_Add");
    EXPECT_EQ(Rows(), 6);
    Window->List()->setCurrentItem(Row(1));
    EXPECT_EQ(Plan->ActiveLayer(), 1);
    Click("SB_MoveDown");
    // Layer 1 changes places with layer 2, so its piece goes from 1 to 2 while the piece on layer
    // 0 stays.
    EXPECT_EQ(PieceLayers(), (std::vector<int32_t>{0, 2}));
    Row(3)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Plan->Layers()[3].Visible);
    emit Window->List()->itemDoubleClicked(Row(2), 0);
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    // Covers the add, the selection, the move and the check box together: the count is the one
    // read before them.
    EXPECT_EQ(Plan->UndoTop(), top);

    mode.Leave();
    Click("SB_Add");
    EXPECT_EQ(Plan->UndoTop(), top + 1) << "out of the mode a change is a step again";
    // The window listens to the mode, which ends with this test.
    Plan->SetObserver(nullptr);
    // TearDown would be too late: the mode is a local of this test and is gone before TearDown
    // runs.
    Window.reset();
}

} // namespace LayersWindowTest

namespace LayersWindowTest {

using TLayersWindowPlaceTest = CommandsTest::TProgramWindowsTest;

// The layers button first shows the window at the main window's bottom right, 36 pixels in from the
// window's right edge and above its status bar, tall enough for five rows; where the user then puts
// it, it stays when shown again.
TEST_F(TLayersWindowPlaceTest, TheFirstShowPutsTheWindowAboveTheStatusBarAtTheRight)
{
    Main->setGeometry(137, 91, 1211, 777);
    ShowMain();
    QWidget *layers = nullptr;
    // The layers window is a top-level window of its own, and it exists before its button is first
    // pressed.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("Form_Layers"))
            layers = window;
    ASSERT_NE(layers, nullptr);
    auto *button = Main->findChild<QToolButton *>(QStringLiteral("SB_Layers"));
    ASSERT_NE(button, nullptr);
    // The button toggles, so a window already open is closed first and the next click is sure to
    // show it.
    if (layers->isVisible())
        button->click();
    button->click();
    QApplication::processEvents();
    ASSERT_TRUE(layers->isVisible());
    const QRect main = Main->frameGeometry();
    const QRect own = layers->frameGeometry();
    const QStatusBar *status = Main->statusBar();
    ASSERT_TRUE(status->isVisible());
    const int statusTop = status->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(own.right(), main.right() - 36);
    // 36 pixels above the status bar, counted from the window's outer edge as its width is.
    EXPECT_EQ(own.bottom() + 1, main.bottom() + 1 - status->height() - 36);
    // A looser check against the bar's real place on screen. With no frame below the bar the
    // window's bottom() is 37 pixels above its top; the limit of 30 leaves room for a bottom frame
    // of up to 6.
    EXPECT_LT(own.bottom(), statusTop - 30) << "status bar top " << statusTop;
    EXPECT_TRUE(main.contains(own));
    auto *list = layers->findChild<QTreeWidget *>();
    ASSERT_NE(list, nullptr);
    const QRect lastRow = list->visualItemRect(list->topLevelItem(4));
    EXPECT_TRUE(list->viewport()->rect().contains(lastRow)) << "the fifth row is cut off";

    // move() places the outer corner of the frame, so the result is compared with frameGeometry().
    layers->move(own.topLeft() - QPoint(300, 200));
    button->click();
    ASSERT_FALSE(layers->isVisible());
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(layers->frameGeometry().topLeft(), own.topLeft() - QPoint(300, 200));
}

} // namespace LayersWindowTest

namespace LayersWindowTest {

using TLayersSessionTest = CommandsTest::TEnglishSessionTest;

// Deleting a layer that holds pieces deletes them with it, and the warning says so in every language the
// program ships: never that they would be moved to another layer. Each shipped language file has its row.
TEST_F(TLayersSessionTest, TheWarningOfAUsedLayerSaysItsPiecesAreDeletedWithIt)
{
    struct Case {
        const char *File;     ///< the shipped language file's code ("langdata.<File>")
        int32_t Language;     ///< the language chosen in the Language menu
        const char *Says;     ///< a word the warning must hold, in that language
        const char *NeverSays;///< a word it must not hold
    };
    const Case cases[] = {
        {"EN", 2, "deleted", "moved"},
        // The base file holds the built-in language, which has no text of its own for the warning and
        // shows the English one.
        {"default", 1, "deleted", "moved"},
    };
    const QStringList shipped = QDir(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"))
                                    .entryList({QStringLiteral("langdata.*")}, QDir::Files);
    // With no files found the loop below would check nothing and pass.
    ASSERT_FALSE(shipped.isEmpty());
    for (const QString &file : shipped) {
        // Cuts off the nine characters of the prefix: "langdata.EN" gives "EN". A language file
        // added to the program without a row in the table fails here.
        const QString code = file.mid(int(qstrlen("langdata.")));
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                [&](const Case &c) { return code == QLatin1String(c.File); }))
            << "no row for the shipped language file " << file.toStdString();
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        TForm_Main &main = StartProgram(QSize(1280, 900));
        // The list start-up fills from the shipped files.
        TranslationTables().FillLanguageList();
        MainWindowTestLanguage::ChooseLanguage(main.Action(QStringLiteral("Language1"))->menu(), c.Language);
        // The palette offers the parts of the chosen library, so this comes before the search for
        // the straight's button.
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
        ASSERT_NE(straight, nullptr);
        ChooseFromMenu(main.Action(QStringLiteral("View1"))->menu(), main.Action(QStringLiteral("Layers1_dntr_")));
        TForm_Layers &layers = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->LayersWindow();
        ASSERT_TRUE(layers.isVisible());
        QTreeWidget *list = layers.List();

        // One straight on the first layer, two on the second.
        QTest::mouseClick(straight, Qt::LeftButton);
        // visualItemRect() counts from the viewport, so the click goes there. It makes layer 1
        // active, and the next two straights land on it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->topLevelItem(1)).center());
        ASSERT_EQ(list->currentItem(), list->topLevelItem(1));
        QTest::mouseClick(straight, Qt::LeftButton);
        QTest::mouseClick(straight, Qt::LeftButton);
        TRailway &plan = main.Railway();
        ASSERT_EQ(plan.RailCount(), 3);
        ASSERT_EQ(plan.ReadRail(2).Layer, 1);

        // The count after the click is then that of the delete question alone. The answer has to
        // be ready beforehand, as the question is put and answered within the click.
        Box.Shown.clear();
        Box.Answer(mrYes);
        QTest::mouseClick(layers.findChild<QToolButton *>(QStringLiteral("SB_Del")), Qt::LeftButton);
        ASSERT_EQ(Box.Shown.size(), 1u);
        const QString warning = Box.Shown[0].Message;
        EXPECT_TRUE(warning.contains(QString::fromUtf8(c.Says), Qt::CaseInsensitive)) << warning.toStdString();
        EXPECT_FALSE(warning.contains(QString::fromUtf8(c.NeverSays), Qt::CaseInsensitive)) << warning.toStdString();
        EXPECT_EQ(list->topLevelItemCount(), 4);
        // Of three pieces the two on layer 1 are gone. Had they been moved to another layer, as
        // the warning must not say, three would be left.
        ASSERT_EQ(plan.RailCount(), 1) << "the layer's pieces went with it";
        EXPECT_EQ(plan.ReadRail(0).Layer, 0);
        // Ends this session so that the next language begins with a newly started program.
        Program.reset();
    }
}

} // namespace LayersWindowTest

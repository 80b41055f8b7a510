// The library panel on the shipped libraries, offscreen: palette, Libraries menu, favourites, hiding
// parts, dragging a part out of its button, the balloon; and a picture of the H0 palette.
#include "layout/ui/library_panel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "layout/library_favourites.h"
#include "tests/layout/library_fixture.h"

using namespace LibraryTest;

namespace LibraryPanelTest {

QString ShippedLib()
{
    // The directory is a macro set at build time and has to be a string literal, as QStringLiteral
    // accepts nothing else. The closing slash is needed because SelectFile appends the file name
    // directly.
    return QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
}

// The library actions of a menu and its submenus, by caption.
QAction *FindAction(QMenu &menu, const QString &captionStart)
{
    // The search goes into each submenu where it stands and returns the first match. The caption
    // of a submenu itself is not compared, so a producer or scale group cannot be returned by
    // mistake.
    for (QAction *action : menu.actions()) {
        if (action->menu()) {
            if (QAction *found = FindAction(*action->menu(), captionStart))
                return found;
        } else if (action->text().startsWith(captionStart)) {
            // Comparing only the start lets the tests leave out what follows the name, such as the
            // scale in brackets.
            return action;
        }
    }
    return nullptr;
}

class TLibraryPanelTest : public TLibraryTest {
protected:
    // The order counts: the base class prepares the model and settings first, then the slots and
    // libraries are set, and the panel is built last so that it starts with a filled table.
    void SetUp() override
    {
        TLibraryTest::SetUp();
        Settings.FavSlots = 3;
        ASSERT_TRUE(Model.DiscoverLibraries(ShippedLib(), QStringLiteral("lib")));
        Panel = std::make_unique<TLibraryPanel>(Model);
        Panel->resize(150, 900);
        Panel->show();
        // Lets Qt handle the show and layout events, so that sizes and visibility are real before
        // a test looks at them.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The panel was built on the fixture's model, so it has to go before the base class tears
        // down.
        Panel.reset();
        TLibraryTest::TearDown();
    }
    // Selecting by path keeps the tests independent of the order of the shipped libraries, and
    // brings up no notices.
    void SelectFile(const QString &file) { ASSERT_TRUE(Model.SelectLibraryByName(ShippedLib() + file)); }

    std::unique_ptr<TLibraryPanel> Panel;
};

} // namespace LibraryPanelTest

using namespace LibraryPanelTest;

TEST_F(TLibraryPanelTest, ThePaletteShowsTheCurrentLibraryAndItsPicture)
{
    SelectFile(QStringLiteral("kavro_h0.lib"));
    EXPECT_EQ(Panel->findChild<QLabel *>(QStringLiteral("L_LibName"))->text(), QStringLiteral("H0 sectional track"));
    // One button for each part, with no part hidden yet and therefore no unhide button.
    ASSERT_EQ(Panel->PaletteButtons().size(), Model.LibraryParts.size());
    EXPECT_FALSE(Panel->PaletteButtons()[0]->toolTip().isEmpty());
    EXPECT_NE(Panel->Balloon(), nullptr);
    EXPECT_TRUE(Panel->Balloon()->findChildren<QLabel *>().at(1)->text().contains(QStringLiteral("kavro_h0.lib")));
    // These object names are a contract of the panel: the tests look up widgets, menus, actions
    // and the timer by them. The search is for QObject because not all of them are widgets.
    for (const char *name : {"Panel_Left_Top", "P_LibName", "SB_LibrariesDropDown", "P_FavLibs", "PageScroller",
                             "Panel_Rail_Buttons", "LibrariesMenu", "TrackButtonMenu", "FavButtonMenu", "UnhideItemsMenu",
                             "LibFavTimer", "TrackButtonHide1", "FavButtonRemove1"})
        EXPECT_NE(Panel->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;

    const QString path = KavroTest::OutputDir(QStringLiteral("layout")) + QStringLiteral("/palette.png");
    Panel->resize(150, 1600);
    QApplication::processEvents();
    QScrollArea *scroller = Panel->findChild<QScrollArea *>(QStringLiteral("PageScroller"));
    // The widget inside the scroll area is grabbed, not the scroll area itself, so the picture
    // also includes buttons that are scrolled out of view.
    QWidget *buttons = scroller->widget();
    ASSERT_TRUE(buttons->grab().save(path));
    // The bound is 720 pixels, so a palette that was laid out empty or with a few buttons only
    // would fail.
    EXPECT_GT(buttons->height(), 24 * 30);
}

TEST_F(TLibraryPanelTest, MenuAndFavouritesSwitchLibraries)
{
    SelectFile(QStringLiteral("kavro_h0.lib"));
    QAction *n = FindAction(*Panel->LibrariesMenu(), QStringLiteral("N sectional track"));
    ASSERT_NE(n, nullptr);
    n->trigger();
    EXPECT_EQ(LibraryFileName(*Model.Current()), QStringLiteral("kavro_n.lib"));
    // The action has to be looked up again: the menu was rebuilt after the switch, and the old
    // pointer no longer belongs to it.
    n = FindAction(*Panel->LibrariesMenu(), QStringLiteral("N sectional track"));
    EXPECT_TRUE(n->isChecked()) << "the menu was rebuilt with the new marks";

    // The library just left becomes a favourite. The current one is not listed, so after one
    // switch there is one button.
    ASSERT_EQ(Panel->FavouriteButtons().size(), 1u);
    EXPECT_EQ(Panel->FavouriteButtons()[0]->text(), QStringLiteral("H0 sectional track"));
    Panel->FavouriteButtons()[0]->click();
    EXPECT_EQ(LibraryFileName(*Model.Current()), QStringLiteral("kavro_n.lib")) << "the switch waits for the click to end";
    // The switch waits on its timer; the loop ends when the timer has run (the bound only keeps a
    // broken timer from hanging the test).
    QTimer *timer = Panel->findChild<QTimer *>(QStringLiteral("LibFavTimer"));
    // The click only starts the timer. If it were not running here, the loop below would end at
    // once and the next check would fail for a less clear reason.
    ASSERT_TRUE(timer->isActive());
    QElapsedTimer waited;
    waited.start();
    while (timer->isActive() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(LibraryFileName(*Model.Current()), QStringLiteral("kavro_h0.lib"));
    ASSERT_EQ(Panel->FavouriteButtons().size(), 1u);
    // The two libraries have changed places: H0 is current again and leaves the favourites, N
    // takes its slot, and the count stays at 1.
    EXPECT_EQ(Panel->FavouriteButtons()[0]->text(), QStringLiteral("N sectional track"));

    QAction *figures = FindAction(*Panel->LibrariesMenu(), Translate(QStringLiteral("$Figures")));
    ASSERT_NE(figures, nullptr);
    figures->trigger();
    // The figures have no library parts, so both the part buttons and the balloon must be gone.
    EXPECT_TRUE(Model.FiguresTabActive);
    EXPECT_TRUE(Panel->PaletteButtons().empty());
    EXPECT_EQ(Panel->Balloon(), nullptr);
}

TEST_F(TLibraryPanelTest, HidingAPartKeepsItBehindTheUnhideButton)
{
    SelectFile(QStringLiteral("kavro_h0.lib"));
    // The count is the same after hiding: one part button goes and the unhide button comes.
    const size_t count = Panel->PaletteButtons().size();
    QMenu *menu = Panel->findChild<QMenu *>(QStringLiteral("TrackButtonMenu"));
    QToolButton *second = Panel->PaletteButtons()[1];
    // The right press tells the panel which part the menu is meant for. The menu is then closed
    // and its action triggered directly, so no real popup has to be operated.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(second, &press);
    menu->close();
    menu->findChild<QAction *>(QStringLiteral("TrackButtonHide1"))->trigger();
    ASSERT_EQ(Panel->PaletteButtons().size(), count);
    EXPECT_EQ(Panel->PaletteButtons()[0]->property("Tag").toInt(), -1) << "the unhide button comes first";
    EXPECT_EQ(Panel->PaletteButtons()[1]->property("Tag").toInt(), 0);
    // Tags are part indices and not positions. With part 1 hidden the row reads -1, 0, 2. The
    // buttons are fetched anew for each check because the palette is rebuilt and old pointers may
    // be gone.
    EXPECT_EQ(Panel->PaletteButtons()[2]->property("Tag").toInt(), 2);
    ShowAllHiddenItems(Model);
    // Position 1 holds part 1 again, which also shows that the unhide button has left. With it in
    // front, part 0 would stand here.
    EXPECT_EQ(Panel->PaletteButtons()[1]->property("Tag").toInt(), 1);
}

TEST_F(TLibraryPanelTest, DraggingAPartOutOfItsButtonHandsItToThePlan)
{
    SelectFile(QStringLiteral("kavro_h0.lib"));
    std::vector<int> dragged;
    QObject::connect(Panel.get(), &TLibraryPanel::LibraryDragStarted, [&](int tag) { dragged.push_back(tag); });
    QToolButton *button = Panel->PaletteButtons()[3];
    // For a move event Qt expects no button as the cause and the left one as held. Without the
    // held button this would be plain hovering and not a drag.
    const auto move = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The press has to come first, since the drag begins with the button held down inside the part
    // button.
    QApplication::sendEvent(button, &press);
    move(QPointF(10, 6));
    EXPECT_TRUE(dragged.empty()) << "inside the button nothing is dragged";
    // Five pixels beyond the right edge is outside the button, and this is what starts the drag.
    // The signal must come once and carry the index of the part, 3.
    move(QPointF(button->width() + 5, 6));
    EXPECT_EQ(dragged, std::vector<int>{3});
    EXPECT_EQ(Panel->LibraryDragItem, 3);
    // Starting the drag already notes the part as used, under the key the model forms for it.
    EXPECT_EQ(Model.UsedParts, QStringList{TLibraryModel::UsedKey(*Model.LibraryParts[3])});
}

// The balloon lies over the first part buttons for half a minute: it takes no clicks, so a click on
// a button under it lays the part and closes it; Esc closes it too.
TEST_F(TLibraryPanelTest, TheBalloonLetsClicksThroughAndClosesOnEscOrAClick)
{
    SelectFile(QStringLiteral("kavro_h0.lib"));
    // A QPointer turns null when the balloon is deleted. The checks below can then accept both
    // ways of closing, hidden or deleted, without touching a dangling pointer.
    QPointer<TLibraryBalloon> balloon = Panel->Balloon();
    ASSERT_NE(balloon, nullptr);
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(balloon->isWindow()) << "no window of its own that the window system could give clicks to";
    // The balloon is a child inside the panel. Together with the attribute above, this makes Qt
    // pass mouse events on to the button beneath it.
    EXPECT_EQ(balloon->window(), Panel.get());

    int laid = 0;
    QObject::connect(Panel.get(), &TLibraryPanel::PartButtonClicked, Panel.get(), [&laid] { ++laid; });
    QToolButton *first = Panel->PaletteButtons().at(0);
    const QPoint centre = first->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), QPointF(first->mapToGlobal(centre)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The events are sent straight to the button, so Qt does not search for the widget under the
    // pointer. That part is covered by the attribute and window checks above.
    QApplication::sendEvent(first, &press);
    // On release the left button is the cause but no longer held, hence NoButton for the state.
    // Press and release together make the click.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre), QPointF(first->mapToGlobal(centre)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(first, &release);
    QApplication::processEvents();
    EXPECT_EQ(laid, 1) << "the click reached the button";
    EXPECT_TRUE(balloon.isNull() || !balloon->isVisible()) << "a click elsewhere closes the balloon";

    // Selecting the current library again is not ignored: it brings up a new balloon, which the
    // second half of the test needs.
    Model.SelectLibrary(Model.CurrentLibrary, false);
    QApplication::processEvents();
    balloon = Panel->Balloon();
    ASSERT_NE(balloon, nullptr);
    ASSERT_TRUE(balloon->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the panel and not to the balloon, so Esc has to work without the balloon
    // having the focus.
    QApplication::sendEvent(Panel.get(), &escape);
    QApplication::processEvents();
    EXPECT_TRUE(balloon.isNull() || !balloon->isVisible()) << "Esc closes the balloon";
}

// Names and part numbers come from library files: whatever they hold reads as those characters in
// the part buttons' tooltips, never as markup.
TEST_F(TLibraryPanelTest, LibraryTextsInTooltipsAreShownAsTheyStand)
{
    Settings.ButtonAsName = false;
    const QString lib = Folder(QStringLiteral("marked/Lib"));
    // Both the name and the part number hold tags, so each of the two fields is tested on its own
    // below.
    WriteLibrary(lib, QStringLiteral("marked.lib"),
                 TrackHeader(QStringLiteral("Marked"), QStringLiteral("H0"), 87) +
                     QStringLiteral("V=2.0.2\r\nTStraightRail|<b>Straight</b>|<img src=x>|230\r\n"));
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    ASSERT_TRUE(Model.SelectLibraryByName(lib + QStringLiteral("marked.lib")));
    QApplication::processEvents();
    ASSERT_EQ(Panel->PaletteButtons().size(), 1u);
    const QString tip = Panel->PaletteButtons()[0]->toolTip();
    // What the tooltip shows: Qt renders a text it takes for markup as HTML.
    QString shown = tip;
    // Qt makes the same guess when it shows a tooltip. Tags taken as markup would vanish in the
    // conversion, leaving "Straight" for the name and nothing for the image, while escaped ones
    // come back as the characters in the file. A tooltip that is plain text is compared as it is.
    if (Qt::mightBeRichText(tip)) {
        QTextDocument document;
        document.setHtml(tip);
        shown = document.toPlainText();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("<img src=x>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>Straight</b>"))) << shown.toStdString();
}

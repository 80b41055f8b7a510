// What the library panel shows after the start: the button that brings hidden parts back carries the
// layers icon and a sunken line sets it apart from the parts; the library's balloon carries the
// information icon before its title.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include "layout/library_favourites.h"
#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/layers_window.h"
#include "session_fixture.h"
#include "tests/test_support.h"

namespace LibraryPanelLooksTest {

using namespace CommandsTest;

class TLibraryPanelLooksTest : public TProgramSessionTest {};

// The number of pixels of the picture in the rectangle that have one of the colours.
int CountColour(const QImage &picture, const QRect &area, const QList<QRgb> &colours)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(picture.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(picture.width() - 1, area.right()); ++x)
            count += colours.contains(picture.pixel(x, y) | 0xFF000000u) ? 1 : 0;
    return count;
}

TEST_F(TLibraryPanelLooksTest, TheButtonOfTheHiddenPartsShowsTheLayersIconAndALineUnderIt)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    TLibraryModel &model = TrackLibraries();
    ASSERT_NE(model.Current(), nullptr);
    // The hidden part is the user's file in the data folder: the tests that follow find none.
    const QString hiddenFile = HiddenItemsFileName(model.Current()->Path);
    struct TCleanUp {
        std::function<void()> Run;
        ~TCleanUp() { Run(); }
    } cleanUp{[&] {
        QFile::remove(hiddenFile);
        model.HiddenItems.clear();
    }};
    ASSERT_FALSE(QFile::exists(hiddenFile));

    // The second part's menu: "Hide this item".
    TLibraryPanel *panel = main.LibraryPanel();
    ASSERT_GT(panel->PaletteButtons().size(), 2u);
    QToolButton *second = panel->PaletteButtons()[1];
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(second, &press);
    auto *menu = panel->findChild<QMenu *>(QStringLiteral("TrackButtonMenu"));
    ASSERT_NE(menu, nullptr);
    menu->close();
    menu->findChild<QAction *>(QStringLiteral("TrackButtonHide1"))->trigger();
    QApplication::processEvents();

    QToolButton *unhide = panel->PaletteButtons().at(0);
    ASSERT_EQ(unhide->property("Tag").toInt(), -1);
    const QImage shown = panel->PaletteArea()->grab().toImage();
    EXPECT_TRUE(shown.save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/palette_unhide_button.png")));

    // The icon at the button's left: the layers icon's two sheets.
    const QImage icon = LayerIconImage();
    const QList<QRgb> sheets = {icon.pixel(6, 10) | 0xFF000000u, icon.pixel(8, 4) | 0xFF000000u};
    const QRect left(unhide->x(), unhide->y(), 18, unhide->height());
    EXPECT_GT(CountColour(shown, left, sheets), 40);

    // The line under it: across the palette's width, darker than the palette between the buttons.
    const int lineTop = unhide->y() + unhide->height();
    const int background = qGray(shown.pixel(shown.width() / 2, panel->PaletteButtons().at(1)->y() - 1));
    int darker = 0;
    for (int x = 0; x < shown.width(); ++x)
        darker += std::min(qGray(shown.pixel(x, lineTop)), qGray(shown.pixel(x, lineTop + 1))) < background - 20 ? 1 : 0;
    EXPECT_GT(darker, shown.width() * 3 / 4) << "line at " << lineTop;
    EXPECT_GE(panel->PaletteButtons().at(1)->y(), lineTop + 2) << "the parts start below the line";
}

TEST_F(TLibraryPanelLooksTest, TheLibrarysBalloonShowsTheInformationIcon)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    TLibraryBalloon *balloon = main.LibraryPanel()->Balloon();
    ASSERT_NE(balloon, nullptr);
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->grab().save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/library_balloon.png")));
    const auto *icon = balloon->findChild<QLabel *>(QStringLiteral("BalloonIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    const int size = balloon->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, balloon);
    const QImage information =
        balloon->style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, balloon).pixmap(size, size).toImage();
    ASSERT_FALSE(information.isNull());
    EXPECT_EQ(icon->pixmap().toImage(), information);
    // Before the title, on its line.
    const auto *title = balloon->findChildren<QLabel *>().value(0);
    ASSERT_NE(title, nullptr);
    EXPECT_LT(icon->geometry().right(), title->geometry().left());
    EXPECT_LT(std::abs(icon->geometry().center().y() - title->geometry().center().y()), size);
}

} // namespace LibraryPanelLooksTest

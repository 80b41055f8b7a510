// A switch from the main window's language menu shows the libraries menu, the favourites bar, the part
// palette, the ruler corner and the toolbox's tool names in the new language.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>

#include "session_fixture.h"
#include "test_language.h"
#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_favourites.h"
#include "layout/library_menu.h"
#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/ruler_widgets.h"
#include "mainwindow/ui/toolbox_window.h"

namespace LanguageMenuRefreshTest {

using namespace CommandsTest;

class TLanguageMenuRefreshTest : public TProgramSessionTest {};

TEST_F(TLanguageMenuRefreshTest, TheWindowFollowsASwitchFromTheLanguageMenu)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TLibraryModel &model = TrackLibraries();
    for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
        if (model.Libraries[size_t(i)].Path.endsWith(QLatin1String("kavro_h0.lib")))
            model.SelectLibrary(i, false);
    ASSERT_GE(model.CurrentLibrary, 0);
    // A hidden part gives the palette its unhide button; the figures entry sits in the favourites bar.
    // Both are the user's files in the data folder: the tests that follow find them as they were.
    const QString hiddenFile = HiddenItemsFileName(model.Current()->Path);
    const bool favouritesFileExisted = QFile::exists(FavouritesFileName());
    struct TCleanUp {
        std::function<void()> Run;
        ~TCleanUp() { Run(); }
    } cleanUp{[&] {
        QFile::remove(hiddenFile);
        model.HiddenItems.clear();
        model.FavoriteLibs.clear();
        if (!favouritesFileExisted)
            QFile::remove(FavouritesFileName());
    }};
    ASSERT_FALSE(QFile::exists(hiddenFile));
    HideLibraryItem(model, 0);
    model.FavoriteLibs = {FiguresPseudoLibrary};
    model.Listener().FavouritesChanged();
    main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();
    QApplication::processEvents();
    auto *toolbox = main.findChild<TForm_Toolbox *>(QStringLiteral("Form_Toolbox"));
    ASSERT_NE(toolbox, nullptr);
    ASSERT_TRUE(toolbox->isVisible());

    // A language of the test's own beside the shipped base file.
    MainWindowTestLanguage::TTestLanguage language(PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
                                                   {{"$Figures", "Figuren"},
                                                    {"$UnhideAllButtons", "Alle Teile zeigen"},
                                                    {"$ClickToChange", "klicken zum Wechseln"},
                                                    {"$Tool0", "Startpunkt"}});
    ASSERT_TRUE(language.Written);
    const int32_t index = language.Index;
    QMenu *languageMenu = main.Action(QStringLiteral("Language1"))->menu();
    if (index >= 0 && languageMenu)
        LanguageMenuClick(*languageMenu, index);
    QApplication::processEvents();

    TLibraryPanel *panel = main.LibraryPanel();
    const QList<QAction *> menuItems = panel->LibrariesMenu()->actions();
    const QString menuFigures = menuItems.isEmpty() ? QString() : menuItems.last()->text();
    const QString favourite = panel->FavouriteButtons().empty() ? QString() : panel->FavouriteButtons().front()->text();
    const QString unhide = panel->PaletteButtons().empty() ? QString() : panel->PaletteButtons().front()->toolTip();
    auto *corner = main.findChild<TRulerCorner *>(QStringLiteral("P_Ruler_Corner"));
    const QString cornerHint = corner ? corner->toolTip() : QString();
    auto *selector = toolbox->findChild<QComboBox *>(QStringLiteral("CB_ToolSelector_dntr_"));
    const QString tool = selector && selector->count() > 0 ? selector->itemText(0) : QString();

    language.Restore();
    CurrentLanguage = 2;
    ASSERT_GE(index, 0);
    ASSERT_NE(languageMenu, nullptr);
    EXPECT_EQ(menuFigures, QStringLiteral("Figuren"));
    EXPECT_EQ(QString(favourite).remove(QLatin1Char('&')), QStringLiteral("Figuren"));
    EXPECT_TRUE(unhide.startsWith(QStringLiteral("Alle Teile zeigen"))) << unhide.toStdString();
    EXPECT_TRUE(cornerHint.endsWith(QStringLiteral("klicken zum Wechseln"))) << cornerHint.toStdString();
    EXPECT_EQ(tool, QStringLiteral("Startpunkt"));
}

} // namespace LanguageMenuRefreshTest

// A switch from the main window's language menu shows the libraries menu, the favourites bar, the part
// palette, the ruler corner and the toolbox's tool names in the new language.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "session_fixture.h"
#include "test_language.h"
#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/window_texts.h"
#include "foundation/window_routines.h"
#include "layout/library_favourites.h"
#include "layout/library_menu.h"
#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "editing/editor.h"
#include "editing/text_editing.h"
#include "figures/fig_text.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/inplace_text_box.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/plan_view_widget.h"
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

// Japanese names need the interface font as it is; every other language shows the library's name in bold
// Arial. The font boxes are listed again and a new label takes the language's default font.
TEST_F(TLanguageMenuRefreshTest, TheLibraryNameAndNewLabelsTakeTheLanguagesFont)
{
    struct TCase {
        const char *Code;
        bool NameBold;
        bool NameInInterfaceFont;
        bool JapaneseLabelFont;
    };
    const TCase cases[] = {{"JP", false, true, true}, {"DE", true, false, false}};
    // The language's texts and font reach the windows as after start-up; later tests get back what they had.
    const MainWindowTestLanguage::TInstalledTextAppliers appliers;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Code);
        TForm_Main &main = StartProgram(QSize(1280, 900));
        MainWindowTestLanguage::TTestLanguage language(PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
                                                       {{"$Figures", "Figures"}}, QString::fromLatin1(c.Code));
        ASSERT_TRUE(language.Written);
        QMenu *languageMenu = main.Action(QStringLiteral("Language1"))->menu();
        ASSERT_GE(language.Index, 0);
        ASSERT_NE(languageMenu, nullptr);
        LanguageMenuClick(*languageMenu, language.Index);
        QApplication::processEvents();
        const QString interfaceFont = InterfaceFontName;

        auto *name = main.findChild<QLabel *>(QStringLiteral("L_LibName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->font().bold(), c.NameBold);
        EXPECT_EQ(name->font().family(), c.NameInInterfaceFont ? interfaceFont : QStringLiteral("Arial"));
        auto *fontNames = main.findChild<QComboBox *>(QStringLiteral("CB_FontName"));
        auto *fontSizes = main.findChild<QComboBox *>(QStringLiteral("CB_FontSize"));
        ASSERT_NE(fontNames, nullptr);
        ASSERT_NE(fontSizes, nullptr);
        QStringList families;
        ListFontFamilies(families);
        EXPECT_EQ(fontNames->count(), families.size()) << "the installed families are listed";
        EXPECT_EQ(fontSizes->count(), LabelFontSizes().size());

        // A label written now takes the language's default font.
        main.Action(QStringLiteral("AddText1"))->trigger();
        QApplication::processEvents();
        LeftClickAt(main.PaintBox(), QPoint(400, 400));
        ASSERT_TRUE(main.PlanEditor().State.TextEditing);
        TInplaceTextBox *box = main.PaintBox()->TextBox();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, QStringLiteral("Yard"));
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        const TRailway &plan = main.Railway();
        ASSERT_GT(plan.FigureCount(), 0);
        const auto *label = dynamic_cast<const TFigText2D *>(&plan.ReadFigure(plan.FigureCount() - 1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text, QStringLiteral("Yard"));
        EXPECT_EQ(label->FontName, DefaultLabelFont(c.JapaneseLabelFont));
        language.Restore();
        Program.reset();
    }
}

// The layers window numbers its unnamed layers in the new language; a layer the user named keeps its
// name, in the window and in the plan, and the switch is no change of the plan.
TEST_F(TLanguageMenuRefreshTest, TheLayersKeepTheUsersNamesAndNumberTheOthersAnew)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TForm_Layers &layers = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->LayersWindow();
    QTreeWidget *list = layers.List();
    ASSERT_GE(list->topLevelItemCount(), 3);
    // The user names layer 1 in the list, as the list's caption editor ends an edit.
    list->topLevelItem(1)->setText(0, QStringLiteral("Station"));
    ASSERT_EQ(main.Railway().LayerCaption(1), QStringLiteral("Station"));
    const int32_t undoTop = main.Railway().UndoTop();
    const QString title = main.windowTitle();

    MainWindowTestLanguage::TTestLanguage language(PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
                                                   {{"$Layer", "Ebene"}});
    ASSERT_TRUE(language.Written);
    QMenu *languageMenu = main.Action(QStringLiteral("Language1"))->menu();
    ASSERT_GE(language.Index, 0);
    ASSERT_NE(languageMenu, nullptr);
    LanguageMenuClick(*languageMenu, language.Index);
    QApplication::processEvents();
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        shown.append(list->topLevelItem(i)->text(0));
    const QString kept = main.Railway().LayerCaption(1);
    const int32_t undoAfter = main.Railway().UndoTop();
    language.Restore();
    CurrentLanguage = 2;

    EXPECT_EQ(shown, (QStringList{QStringLiteral("Ebene 0"), QStringLiteral("Station"), QStringLiteral("Ebene 2")}));
    EXPECT_EQ(kept, QStringLiteral("Station"));
    EXPECT_EQ(undoAfter, undoTop) << "the language switch made an undo step";
    EXPECT_EQ(main.windowTitle(), title);
}

} // namespace LanguageMenuRefreshTest

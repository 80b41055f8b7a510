/** @file language_windows_test.cpp Language files applied to live windows, the language menu, the start-up
 *  step, the derived texts, the translator editor and the translation wizard. */
#include <QAbstractItemDelegate>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "foundation/startup_state.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/language_flags.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/language_windows.h"
#include "foundation/ui/trans_wizard.h"
#include "foundation/ui/translator_window.h"
#include "foundation/ui/window_texts.h"
#include "platform/file_writing.h"
#include "tests/foundation/language_files_fixture.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"

namespace LanguageWindowsTestImpl {

// Types into a line editor as a user does, so that its edit signals fire.
void TypeKey(QWidget *editor, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
}

void Type(QWidget *editor, const QString &text)
{
    for (const QChar c : text)
        TypeKey(editor, Qt::Key_unknown, QString(c));
}

// A small window with a caption, a button, a label and a combo box.
struct TTestWindow {
    QWidget Window;
    QPushButton *OK;
    QLabel *Note;
    QComboBox *Kind;
    TTestWindow()
    {
        Window.setObjectName(QStringLiteral("Form_Test"));
        Window.setWindowTitle(U("Прозорец"));
        OK = new QPushButton(U("Добре"), &Window);
        OK->setObjectName(QStringLiteral("B_OK"));
        Note = new QLabel(U("Етикет"), &Window);
        Note->setObjectName(QStringLiteral("L_Note"));
        Kind = new QComboBox(&Window);
        Kind->setObjectName(QStringLiteral("CB_Kind"));
        Kind->addItems({U("едно"), U("две")});
    }
};

} // namespace LanguageWindowsTestImpl

using KavroTest::U;

class LanguageWindowsTest : public KavroTest::TLanguageFilesTest {
protected:
    void SetUp() override
    {
        TLanguageFilesTest::SetUp();
        InstallWindowTextAppliers();
    }
    KavroTest::TScriptedMessageBox Boxes;
};

TEST_F(LanguageWindowsTest, AFileSetsOnlyTheTextsItNames)
{
    LanguageWindowsTestImpl::TTestWindow w;
    WriteInstalled(QStringLiteral("langdata.DE"),
                   U("Form_Test.Caption=Fenster\r\n"
                     "Form_Test.B_OK.Caption=\r\n"              // an empty value leaves the text
                     "Form_Test.CB_Kind.Items.1=zwei\r\n"
                     "Form_Test.CB_Kind.Items.7=sieben\r\n"     // beyond the list: ignored
                     "Form_Test.L_Note.Caption=<b>fett</b>\r\n" // shown as plain text
                     "Form_Test.B_OK.Enabled=False\r\n"         // no text property: refused
                     "Form_Test.B_OK.ObjectName=Hacked\r\n"
                     "Form_Test.Kind.StyleSheet=color: red\r\n"));
    // The base file lists every key the tests name, so that the table has their rows.
    WriteInstalled(QStringLiteral("langdata.default"),
                   U("Form_Test.Caption=Прозорец\r\nForm_Test.B_OK.Caption=Добре\r\nForm_Test.L_Note.Caption=Етикет\r\n"
                     "Form_Test.CB_Kind.Items.0=едно\r\nForm_Test.CB_Kind.Items.1=две\r\nForm_Test.CB_Kind.Items.7=\r\n"
                     "Form_Test.B_OK.Enabled=True\r\nForm_Test.B_OK.ObjectName=B_OK\r\nForm_Test.Kind.StyleSheet=\r\n"));
    ASSERT_TRUE(SwitchLanguage(3));
    EXPECT_EQ(StartupCheckpoint, 3400); // no main window: no derived texts
    EXPECT_EQ(w.Window.windowTitle(), QStringLiteral("Fenster"));
    EXPECT_EQ(w.OK->text(), U("Добре"));
    EXPECT_EQ(w.Kind->count(), 2);
    EXPECT_EQ(w.Kind->itemText(1), QStringLiteral("zwei"));
    EXPECT_TRUE(w.OK->isEnabled());
    EXPECT_EQ(w.OK->objectName(), QStringLiteral("B_OK"));
    EXPECT_EQ(w.Note->text(), QStringLiteral("<b>fett</b>"));
    EXPECT_EQ(w.Note->textFormat(), Qt::PlainText);
}

// The start lays English under the chosen language; a switch from the menu shows English, too, where the
// new language has no text, rather than what the language before it left in the control.
TEST_F(LanguageWindowsTest, StartUpAndTheMenuSwitchShowEnglishWhereTheChoiceHasNoText)
{
    LanguageWindowsTestImpl::TTestWindow w;
    WriteInstalled(QStringLiteral("langdata.default"), U("Form_Test.Caption=Прозорец\r\nForm_Test.L_Note.Caption=Етикет\r\n"));
    WriteInstalled(QStringLiteral("langdata.EN"), U("Form_Test.Caption=Window\r\nForm_Test.L_Note.Caption=Note\r\n"));
    WriteInstalled(QStringLiteral("langdata.DE"), U("Form_Test.Caption=Fenster\r\nForm_Test.L_Note.Caption=Notiz\r\n"));
    WriteInstalled(QStringLiteral("langdata.FR"), U("Form_Test.Caption=Fenêtre\r\n"));
    QMenu menu(U("Език"));
    CurrentLanguage = 4;
    ASSERT_TRUE(StartupLanguageStep(&menu));
    EXPECT_EQ(StartupCheckpoint, 3600);
    EXPECT_EQ(w.Window.windowTitle(), U("Fenêtre"));
    EXPECT_EQ(w.Note->text(), QStringLiteral("Note")); // English where French has no text
    EXPECT_EQ(menu.title(), U("Език (Language)"));
    ASSERT_TRUE(menu.menuAction()->isVisible());
    QStringList captions;
    QString checked;
    for (QAction *item : menu.actions()) {
        captions << item->text();
        if (item->isChecked())
            checked = item->text();
    }
    EXPECT_EQ(captions, QStringList({U(" Английски (English)"), U(" Немски (German)"), U(" Френски (French)")}));
    EXPECT_EQ(checked, U(" Френски (French)"));

    LanguageMenuClick(menu, 3);
    EXPECT_EQ(w.Note->text(), QStringLiteral("Notiz"));
    LanguageMenuClick(menu, 4);
    EXPECT_EQ(w.Window.windowTitle(), U("Fenêtre"));
    EXPECT_EQ(w.Note->text(), QStringLiteral("Note")); // not the German left from before
    EXPECT_EQ(menu.title(), U("Език (Language)"));       // marked once
    EXPECT_EQ(KavroTest::ReadFileBytes(GetDataFolder() + QStringLiteral("init_lng.dat")),
              QByteArray("\x04\x00\x00\x00", 4));
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(LanguageWindowsTest, MenuWithOneLanguageStaysHidden)
{
    WriteInstalled(QStringLiteral("langdata.EN"), QString());
    QMenu menu;
    BuildLanguageMenu(menu, 2);
    EXPECT_FALSE(menu.menuAction()->isVisible());
    EXPECT_EQ(menu.actions().size(), 1);
}

TEST_F(LanguageWindowsTest, RebuiltMenuHoldsOneExclusiveGroupOfItsItems)
{
    WriteInstalled(QStringLiteral("langdata.DE"), QString());
    WriteInstalled(QStringLiteral("langdata.EN"), QString());
    QMenu menu;
    BuildLanguageMenu(menu, 2);
    BuildLanguageMenu(menu, 2);
    const QList<QActionGroup *> groups = menu.findChildren<QActionGroup *>();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_TRUE(groups[0]->isExclusive());
    EXPECT_EQ(groups[0]->actions(), menu.actions());
    EXPECT_EQ(menu.actions().size(), 2);
}

// Every language of the menu is marked by its flag, drawn by the program.
TEST_F(LanguageWindowsTest, MenuItemsCarryTheirLanguagesFlags)
{
    WriteInstalled(QStringLiteral("langdata.DE"), QString());
    WriteInstalled(QStringLiteral("langdata.EN"), QString());
    WriteInstalled(QStringLiteral("langdata.FR"), QString());
    WriteInstalled(QStringLiteral("langdata.JP"), QString());
    QMenu menu;
    BuildLanguageMenu(menu, 2);
    ASSERT_EQ(menu.actions().size(), 4);
    // A pixel inside the flag, away from its frame, tells the flags apart.
    struct Case {
        int index;
        QPoint at;
        QColor colour;
    };
    const Case cases[] = {
        {3, {9, 2}, QColor(Qt::black)},            // German: black on top
        {4, {2, 7}, QColor(0x00, 0x23, 0x95)},     // French: blue on the left
        {4, {15, 7}, QColor(0xED, 0x29, 0x39)},    // ... red on the right
        {25, {2, 2}, QColor(Qt::white)},           // Japanese: white field
        {25, {9, 7}, QColor(0xBC, 0x00, 0x2D)},    // ... red disc in the middle
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        QAction *item = nullptr;
        for (QAction *a : menu.actions())
            if (a->data().toInt() == c.index)
                item = a;
        ASSERT_NE(item, nullptr);
        ASSERT_FALSE(item->icon().isNull());
        const QImage flag = item->icon().pixmap(LanguageFlagWidth, LanguageFlagHeight).toImage();
        EXPECT_EQ(flag.size(), QSize(LanguageFlagWidth, LanguageFlagHeight));
        EXPECT_EQ(QColor(flag.pixel(c.at)), c.colour);
    }
    // Every language of the table has a flag of its own; the custom language has none.
    QSet<QByteArray> seen;
    for (int index = 1; index < int(LanguageCodes.size()); ++index) {
        SCOPED_TRACE(index);
        const QImage flag = LanguageFlagImage(index);
        ASSERT_FALSE(flag.isNull());
        const QByteArray bytes(reinterpret_cast<const char *>(flag.constBits()), flag.sizeInBytes());
        EXPECT_FALSE(seen.contains(bytes));
        seen.insert(bytes);
    }
    EXPECT_TRUE(LanguageFlagImage(0).isNull());
    EXPECT_TRUE(LanguageFlagImage(int(LanguageCodes.size())).isNull());

    // All flags side by side, enlarged, for a look.
    QImage strip(LanguageFlagWidth * 28 * 4, LanguageFlagHeight * 4, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    {
        QPainter p(&strip);
        for (int index = 1; index <= 28; ++index)
            p.drawImage(QRect((index - 1) * LanguageFlagWidth * 4, 0, LanguageFlagWidth * 4, LanguageFlagHeight * 4),
                        LanguageFlagImage(index));
    }
    strip.save(KavroTest::OutputDir(QStringLiteral("foundation")) + QStringLiteral("/language_flags.png"));
}

TEST_F(LanguageWindowsTest, FailedStartUpSwitchReportsAndHidesTheMenu)
{
    // No base file at all.
    WriteInstalled(QStringLiteral("langdata.DE"), QString());
    WriteInstalled(QStringLiteral("langdata.EN"), QString());
    QMenu menu;
    menu.addAction(QStringLiteral("stale"));
    CurrentLanguage = 3;
    EXPECT_FALSE(StartupLanguageStep(&menu));
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Boxes.Shown[0].Message.contains(QStringLiteral("Cannot load DE language resource file.")));
    EXPECT_FALSE(menu.menuAction()->isVisible());
    EXPECT_TRUE(menu.actions().isEmpty());
}

// ---- derived texts --------------------------------------------------------------------------------

TEST_F(LanguageWindowsTest, DerivedTextsFollowTheirSourcesAndSkipMissingWindows)
{
    QWidget main;
    main.setObjectName(QStringLiteral("Form_Main"));
    auto action = [&](const char *name, const QString &text) {
        auto *a = new QAction(text, &main);
        a->setObjectName(QString::fromLatin1(name));
        main.addAction(a);
        return a;
    };
    auto tool = [&](const char *name) {
        auto *b = new QToolButton(&main);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    action("ZoomIn1", QStringLiteral("Zoom &in"));
    QAction *preview = action("ShowPrintPreview1", QStringLiteral("Print preview"));
    preview->setCheckable(true);
    QAction *fit = action("ZoomToFit1_dntr_", QString());
    QAction *copy = action("EditCopy", QStringLiteral("&Copy"));
    QAction *site = action("WebSite1", QStringLiteral("DRELM web site"));
    QToolButton *zoomIn = tool("SB_ZoomIn_dntr_");
    QToolButton *zoomIn2 = tool("SB_ZoomIn2_dntr_");
    QToolButton *fit2 = tool("SB_ZoomToFit2_dntr_");

    QWidget print;
    print.setObjectName(QStringLiteral("Form_Print"));
    auto *grid = new QPushButton(QStringLiteral("Grid"), &print);
    grid->setObjectName(QStringLiteral("CB_PrintGrid"));
    auto *header = new QComboBox(&print);
    header->setObjectName(QStringLiteral("CB_Header_dntr_"));
    header->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    QWidget settings;
    settings.setObjectName(QStringLiteral("Form_Settings"));
    auto *settingsGrid = new QPushButton(QStringLiteral("Show grid"), &settings);
    settingsGrid->setObjectName(QStringLiteral("CB_Grid"));
    auto *group = new QPushButton(QStringLiteral("  Railway:  "), &settings);
    group->setObjectName(QStringLiteral("GB_Railway"));

    struct Case {
        const char *name;
        bool previewChecked;
        const char *fitCaption;
    } cases[] = {{"preview off", false, "Fit to screen"}, {"preview on", true, "Fit to page"}};
    TranslationTables().SetRows({{QStringLiteral("$FitToScreen"), QString(), QStringLiteral("Fit to screen")},
                                 {QStringLiteral("$FitToPage"), QString(), QStringLiteral("Fit to page")},
                                 {QStringLiteral("$HeaderFooterBlank"), QString(), QStringLiteral("Blank")},
                                 {QStringLiteral("$HeaderFooterDefault"), U("Стандартен"), QString()},
                                 {QStringLiteral("$HeaderFooterCustom"), QString(), QStringLiteral("Custom")}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preview->setChecked(c.previewChecked);
        RefreshDerivedTexts(); // many windows of the table do not exist here: they are skipped
        EXPECT_EQ(fit->text(), QString::fromLatin1(c.fitCaption));
        EXPECT_EQ(fit2->toolTip(), QStringLiteral("Fit to screen"));
    }
    EXPECT_EQ(zoomIn->toolTip(), QStringLiteral("Zoom in"));
    EXPECT_EQ(zoomIn2->toolTip(), QStringLiteral("Zoom &in"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("&Copy"));
    EXPECT_EQ(site->text(), QStringLiteral("Kavro web site"));
    EXPECT_EQ(grid->text(), QStringLiteral("Show grid"));
    EXPECT_EQ(group->text(), QStringLiteral(" Railway"));
    ASSERT_EQ(header->count(), 3);
    EXPECT_EQ(header->itemText(0), QStringLiteral("Blank"));
    EXPECT_EQ(header->itemText(1), U("Стандартен"));

    // A language file that translates the print window's grid box keeps its own text.
    TranslationTables().SetRows({{QStringLiteral("Form_Print.CB_PrintGrid.Caption"), QString(), QStringLiteral("Raster")}});
    grid->setText(QStringLiteral("Raster"));
    RefreshDerivedTexts();
    EXPECT_EQ(grid->text(), QStringLiteral("Raster"));
}

// ---- the translator editor ------------------------------------------------------------------------

class TranslatorEditorTest : public LanguageWindowsTest {
protected:
    void SetUp() override
    {
        LanguageWindowsTest::SetUp();
        WriteInstalled(QStringLiteral("langdata.default"),
                       U("$One=Едно\r\n$Two=&Две\r\n$Three=Три\r\n$Four=Четири && пет\r\n"));
        WriteInstalled(QStringLiteral("langdata.DE"), U("$Two=Zwei\r\n$Four=Vier\r\n"));
        TableLanguage = 3;
        ASSERT_TRUE(LoadLanguageTexts(true));
        Editor.CloseQueryText = QStringLiteral("Save?");
        Editor.show();
    }
    void TearDown() override
    {
        Editor.Modified = false;
        Editor.hide();
        LanguageWindowsTest::TearDown();
    }
    QLineEdit *OpenEditor(int row)
    {
        QTableWidget *grid = Editor.Grid();
        grid->setCurrentCell(row, 2);
        grid->editItem(grid->item(row, 2));
        return qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(row, 2)));
    }
    void Commit(QLineEdit *editor)
    {
        emit Editor.Grid()->itemDelegateForColumn(2)->commitData(editor);
        emit Editor.Grid()->itemDelegateForColumn(2)->closeEditor(editor);
    }
    TForm_Translator Editor;
};

TEST_F(TranslatorEditorTest, ShowsTheTableAndFindsEmptyTranslations)
{
    QTableWidget *grid = Editor.Grid();
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(1, 1)->text(), U("Две"));          // accelerator marks dropped
    EXPECT_EQ(grid->item(3, 1)->text(), U("Четири & пет"));
    EXPECT_EQ(grid->item(0, 2)->background().color(), QColor(0xFF, 0xFF, 0xE0)); // untranslated: pale yellow
    EXPECT_EQ(grid->item(1, 2)->background().style(), Qt::NoBrush);
    EXPECT_EQ(Editor.ProgressText(), QStringLiteral("50.0%"));
    EXPECT_FALSE(Editor.Modified);

    struct Case {
        int from;
        bool next;
        int expected;
    } cases[] = {
        {0, true, 2}, {2, true, 2} /* nothing empty below */, {3, true, 3} /* last row */,
        {3, false, 2}, {2, false, 0}, {0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
        grid->setCurrentCell(c.from, 2);
        c.next ? Editor.SB_NextEmptyFieldClick() : Editor.SB_PrevEmptyFieldClick();
        EXPECT_EQ(grid->currentRow(), c.expected);
    }

    // A key or base cell selects nothing but shows its row's base text.
    grid->setCurrentCell(0, 2);
    grid->setCurrentCell(2, 0);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(Editor.BaseMemo()->toPlainText(), U("Три"));

    EXPECT_EQ(TForm_Translator::WindowWidthFor(1920), 1440);
    EXPECT_EQ(TForm_Translator::WindowWidthFor(1024), 1024);
}

TEST_F(TranslatorEditorTest, EditsMarkTheWindowAndUpdateTheTable)
{
    QLineEdit *editor = OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    LanguageWindowsTestImpl::Type(editor, QStringLiteral("Eins"));
    EXPECT_TRUE(Editor.Modified);
    Commit(editor);
    EXPECT_EQ(TranslationTables().Rows().at(0).Translation, QStringLiteral("Eins"));
    EXPECT_EQ(Editor.ProgressText(), QStringLiteral("75.0%"));
    EXPECT_EQ(Editor.Grid()->item(0, 2)->background().style(), Qt::NoBrush);

    // Typing and then restoring the earlier text still counts as a change.
    Editor.Modified = false;
    editor = OpenEditor(2);
    ASSERT_NE(editor, nullptr);
    LanguageWindowsTestImpl::Type(editor, QStringLiteral("x"));
    LanguageWindowsTestImpl::TypeKey(editor, Qt::Key_Backspace, QString());
    EXPECT_EQ(editor->text(), QString());
    EXPECT_TRUE(Editor.Modified);
}

TEST_F(TranslatorEditorTest, ClosingAfterAnEditAsksAndSavesOnYes)
{
    const QString saved = GetDataFolder() + QStringLiteral("langdata.DE");
    struct Case {
        const char *name;
        int answer;
        bool staysOpen;
        bool fileWritten;
        bool writeFails = false;
    } cases[] = {
        {"cancel", mrCancel, true, false},
        {"no", mrNo, false, false},
        {"yes, but the file cannot be written", mrYes, true, false, true},
        {"yes", mrYes, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor.show();
        QLineEdit *editor = OpenEditor(2);
        ASSERT_NE(editor, nullptr);
        LanguageWindowsTestImpl::Type(editor, QStringLiteral("Drei"));
        Boxes.Answer(c.answer);
        const size_t asked = Boxes.Shown.size();
        SetReadOnlyFileSystem(c.writeFails ? QDir(GetDataFolder()).absolutePath() : QString());
        Editor.close();
        SetReadOnlyFileSystem(QString());
        ASSERT_EQ(Boxes.Shown.size(), asked + (c.writeFails ? 2 : 1));
        EXPECT_EQ(Boxes.Shown.at(asked).Message, QStringLiteral("Save?"));
        if (c.writeFails) {
            EXPECT_TRUE(Boxes.Shown.back().Message.startsWith(QStringLiteral("Cannot write the translation file")));
            EXPECT_TRUE(Editor.Modified); // the edits are still there to be saved
        }
        EXPECT_EQ(Editor.isVisible(), c.staysOpen);
        EXPECT_EQ(QFile::exists(saved), c.fileWritten);
        Editor.Modified = false;
        Editor.hide();
    }
    // The saved language reads back as the editor held it.
    const std::vector<TTranslationRow> before = TranslationTables().Rows();
    ResetTranslation();
    TableLanguage = 3;
    ASSERT_TRUE(LoadLanguageTexts(true));
    ASSERT_EQ(TranslationTables().Rows().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(TranslationTables().Rows()[i].Translation, before[i].Translation) << i;
    EXPECT_EQ(TranslationTables().Rows()[2].Translation, QStringLiteral("Drei"));
}

// ---- the translation wizard -----------------------------------------------------------------------

TEST_F(LanguageWindowsTest, WizardFromEnglishTranslatesIntoTheChosenLanguage)
{
    WriteInstalled(QStringLiteral("langdata.default"), U("$One=Едно\r\n$Two=Две\r\n"));
    WriteInstalled(QStringLiteral("langdata.EN"), U("$One=One\r\n$Two=Two\r\n"));
    CurrentLanguage = 2;
    TableLanguage = 2;
    ASSERT_TRUE(LoadLanguageTexts(true));
    const TLanguageWindows windows;
    TForm_TransWizard &wizard = *windows.Wizard;
    int shownFor = -1;
    wizard.SetEditorShower([&] {
        shownFor = TableLanguage;
        EXPECT_EQ(TranslationTables().Rows().at(0).BaseText, QStringLiteral("One")); // English is the base
        TranslationTables().SetTranslation(0, QStringLiteral("Eins"));
        TranslationTables().SetTranslation(1, QStringLiteral("Zwei"));
        ASSERT_TRUE(SaveTranslation());
    });
    // The main window's language menu hangs on its "Language1" item: a new translation is added to it. The
    // wizard sits below the main window and cannot name its class: it finds the item by its path
    // "Form_Main.Language1", as the language files address it; this stand-in carries only that path.
    QWidget main;
    main.setObjectName(QStringLiteral("Form_Main"));
    auto *languageItem = new QAction(QStringLiteral("Language"), &main);
    languageItem->setObjectName(QStringLiteral("Language1"));
    main.addAction(languageItem);
    QMenu languageMenu;
    languageItem->setMenu(&languageMenu);
    wizard.show();
    EXPECT_FALSE(wizard.PageEnabled(1)); // from English only English can be the base

    QStringList targets;
    for (int i = 0; i < wizard.CB_TransLanguage->count(); ++i)
        targets << wizard.CB_TransLanguage->itemText(i);
    EXPECT_EQ(targets.first(), U("(Моля изберете)"));
    EXPECT_EQ(targets.last(), U("Друг..."));
    EXPECT_FALSE(targets.contains(U("Английски")));
    EXPECT_FALSE(targets.contains(U("Български")));
    EXPECT_TRUE(targets.contains(U("Немски")));

    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), 2);
    EXPECT_FALSE(wizard.NextEnabled()); // "please select" chosen
    wizard.CB_TransLanguage->setCurrentIndex(wizard.CB_TransLanguage->count() - 1);
    EXPECT_TRUE(wizard.NextEnabled());
    EXPECT_TRUE(wizard.PageEnabled(3)); // the other-language page
    wizard.CB_TransLanguage->setCurrentIndex(targets.indexOf(U("Немски")));
    EXPECT_FALSE(wizard.PageEnabled(3));
    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), 4);
    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), 5);
    EXPECT_EQ(shownFor, 3);
    QStringList menuEntries;
    for (QAction *entry : languageMenu.actions())
        menuEntries << entry->text().trimmed();
    EXPECT_TRUE(menuEntries.contains(U("Немски"))) << menuEntries.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TableLanguage, 2); // back to the current language
    EXPECT_EQ(wizard.TranslatedRows, 2);
    EXPECT_EQ(wizard.Label6->text(), U("Преведени са 100.0% от текстовете на интерфейса (Немски)."));
    EXPECT_TRUE(wizard.L_SendInfo->isVisibleTo(&wizard));
    EXPECT_TRUE(wizard.L_SendInfo->text().contains(QStringLiteral("\"langdata.DE\"")));
    EXPECT_TRUE(QFile::exists(GetDataFolder() + QStringLiteral("langdata.DE")));
    wizard.accept();
    // Closing gives the template controls their templates back.
    EXPECT_EQ(wizard.Label6->text(), U("Преведени са %percentage_translated% от текстовете на интерфейса (%language1%)."));
    EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(LanguageWindowsTest, WizardWithoutTheEnglishFileAbortsWithAMessage)
{
    WriteInstalled(QStringLiteral("langdata.default"), U("$One=Едно\r\n"));
    CurrentLanguage = 2;
    const TLanguageWindows windows;
    TForm_TransWizard &wizard = *windows.Wizard;
    bool shown = false;
    wizard.SetEditorShower([&] { shown = true; });
    wizard.show();
    wizard.Next();
    wizard.CB_TransLanguage->setCurrentIndex(1);
    wizard.Next();
    wizard.Next();
    EXPECT_FALSE(shown);
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Message, QStringLiteral("Error loading language data.\nTranslation aborted."));
    EXPECT_EQ(wizard.CurrentPage(), 5); // on its way to the last page
    EXPECT_FALSE(wizard.L_SendInfo->isVisibleTo(&wizard));
    wizard.reject();
}

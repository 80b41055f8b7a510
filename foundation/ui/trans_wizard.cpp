/** @file trans_wizard.cpp The translation wizard window. */
#include "foundation/ui/trans_wizard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/language_flags.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/translator_window.h"
#include "foundation/ui/window_texts.h"

namespace TransWizardImpl {

// The main window's "Language1" is the menu bar's item; the menu hangs on it.
QMenu *MainLanguageMenu()
{
    // The object found may be the menu itself or the action that carries it, so both types are
    // tried. The result can be null, and each caller in this file tests for that.
    QObject *found = FindComponentByPath(QStringLiteral("Form_Main.Language1"));
    if (auto *menu = qobject_cast<QMenu *>(found))
        return menu;
    if (auto *item = qobject_cast<QAction *>(found))
        return item->menu();
    return nullptr;
}

// One key for each page, in the order of the AddPage calls. RefreshPageTexts pairs them by
// position, so adding or moving a page needs the same change here.
const char *const SubtitleKeys[6] = {"$ws1Intro",          "$ws2BaseLang",          "$ws3TransLang",
                                     "$ws4UnsupportedLang", "$ws5StartOfTranslation", "$ws6EndOfTranslation"};

} // namespace TransWizardImpl

// Builds the six pages once; the order of the AddPage calls fixes the numbers 0 to 5 that GoTo,
// Next and Enabled work with. The texts set here may hold placeholders such as %language0%:
// showEvent keeps them as templates and fills them, Next refreshes them as choices are made,
// WPage5NextButtonClick loads the language pair and runs the editor, and done puts the templates
// back.
TForm_TransWizard::TForm_TransWizard(TForm_Translator *translator, QWidget *parent)
    : QDialog(parent), Translator(translator)
{
    setObjectName(QStringLiteral("Form_TransWizard"));
    setWindowTitle(QStringLiteral("Помощник за превеждане"));
    setFixedSize(590, 371);
    // exec() returns when the editor has closed, and WPage5NextButtonClick relies on that: it
    // reloads and counts the translation straight after this call. A replacement shower has to
    // finish its work before it returns, too.
    ShowEditor = [this] {
        if (Translator)
            Translator->exec();
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    Wizard = new QStackedWidget(this);
    Wizard->setObjectName(QStringLiteral("Wizard"));
    layout->addWidget(Wizard, 1);

    QWidget *page1 = AddPage("WPage1", QStringLiteral("Въведение"));
    AddLabel(page1, "Label1", QStringLiteral("Този помощник ще ви помогне да преведете интерфейса на програмата на "
                                             "друг език."));
    AddLabel(page1, "Label2", QStringLiteral("Преводът се прави в редактора за превеждане: за всеки текст на "
                                             "интерфейса въвеждате превода му в последната колона."));
    AddLabel(page1, "Label3", QStringLiteral("Натиснете „Напред“, за да продължите."));

    QWidget *page2 = AddPage("WPage2", QStringLiteral("Избор на основен език"));
    AddLabel(page2, "Label8", QStringLiteral("Изберете езика, от който ще превеждате."));
    AddLabel(page2, "Label9", QStringLiteral("Препоръчваме превод от английски: английските текстове са пълни и се "
                                             "показват там, където преводът липсва."));
    QLabel *currentLang = AddLabel(page2, "L_CurrentLang", QStringLiteral("Текущ език на интерфейса: %language0%"));
    RB_Base = new QRadioButton(QStringLiteral("Английски (препоръчително)"), page2);
    RB_Base->setObjectName(QStringLiteral("RB_Base"));
    RB_Other = new QRadioButton(QStringLiteral("%language0%"), page2);
    RB_Other->setObjectName(QStringLiteral("RB_Other"));
    page2->layout()->addWidget(RB_Base);
    page2->layout()->addWidget(RB_Other);

    QWidget *page3 = AddPage("WPage3", QStringLiteral("Избор на преводен език"));
    AddLabel(page3, "Label4", QStringLiteral("Изберете езика, на който ще превеждате:"));
    CB_TransLanguage = new QComboBox(page3);
    CB_TransLanguage->setObjectName(QStringLiteral("CB_TransLanguage"));
    CB_TransLanguage->setMaxVisibleItems(15);
    page3->layout()->addWidget(CB_TransLanguage);
    AddLabel(page3, "Label5", QStringLiteral("Ако езикът не е в списъка, изберете „Друг...“."));
    Label7 = AddLabel(page3, "Label7",
                      QStringLiteral("Текущият език на интерфейса (%language0%) не може да бъде преводен език."));

    QWidget *page4 = AddPage("WPage4", QStringLiteral("Неподдържан преводен език"));
    AddLabel(page4, "Label11", QStringLiteral("Избраният език не се поддържа от програмата."));
    AddLabel(page4, "Label12", QStringLiteral("Преводът ще бъде записан като език по избор във файла "
                                              "\"langdata.custom\"."));
    AddLabel(page4, "Label13", QStringLiteral("В менюто за избор на език той ще се появи като „N/A“."));

    QWidget *page5 = AddPage("WPage5", QStringLiteral("Начало на превеждането"));
    L_Ready = AddLabel(page5, "L_Ready", QStringLiteral("Всичко е готово за превод от %default_language% на "
                                                       "%language1%."));
    Page5Info.append(AddLabel(page5, "L_InfoBeforeStart", QStringLiteral("Преди да започнете:")));
    Page5Info.append(AddLabel(page5, "L_Info1", QStringLiteral("• Запазете непроменени знаците %s, %d и подобните им "
                                                                "в текстовете.")));
    Page5Info.append(AddLabel(page5, "L_Info2", QStringLiteral("• Знакът & пред буква отбелязва клавиша за бърз "
                                                                "достъп.")));
    Page5Info.append(AddLabel(page5, "L_Info3", QStringLiteral("• Записвайте превода често с бутона за запис.")));
    Img_Clock = new QLabel(page5);
    Img_Clock->setObjectName(QStringLiteral("Img_Clock"));
    Img_Clock->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    Img_Clock->setAlignment(Qt::AlignHCenter);
    page5->layout()->addWidget(Img_Clock);

    QWidget *page6 = AddPage("WPage6", QStringLiteral("Край на превеждането"));
    Label6 = AddLabel(page6, "Label6", QStringLiteral("Преведени са %percentage_translated% от текстовете на "
                                                      "интерфейса (%language1%)."));
    Img_Info = new QLabel(page6);
    Img_Info->setObjectName(QStringLiteral("Img_Info"));
    Img_Info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    page6->layout()->addWidget(Img_Info);
    L_SendInfo = AddLabel(page6, "L_SendInfo",
                          QStringLiteral("Преводът е пълен. Ако желаете, изпратете файла %translation_file% от папката "
                                         "с данни на програмата на нейните автори, за да влезе в следващата версия."));
    B_OpenFolder = new QPushButton(QStringLiteral("Отвори папката с преводния файл"), page6);
    B_OpenFolder->setObjectName(QStringLiteral("B_OpenFolder"));
    page6->layout()->addWidget(B_OpenFolder);
    for (int i = 0; i < Wizard->count(); ++i)
        static_cast<QVBoxLayout *>(Wizard->widget(i)->layout())->addStretch(1);

    // Every control whose caption holds a placeholder belongs in this list; FillTemplates leaves
    // others alone, so their %...% marks would show as they are.
    TemplateControls = {currentLang, RB_Other, L_Ready, Label6, L_SendInfo, Label7};

    // The navigation bar; its captions come from the message keys, so the buttons carry no names.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    ButtonHelp = new QPushButton(QStringLiteral("Помощ"), this);
    ButtonStart = new QPushButton(QStringLiteral("Начало"), this);
    ButtonBack = new QPushButton(QStringLiteral("< Назад"), this);
    ButtonNext = new QPushButton(QStringLiteral("Напред >"), this);
    ButtonFinish = new QPushButton(QStringLiteral("Готово"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Отказ"), this);
    buttons->addWidget(ButtonHelp);
    buttons->addStretch(1);
    for (QPushButton *b : {ButtonStart, ButtonBack, ButtonNext, ButtonFinish, ButtonCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    ButtonHelp->hide();
    ButtonStart->hide();

    connect(ButtonNext, &QPushButton::clicked, this, &TForm_TransWizard::Next);
    connect(ButtonBack, &QPushButton::clicked, this, &TForm_TransWizard::Back);
    connect(ButtonCancel, &QPushButton::clicked, this, &TForm_TransWizard::reject);
    connect(ButtonFinish, &QPushButton::clicked, this, &TForm_TransWizard::accept);
    connect(B_OpenFolder, &QPushButton::clicked, this, &TForm_TransWizard::B_OpenFolderClick);
    connect(CB_TransLanguage, &QComboBox::currentIndexChanged, this, &TForm_TransWizard::CB_TransLanguageChange);
    // Img_Clock is centred by its alignment.
}

// Titles and Subtitles grow in step with the pages of Wizard, so one position names a page, its
// title and its subtitle. Callers append their controls to the vertical layout made here.
QWidget *TForm_TransWizard::AddPage(const char *name, const QString &subtitle)
{
    auto *page = new QWidget(Wizard);
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    auto *header = new QWidget(page);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    header->setPalette(white);
    auto *headerLayout = new QVBoxLayout(header);
    auto *title = new QLabel(QStringLiteral("Превод на интерфейса"), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *sub = new QLabel(subtitle, header);
    headerLayout->addWidget(title);
    headerLayout->addWidget(sub);
    layout->addWidget(header);
    Titles.append(title);
    Subtitles.append(sub);
    Wizard->addWidget(page);
    return page;
}

QLabel *TForm_TransWizard::AddLabel(QWidget *page, const char *name, const QString &text)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    page->layout()->addWidget(label);
    return label;
}

void TForm_TransWizard::RefreshPageTexts()
{
    ButtonBack->setText(Translate(QStringLiteral("$bwBack")));
    ButtonNext->setText(Translate(QStringLiteral("$bwNext")));
    ButtonCancel->setText(Translate(QStringLiteral("$bwCancel")));
    ButtonHelp->setText(Translate(QStringLiteral("$bwHelp")));
    ButtonStart->setText(Translate(QStringLiteral("$bwStart")));
    ButtonFinish->setText(Translate(QStringLiteral("$bwFinish")));
    Titles.at(0)->setText(Translate(QStringLiteral("$wtInterfaceTranslation")));
    for (qsizetype i = 0; i < Titles.size(); ++i) {
        Titles.at(i)->setText(Titles.at(0)->text());
        Subtitles.at(i)->setText(Translate(QString::fromLatin1(TransWizardImpl::SubtitleKeys[i])));
    }
}

// ---- pages and navigation -------------------------------------------------------------------------

int TForm_TransWizard::CurrentPage() const
{
    return Wizard->currentIndex();
}

bool TForm_TransWizard::NextEnabled() const
{
    return ButtonNext->isVisible() && ButtonNext->isEnabled();
}

// Switches the page before its entry work, because UpdateButtons, which CB_TransLanguageChange
// also calls, reads CurrentPage().
void TForm_TransWizard::GoTo(int page)
{
    if (CurrentPage() == 5 && page != 5) {
        // Leaving the last page hides its note again.
        Img_Info->hide();
        L_SendInfo->hide();
        B_OpenFolder->hide();
    }
    Wizard->setCurrentIndex(page);
    if (page == 2) {
        // FillTransLanguages leaves nothing selected, so the first entry, the request to choose,
        // is selected here. When an earlier choice is still there no signal comes, which is why
        // CB_TransLanguageChange is also called directly.
        if (CB_TransLanguage->currentIndex() < 0 && CB_TransLanguage->count() > 0)
            CB_TransLanguage->setCurrentIndex(0);
        CB_TransLanguageChange();
    } else if (page == 4) {
        for (QWidget *w : Page5Info)
            w->show();
        L_Ready->show();
        Img_Clock->hide();
    } else if (page == 5) {
        WPage6EnterPage();
    }
    UpdateButtons();
}

void TForm_TransWizard::UpdateButtons()
{
    const int page = CurrentPage();
    ButtonBack->setVisible(page != 0);
    ButtonNext->setVisible(page != 5);
    ButtonCancel->setVisible(page != 5);
    ButtonFinish->setVisible(page == 5);
    ButtonNext->setEnabled(page != 2 || Page3NextEnabled);
}

// The handler of the page being left runs first, then the nearest later page whose Enabled flag is
// set is entered. With an English interface Enabled[1] is false and page 0 leads to page 2; with a
// listed language chosen Enabled[3] is false and page 2 leads to page 4.
void TForm_TransWizard::Next()
{
    const int page = CurrentPage();
    // The base chosen on page 1 decides whether English may be a target, so the list is rebuilt;
    // that also drops a target chosen earlier.
    if (page == 1)
        FillTransLanguages();
    else if (page == 2) {
        FillPlaceholderValues();
        FillTemplates();
    } else if (page == 4)
        WPage5NextButtonClick();
    for (int p = page + 1; p < Wizard->count(); ++p)
        if (Enabled[static_cast<size_t>(p)]) {
            GoTo(p);
            return;
        }
}

void TForm_TransWizard::Back()
{
    for (int p = CurrentPage() - 1; p >= 0; --p)
        if (Enabled[static_cast<size_t>(p)]) {
            GoTo(p);
            return;
        }
}

// Resets the wizard, and the order matters: FillTransLanguages reads Enabled[1] and RB_Base and
// fills Placeholders, StoreTemplates must see the captions while they still hold their %...%
// marks, and FillTemplates then needs both the hints and Placeholders.
void TForm_TransWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RefreshPageTexts();
    Enabled[1] = CurrentLanguage != 2; // from English only English can be the base
    RB_Base->setChecked(true);
    FillTransLanguages();
    StoreTemplates();
    FillTemplates();
    SettingsHintsToCaptions(); // the settings sections' captions may be listed while the wizard runs
    Label7->setVisible(CurrentLanguage != 2);
    Img_Info->hide();
    L_SendInfo->hide();
    B_OpenFolder->hide();
    TranslatedRows = 0;
    Wizard->setCurrentIndex(0);
    UpdateButtons();
}

// Accepting and rejecting both end here, so the captions go back to their templates either way.
// Left filled in, they would be stored as templates at the next showing, and a language name from
// this run would stay in them.
void TForm_TransWizard::done(int result)
{
    RestoreTemplates();
    SettingsCaptionsToHints();
    QDialog::done(result);
}

// ---- languages and placeholders -------------------------------------------------------------------

void TForm_TransWizard::FillTransLanguages()
{
    const TTranslationTables &tables = TranslationTables();
    const QStringList &list = tables.LanguageList();
    const bool englishIsBase = Enabled[1] && RB_Base->isChecked();
    // Clearing and adding entries changes the current index, and each change would run
    // CB_TransLanguageChange on a half-built list.
    const QSignalBlocker blocker(CB_TransLanguage);
    CB_TransLanguage->clear();
    CB_TransLanguage->addItem(Translate(QStringLiteral("$PleaseSelectLang")), 0);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const int index = tables.LanguageListIndex(static_cast<int>(i));
        // With an English interface englishIsBase is false, because Enabled[1] is, but English is
        // then the current language and drops out by the last test.
        if (index == 1 || (index == 2 && englishIsBase) || index == CurrentLanguage)
            continue;
        const QString &entry = list.at(i);
        // The name ends before the last @, so Deutsch@x would show as Deutsch. An entry without @
        // gives left(-1), which in Qt is the whole text.
        CB_TransLanguage->addItem(LanguageFlagIcon(index), entry.left(entry.lastIndexOf(QLatin1Char('@'))), index);
    }
    CB_TransLanguage->addItem(Translate(QStringLiteral("$OtherLang")), 0);
    CB_TransLanguage->setCurrentIndex(-1);
    FillPlaceholderValues();
}

// Returns -1 with no selection and 0 for both the first and the last entry; to tell these two
// apart, compare positions as CB_TransLanguageChange does.
int TForm_TransWizard::ChosenLanguage() const
{
    const int chosen = CB_TransLanguage->currentIndex();
    return chosen < 0 ? -1 : CB_TransLanguage->itemData(chosen).toInt();
}

// Takes the controls and TranslatedRows as they are now, so a change shows after this and then
// FillTemplates have run. A value that is not known gets no line and its mark stays in the text:
// %language0% when the current language is called N/A, %translation_file% while nothing is
// selected.
void TForm_TransWizard::FillPlaceholderValues()
{
    Placeholders.clear();
    const QString current = LanguageName(CurrentLanguage);
    const bool hasCurrent = current != QLatin1String("N/A");
    if (hasCurrent)
        Placeholders.append(QStringLiteral("%language0%=") + current);
    const int chosen = CB_TransLanguage->currentIndex();
    const int index = ChosenLanguage();
    Placeholders.append(QStringLiteral("%language1%=") +
                        (index > 0 ? LanguageName(index) : Translate(QStringLiteral("$CustomLang"))));
    Placeholders.append(QStringLiteral("%default_language%=") +
                        (RB_Base->isChecked() ? LanguageNameOfCode(QStringLiteral("EN")) : hasCurrent ? current : QString()));
    Placeholders.append(QStringLiteral("%percentage_translated%=") + PercentText(TranslatedPercentage(TranslatedRows)));
    if (chosen >= 0)
        Placeholders.append(QStringLiteral("%translation_file%=\"langdata.") + LanguageCode(std::max(index, 0)) +
                            QLatin1Char('"'));
}

// Call this only while the captions are templates, that is before FillTemplates or after
// RestoreTemplates. A control without a caption gets an empty hint, which RestoreTemplates takes
// for nothing stored.
void TForm_TransWizard::StoreTemplates()
{
    for (QWidget *control : TemplateControls)
        control->setToolTip(TextProperty(control, QStringLiteral("Caption")).value_or(QString()));
}

void TForm_TransWizard::RestoreTemplates()
{
    for (QWidget *control : TemplateControls) {
        if (control->toolTip().isEmpty())
            continue; // nothing stored: the caption is the template already
        SetTextProperty(control, QStringLiteral("Caption"), control->toolTip());
        control->setToolTip(QString());
    }
}

// Starts from the hint, not from the caption, so it can run again whenever Placeholders changes.
// The hints must be stored first: with an empty hint the caption becomes empty.
void TForm_TransWizard::FillTemplates()
{
    for (QWidget *control : TemplateControls) {
        QString text = control->toolTip();
        for (const QString &line : std::as_const(Placeholders)) {
            // Splits at the first =, so a value may contain that sign. In %language0%=English it
            // is at 11: left(11) is the mark and mid(12) the name.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            text.replace(line.left(eq), line.mid(eq + 1));
        }
        SetTextProperty(control, QStringLiteral("Caption"), text);
    }
}

int TForm_TransWizard::TranslatedCount() const
{
    return TranslatedRowCount();
}

// Entries are told apart by position. In a list of 10, entry 0 keeps Next disabled, entries 1 to 8
// allow it and skip page 3, and entry 9, the other language, allows it and opens page 3.
void TForm_TransWizard::CB_TransLanguageChange()
{
    const int chosen = CB_TransLanguage->currentIndex();
    const bool other = chosen >= 0 && chosen == CB_TransLanguage->count() - 1;
    if (other) {
        FillPlaceholderValues();
        FillTemplates();
    }
    Page3NextEnabled = other || chosen > 0;
    Enabled[3] = other;
    UpdateButtons();
}

// ---- the translation itself -----------------------------------------------------------------------

void TForm_TransWizard::WPage5NextButtonClick()
{
    // From here on the method loads the base and target texts into the shared tables, runs the
    // editor, counts the result and loads the interface's own language again. TableLanguage is
    // changed for this and set back below.
    for (QWidget *w : Page5Info)
        w->hide();
    L_Ready->hide();
    Img_Clock->show();
    // The templates and the menu title go back to their plain form before ExportUITexts may take
    // the interface's texts as the base; filled-in names and LanguageMenuSuffix do not belong
    // there.
    RestoreTemplates();
    if (QMenu *menu = TransWizardImpl::MainLanguageMenu())
        menu->setTitle(Translate(QStringLiteral("Form_Main.Language1.Caption")));
    const bool other = CB_TransLanguage->currentIndex() == CB_TransLanguage->count() - 1;
    // 0 stands for the other language. This has to be set before the editor opens, because the
    // editor picks its font and the file name in its error message by TableLanguage.
    TableLanguage = other ? 0 : std::max(ChosenLanguage(), 0);

    const QString temp = GetDataFolder() + QStringLiteral("langdata.temp");
    // processEvents() lets the clock appear before the load blocks the window, and the window is
    // disabled first so that a click handled there cannot start Next a second time.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    if (Translator) {
        Translator->CloseQueryText = Translate(QStringLiteral("$wSaveTranslationChanges"));
        Translator->BaseMemo()->clear();
    }
    bool loaded = false;
    if (RB_Base->isChecked() || !Enabled[1])
        loaded = LoadBaseTexts(LanguageProgramFolder() + QStringLiteral("langdata.EN"));
    else
        // The base is the interface as it shows now.
        loaded = TForm_Translator::ExportUITexts(temp) && LoadBaseTexts(temp);
    loaded = loaded && LoadLanguageTexts(false);
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (!loaded) {
        MessageDlgBeep(QStringLiteral("Error loading language data.\nTranslation aborted."), TMsgDlgType::mtError,
                       mbOKOnly, 0);
    } else {
        ShowEditor();
        QFile::remove(temp);
        if (QMenu *menu = TransWizardImpl::MainLanguageMenu())
            BuildLanguageMenu(*menu, CurrentLanguage);
    }
    // The editor puts each edit into the shared table at once, saved or not. The target is
    // therefore loaded again before counting, and the count is taken before the next load brings
    // in the current language.
    LoadLanguageTexts(false);
    TranslatedRows = TranslatedCount();
    TableLanguage = CurrentLanguage;
    LoadLanguageTexts(false);
    if (QMenu *menu = TransWizardImpl::MainLanguageMenu(); menu && CurrentLanguage != 2)
        menu->setTitle(menu->title() + LanguageMenuSuffix);
    // RestoreTemplates above has emptied the hints, so they are stored anew before FillTemplates;
    // Placeholders comes first to take in the new TranslatedRows.
    FillPlaceholderValues();
    StoreTemplates();
    FillTemplates();
}

// The note needs more than 99.9 percent: with 2000 rows 1999 are enough (0.9995), with 1000 rows
// 999 are not (0.999 is not above the limit). The test for rows > 0 avoids a division by zero and
// counts an empty table as incomplete.
void TForm_TransWizard::WPage6EnterPage()
{
    const size_t rows = TranslationTables().Rows().size();
    const bool complete = rows > 0 && static_cast<double>(TranslatedRows) / static_cast<double>(rows) > 0.999;
    Img_Info->setVisible(complete);
    L_SendInfo->setVisible(complete);
    B_OpenFolder->setVisible(complete);
}

void TForm_TransWizard::B_OpenFolderClick()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(GetDataFolder())))
        ShowMessageEx(QStringLiteral("Error opening folder with translation file."), TMsgDlgType::mtError, mbOKOnly);
}

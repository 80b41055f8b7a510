/*
 * Connects the main window's menus and timers to update checks, web pages, the About window,
 * rebuilt submenus and the message at close. WireShellCommands makes one TShellWiring as a child
 * of the window and hooks it to the menus' aboutToShow, the library-notice timer and the window's
 * ExitMessageStep. Update checks, manual and daily, run through one Checker, which reports to the
 * wait window by way of TWaitWindowDisplay. Submenus are rebuilt from the settings, the run mode
 * and the track selection each time the File or Tools menu opens. For the exit step, ExitMessages
 * doubles as the result: an empty list means that no dialog is shown.
 */
#include "mainwindow/ui/shell_wiring.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/products_menu.h"
#include "mainwindow/tools_menu.h"
#include "mainwindow/update_check.h"
#include "mainwindow/update_checker.h"
#include "mainwindow/ui/about_window.h"
#include "mainwindow/ui/exit_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/settings_texts.h"
#include "mainwindow/ui/update_download_windows.h"
#include "mainwindow/web_links.h"

namespace ShellWiringImpl {

// The wait window as the update check uses it.
class TWaitWindowDisplay : public IUpdateWaitDisplay {
public:
    // Looks the window up afresh on each check, since it may not exist yet. Without it the check
    // still runs: Shown alone then makes Running() true until End().
    void Begin(const QString &text, bool progressBar) override
    {
        Form = qobject_cast<TForm_Wait *>(FindComponentByPath(QStringLiteral("Form_Wait")));
        if (!Form) {
            Shown = true;
            return;
        }
        // The panel's own text is kept before it is overwritten, so that End() can put it back for
        // other users of the same window.
        Remembered = Form->Panel->text();
        Form->Panel->setText(text);
        // The window takes the keyboard and says how to stop a check whose server keeps silent.
        Form->L_Text->setText(Translate(QStringLiteral("$PressEscToCancel")));
        // The Esc hint and the progress bar exclude each other: the hint appears only for a wait
        // that shows no percentage.
        Form->L_Text->setVisible(!progressBar);
        Form->show();
        Form->activateWindow();
        Form->setFocus(Qt::OtherFocusReason);
        if (progressBar) {
            Form->ProgBar->setRange(0, 100);
            Form->ProgBar->setValue(0);
            Form->ProgBar->show();
        }
        Shown = true;
        // Lets the window paint itself before the caller goes on with work that may keep the event
        // loop waiting.
        QCoreApplication::processEvents();
    }
    void SetPercent(int percent) override
    {
        // Percentages are dropped when Begin() was asked for no bar, as the bar is then not
        // visible. Values outside the range are clamped, so 130 shows as 100.
        if (Form && Form->ProgBar->isVisible())
            Form->ProgBar->setValue(std::clamp(percent, 0, 100));
    }
    bool Running() const override
    {
        // Form is a QPointer and turns null if the window is destroyed during a check; the answer
        // then falls back to Shown.
        if (!Form)
            return Shown;
        // Hiding the window, or Esc in it, is how the user cancels.
        return Form->isVisible() && !Form->Cancelled;
    }
    void End() override
    {
        Shown = false;
        if (!Form)
            return;
        Form->hide();
        Form->Panel->setText(Remembered);
    }

private:
    QPointer<TForm_Wait> Form;
    QString Remembered;
    bool Shown = false;
};

// Strips the mnemonic marks, so that "Parts &list" becomes "Parts list". Every ampersand goes, a
// doubled one too.
QString WithoutAmpersand(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// A text of the settings window (the language's line while that window waits to be built), or the
// English one while that window does not show it.
QString SettingsCaption(const char *path, const char *english)
{
    const QString at = QString::fromLatin1(path);
    // A live component is asked first, its tooltip before its text. Only when there is none are
    // the language's lines read, in the same order: Hint, then Caption. A live widget with neither
    // text leads straight to the English words.
    if (QObject *found = FindLiveComponentByPath(at)) {
        if (auto *widget = qobject_cast<QWidget *>(found)) {
            if (!widget->toolTip().isEmpty())
                return widget->toolTip();
            const QVariant text = widget->property("text");
            if (text.isValid() && !text.toString().isEmpty())
                return WithoutAmpersand(text.toString());
        }
    } else {
        for (const QString &property : {QStringLiteral("Hint"), QStringLiteral("Caption")})
            if (const std::optional<QString> text = ShownComponentText(at, property); text && !text->isEmpty())
                return WithoutAmpersand(*text);
    }
    return QString::fromUtf8(english);
}

} // namespace ShellWiringImpl

// The members are built in the order the header declares them, which Checker relies on: it takes a
// reference to *Wait, so Wait must exist before it and outlive it. Being a Qt child of the window,
// the object is deleted with the window.
TShellWiring::TShellWiring(TForm_Main &window)
    : QObject(&window), Window(window), Wait(std::make_unique<ShellWiringImpl::TWaitWindowDisplay>()),
      DownloadWindows(std::make_unique<TUpdateDownloadWindows>(window)),
      Checker(std::make_unique<TUpdateChecker>(*Wait)), UpdatePolicy(UpdateFetchPolicy())
{
    setObjectName(QStringLiteral("ShellWiring"));
    // The checker gets a plain pointer; the windows stay owned by this object, so every new
    // checker must be given it again.
    Checker->DownloadWindows = DownloadWindows.get();
    ExitFetchPolicy.TimeoutMs = ExitMessageTimeoutMs;
    ExitFetchPolicy.MaxBytes = ExitMessageListMaxBytes;
    // The callback reads the Checker member when it runs instead of holding on to one checker, so
    // it also works after SetUpdateFetchPolicy has replaced it.
    Daily = std::make_unique<TDailyUpdateCheck>([this](const QString &text) { Checker->CheckForUpdates(false, text); });
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions. Daily is destroyed before Checker, which its
// callback uses.
TShellWiring::~TShellWiring() = default;

void TShellWiring::SetUpdateFetchPolicy(const TFetchPolicy &policy)
{
    // A running daily check must end first: its callback uses the Checker that is destroyed two
    // steps further on.
    Daily->WaitForEnd();
    UpdatePolicy = policy;
    Checker = std::make_unique<TUpdateChecker>(*Wait, policy);
    Checker->DownloadWindows = DownloadWindows.get();
    Daily = std::make_unique<TDailyUpdateCheck>([this](const QString &text) { Checker->CheckForUpdates(false, text); },
                                                policy);
}

bool TShellWiring::IsBusy() const
{
    bool busy = false;
    const QMetaObject *meta = Window.metaObject();
    // Asks through the meta-object, so a window without an invokable IsBusy() simply counts as not
    // busy. The direct connection makes the call at once, which the returned value needs.
    if (meta->indexOfMethod("IsBusy()") >= 0)
        QMetaObject::invokeMethod(&Window, "IsBusy", Qt::DirectConnection, Q_RETURN_ARG(bool, busy));
    return busy;
}

void TShellWiring::CheckForUpdates1Click()
{
    Checker->CheckForUpdates(true);
}

void TShellWiring::StartDailyCheck()
{
    const QString address = UpdateDescriptionAddress();
    // The check at start would silently never reach a plain address: the user who asked for it learns
    // why, once a run.
    if (!address.isEmpty() && !FetchAllowed(QUrl(address), UpdatePolicy)) {
        if (Settings.AutoCheckForUpdates && !UnsafeAddressReported) {
            // The flag is set before the message box opens, so that a timer firing while the box
            // is up does not bring a second one.
            UnsafeAddressReported = true;
            ShowMessageEx(UnsafeUpdateAddressText(address), TMsgDlgType::mtError, mbOKOnly);
        }
        return;
    }
    // An empty address also gets here, as the policy test above applies only to an address that is
    // set.
    Daily->Start(address, UpdateDateFileName());
}

void TShellWiring::OpenPage(const QString &address, const QString &failureText)
{
    if (address.isEmpty()) {
        ShowMessageEx(AddressNotSetUpText(), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    // ShellOpen's result is read like that of the Windows ShellExecute call: values above 32 mean
    // success, 32 and below are errors.
    if (ShellOpen(address) <= 32)
        ShowMessageEx(failureText, TMsgDlgType::mtError, mbOKOnly);
}

void TShellWiring::Documentation1Click()
{
    if (IsBusy())
        return;
    OpenPage(HelpPageAddress(ConfiguredAddress(MakerSiteKey), TrackLibraries().RunMode().On(), CurrentLanguage,
                             GetVersionText()),
             Translate(QStringLiteral("$eCannotShowHelp")));
}

void TShellWiring::WebSite1Click()
{
    OpenPage(ConfiguredAddress(ShopSiteKey),
             ReplaceFirstMakerWord(Translate(QStringLiteral("$eCannotShowSite")), QStringLiteral("Kavro")));
}

void TShellWiring::LTP_Site1Click()
{
    OpenPage(GalleryPageAddress(ConfiguredAddress(MakerSiteKey), CurrentLanguage),
             ReplaceFirstMakerWord(Translate(QStringLiteral("$eCannotShowLayoutsSite")), QStringLiteral("Kavro")));
}

// ---- the products menu ------------------------------------------------------------------------

namespace ShellWiringImpl {

// Recurses through the table: a row with children becomes a submenu and its own page is not used,
// while a row without children becomes an item that can be clicked.
void AddProductRows(TShellWiring &shell, QMenu &menu, const std::vector<TProductsMenuRow> &rows,
                    const QString &productSite)
{
    for (const TProductsMenuRow &row : rows) {
        if (!row.Children.empty()) {
            AddProductRows(shell, *menu.addMenu(row.Caption), row.Children, productSite);
            continue;
        }
        QAction *leaf = menu.addAction(row.Caption);
        // The status tip is the only place the address is kept; ProductsMenuItemClick reads it
        // back from there. It is worked out once, when the menu is built.
        leaf->setStatusTip(ProductPageAddress(productSite, row.Page));
        QObject::connect(leaf, &QAction::triggered, &shell, [&shell, leaf] { shell.ProductsMenuItemClick(leaf); });
    }
}

} // namespace ShellWiringImpl

void TShellWiring::BuildProductsMenu()
{
    // The menu is built once per shell; a second call would otherwise add a second one to the bar.
    if (ProductsMenu)
        return;
    QMenuBar *bar = Window.menuBar();
    auto *menu = new QMenu(ProductsMenuCaption, &Window);
    ProductsMenu = menu;
    menu->setObjectName(QStringLiteral("Layouts1_dntr_Menu"));
    menu->menuAction()->setObjectName(QStringLiteral("Layouts1_dntr_"));
    // Right after Tools, so before the (hidden) Language menu and Help.
    const QList<QAction *> items = bar->actions();
    QAction *before = nullptr;
    const QMenu *toolsMenu = Window.OwnControls().ToolsMenu;
    const qsizetype tools = toolsMenu ? items.indexOf(toolsMenu->menuAction()) : -1;
    // With Tools at index 3 of 6 items, the menu goes before item 4. When Tools is missing or
    // last, `before` stays null and Qt appends the menu at the end of the bar.
    if (tools >= 0 && tools + 1 < items.size())
        before = items[tools + 1];
    bar->insertMenu(before, menu);
    ShellWiringImpl::AddProductRows(*this, *menu, ProductsMenuRows(), ConfiguredAddress(ProductPageKey));
}

void TShellWiring::ProductsMenuItemClick(QAction *item)
{
    const QString address = item ? item->statusTip() : QString();
    if (address.isEmpty()) {
        ShowMessageEx(AddressNotSetUpText(), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    // Only web pages are handed to the shell: a hint never opens a local file or program.
    if (!IsWebPageAddress(address) || ShellOpen(address) <= 32)
        ShowMessageEx(Translate(QStringLiteral("$eCannotShowWebPage")), TMsgDlgType::mtError, mbOKOnly);
}

// ---- the Tools submenus ------------------------------------------------------------------------

void TShellWiring::About1Click()
{
    // The local reference lets the callback capture the window itself and not this object.
    TForm_Main &window = Window;
    if (auto *form = qobject_cast<TForm_About *>(FindComponentByPath(QStringLiteral("Form_About")))) {
        form->ClickMainMenuItem = [&window](const QString &name) { window.ClickMenuItem(name); };
        form->UpdateCheckItem = window.OwnItems().CheckForUpdates;
        ShowAboutWindow(*form);
    }
}

void TShellWiring::Tools1Click()
{
    BuildPartsListMenu();
    BuildFlexConversionMenu();
}

void TShellWiring::BuildPartsListMenu()
{
    using namespace ShellWiringImpl;
    QAction *item = Window.OwnItems().PartsList;
    if (!item)
        return;
    TPartsListMenuInput input;
    // The toggle is the last entry, and its check mark must be read before clear() below deletes
    // it; otherwise a choice made since the last opening would be lost.
    if (PartsListMenu && !PartsListMenu->actions().isEmpty())
        input.RememberedGroup = PartsListMenu->actions().constLast()->isChecked();
    input.TrainMode = TrackLibraries().RunMode().On();
    input.SectionTitle = SettingsCaption("Form_Settings.TS_PartsList", "Parts list");
    input.ContentsEntries = PartsListContentsEntries();
    input.GroupCaption = SettingsCaption("Form_Settings.CB_PartsListGroupByLayers", "Group by layers");
    input.ContentsSetting = Settings.PartsListContents;
    input.GroupSetting = Settings.PartsListGroupByLayers;
    // The leading :: is needed, because inside the class the plain name means this method and not
    // the free function that works out the entries.
    const TPartsListMenu menu = ::BuildPartsListMenu(input);
    // In the train-running mode the item lists the rolling stock itself: the submenu goes with its arrow,
    // or the item would open nothing.
    if (input.TrainMode) {
        PlainPartsListItem();
        return;
    }
    // Clearing deletes the old sub-items together with their connections, so repeated openings do
    // not pile up handlers.
    if (PartsListMenu)
        PartsListMenu->clear();
    item->setText(menu.Caption);
    if (menu.Entries.empty()) {
        item->setMenu(nullptr);
        return;
    }
    if (!PartsListMenu) {
        PartsListMenu = new QMenu(&Window);
        PartsListMenu->setObjectName(QStringLiteral("PartsList1_dntr_Menu"));
    }
    for (const TToolsMenuEntry &entry : menu.Entries) {
        if (entry.Separator) {
            PartsListMenu->addSeparator();
            continue;
        }
        QAction *sub = PartsListMenu->addAction(entry.Caption);
        if (entry.Toggle) {
            // The toggle's check mark inverts on each click (ToggleCheckItemClick).
            sub->setObjectName(QStringLiteral("PartsListGroupByLayers1"));
            sub->setCheckable(true);
            sub->setChecked(entry.Checked);
            continue;
        }
        sub->setProperty("Tag", entry.Tag);
        // The parts list reads the kind from the Tag of the item that ran it.
        connect(sub, &QAction::triggered, item, [item, tag = entry.Tag] {
            // The Tag holds the kind only while the command runs. For an entry with Tag 2, the
            // handlers called by trigger() read 2, and afterwards the item is back at 0, so the
            // choice does not stick to a later run.
            item->setProperty("Tag", tag);
            item->trigger();
            item->setProperty("Tag", 0);
        });
    }
    item->setMenu(PartsListMenu);
}

void TShellWiring::PlainPartsListItem()
{
    QAction *item = Window.OwnItems().PartsList;
    if (!item)
        return;
    if (PartsListMenu)
        PartsListMenu->clear();
    // Detaching the submenu does not delete it: the menu belongs to the window, and
    // BuildPartsListMenu fills it again when needed.
    item->setMenu(nullptr);
    item->setText(ShellWiringImpl::SettingsCaption("Form_Settings.TS_PartsList", "Parts list"));
}

void TShellWiring::BuildFlexConversionMenu()
{
    QAction *item = Window.OwnItems().ConvertToFlex;
    if (!item)
        return;
    // The first call also makes the item's own connection. Keeping it inside this test prevents
    // one more conversion run per click after each opening of the menu.
    if (!FlexMenu) {
        FlexMenu = new QMenu(&Window);
        FlexMenu->setObjectName(QStringLiteral("ConvertSectionalToFlexTracksMenu"));
        // An item without sub-items runs itself: the command then says why there is nothing to choose.
        connect(item, &QAction::triggered, this, [this, item] {
            // The item acts by itself only while it has no submenu; it then passes the -1 set
            // below, meaning that no part was chosen.
            if (!item->menu() && ConvertSectionalToFlexTracks)
                ConvertSectionalToFlexTracks(item->property("Tag").toInt());
        });
    }
    FlexMenu->clear();
    const bool anySelected = Window.Railway().SelectedRailCount() > 0;
    const std::vector<TToolsMenuEntry> entries = ::BuildFlexConversionMenu(TrackLibraries().LibraryParts, anySelected);
    item->setProperty("Tag", -1);
    // With no entries the submenu is taken off, which is what turns the item into a command that
    // runs itself.
    item->setMenu(entries.empty() ? static_cast<QMenu *>(nullptr) : FlexMenu);
    for (const TToolsMenuEntry &entry : entries) {
        QAction *sub = FlexMenu->addAction(entry.Caption);
        sub->setProperty("Tag", entry.Tag);
        sub->setEnabled(bool(ConvertSectionalToFlexTracks));
        connect(sub, &QAction::triggered, this, [this, tag = entry.Tag] {
            // Tested again at the click, since the function may have been changed after the menu
            // was built.
            if (ConvertSectionalToFlexTracks)
                ConvertSectionalToFlexTracks(tag);
        });
    }
}

// ---- the message at close ------------------------------------------------------------------------

QImage TShellWiring::DecodeMessagePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Qt keeps this limit, in megabytes, for the whole program, so it also applies to images read
    // elsewhere after this call.
    reader.setAllocationLimit(ExitMessagePictureMaxMegabytes);
    // The size is asked for before the picture is decoded, so an oversized one is refused without
    // allocating its pixels: 4000 by 4000 passes, 4001 by 10 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4000 || size.height() > 4000)
        return QImage();
    return reader.read();
}

void TShellWiring::ShowExitMessage(TForm_Bye &bye)
{
    // Cleared first, so that an early return for a missing address or a failed fetch leaves no
    // lines of an earlier call and the caller shows no dialog.
    ExitMessages.clear();
    const QString address = ExitMessagesAddress();
    if (address.isEmpty())
        return;
    const TFetchResult list = FetchUrl(QUrl(address), ExitFetchPolicy);
    if (!list.Ok())
        return;
    // Both line endings give the same lines: "a\r\nb" and "a\nb" each become "a" and "b". Even an
    // empty answer splits into one empty line, so the list is emptied explicitly below when no
    // message is selected.
    ExitMessages = QString::fromUtf8(list.Data).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const std::optional<TExitMessage> message = SelectExitMessage(
        ExitMessages, ExitMessageProgramVersion,
        [this](int module) {
            // An extension module counts as installed when the Extensions menu holds its item.
            for (QAction *action : Window.findChildren<QAction *>())
                if (action->property("ExtensionModule").toInt() == module && module > 0)
                    return true;
            return false;
        },
        [](const QString &id) { return HasReminder(id); });
    if (!message) {
        ExitMessages.clear();
        return;
    }
    // A copy, so that the picture's larger or smaller byte cap does not carry over to the next
    // list fetch; the time-out stays the same.
    TFetchPolicy picturePolicy = ExitFetchPolicy;
    picturePolicy.MaxBytes = ExitMessagePictureMaxBytes;
    const TFetchResult picture = FetchUrl(QUrl(message->PictureUrl), picturePolicy);
    // A picture that cannot be fetched or read leaves the firm's picture; the dialog is still shown.
    bye.ShowExitMessage(*message, picture.Ok() ? DecodeMessagePicture(picture.Data) : QImage());
}

// ---- wiring ------------------------------------------------------------------------------------

TShellWiring *WireShellCommands(TForm_Main &window)
{
    auto *shell = new TShellWiring(window);
    // The Help menu's items run the shell's commands through the command table.
    window.Wired().Shell = shell;
    shell->ConvertSectionalToFlexTracks = [&window](int partIndex) { ConvertSectionalToFlexTracksClick(window, partIndex); };
    shell->BuildProductsMenu();
    // The File menu is hooked up as well as Tools; either one rebuilds both submenus just before
    // it appears. A menu that does not exist is skipped.
    for (QMenu *menu : {window.OwnControls().ToolsMenu.data(), window.OwnControls().FileMenu.data()})
        if (menu)
            QObject::connect(menu, &QMenu::aboutToShow, shell, &TShellWiring::Tools1Click);
    // Every firing of the library-notice timer also starts the daily update check.
    if (QTimer *notices = window.OwnTimers().LibMsg)
        QObject::connect(notices, &QTimer::timeout, shell, &TShellWiring::StartDailyCheck);
    // Returns true only when a message was put into the dialog. A window of another kind, or one
    // that is not armed, is answered with false before anything is fetched.
    window.ExitMessageStep = [shell](QWidget *byeWindow) {
        auto *bye = qobject_cast<TForm_Bye *>(byeWindow);
        if (!bye || !bye->Armed())
            return false;
        shell->ShowExitMessage(*bye);
        return !shell->ExitMessages.isEmpty();
    };
    return shell;
}

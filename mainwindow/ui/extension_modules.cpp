#include "mainwindow/ui/extension_modules.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/exception_report.h"
#include "mainwindow/plan_commands.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/shell_wiring.h"
#include "mainwindow/ui/train_mode.h"
#include "mainwindow/web_links.h"

namespace ExtensionModulesImpl {

const QString ObjectName = QStringLiteral("ExtensionModules");
// The message key a module item's caption comes from, when its file names one.
const char *const CaptionKeyProperty = "CaptionKey";

// A text of the language files, or the English text while no language file gave one (a window made
// before the language is loaded).
QString TextOrEnglish(const QString &key, const QString &english)
{
    const QString text = Translate(key);
    return text == MissingTranslationText ? english : text;
}

QString ExtensionsCaption()
{
    if (CurrentLanguage == 1)
        return QString::fromUtf8("Разширения");
    return TextOrEnglish(QStringLiteral("Form_Main.Extensions1.Caption"), QStringLiteral("Extensions"));
}

QString BrowseCaption()
{
    if (CurrentLanguage == 1)
        return QString::fromUtf8("Преглед на разширенията");
    return TextOrEnglish(QStringLiteral("Form_Main.BrowseForExt1.Caption"), QStringLiteral("Browse extensions"));
}

// The maker's page of extensions below its site; empty when no site is set up.
QString ExtensionsPageAddress()
{
    QString site = ConfiguredAddress(MakerSiteKey);
    if (site.isEmpty())
        return site;
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site + QStringLiteral("index.php?page=extensions&app=kavro&l=") + LanguageCodeOf(CurrentLanguage).toLower();
}

// A component name as the window's names are made: a letter or "_", then letters, digits and "_".
bool IsValidComponentName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

// Whether a names list holds the name as a whole line, in any letter case (trailing blanks count).
bool ListHolds(const QStringList &names, const QString &name)
{
    for (const QString &line : names)
        if (line.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The value of the first "key=value" line of a names list whose key is the name, in any letter case.
std::optional<QString> ListValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at >= 0 && QStringView(line).left(at).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(at + 1);
    }
    return std::nullopt;
}

// Hides a menu item for the time of the mode; an item hidden already is left alone, so that leaving
// the mode never shows an item the window itself keeps hidden.
void HideForModule(QAction *item)
{
    if (!item->isVisible())
        return;
    item->setVisible(false);
    item->setProperty(ModuleHiddenProperty, true);
}

QList<QAction *> ChildrenOf(const QAction *item)
{
    const QMenu *menu = item->menu();
    return menu ? menu->actions() : QList<QAction *>();
}

// Everything the opening shows and keeps, put back whatever way the opening ends.
class TOpeningScope {
public:
    explicit TOpeningScope(TForm_Main &window) : Window(window)
    {
        Wait = qobject_cast<TForm_Wait *>(FindComponentByPath(QStringLiteral("Form_Wait")));
        if (Wait)
            SavedPanelText = Wait->Panel->text();
    }
    ~TOpeningScope()
    {
        if (Wait) {
            Wait->hide();
            Wait->Panel->setText(SavedPanelText);
            if (TextShown)
                Wait->L_Text->hide();
        }
        if (TPlanViewWidget *view = Window.PaintBox())
            view->update();
    }
    void ShowWait(const QString &caption)
    {
        if (!Wait)
            return;
        Wait->Panel->setText(ShownFileText(caption));
        Wait->show();
        QApplication::processEvents();
    }
    void ShowWaitText(const QString &text)
    {
        if (!Wait || !Wait->isVisible())
            return;
        Wait->L_Text->setText(ShownFileText(text));
        Wait->L_Text->show();
        TextShown = true;
        QApplication::processEvents();
    }

private:
    TForm_Main &Window;
    QPointer<TForm_Wait> Wait;
    QString SavedPanelText;
    bool TextShown = false;
};

} // namespace ExtensionModulesImpl

TExtensionModules::TExtensionModules(TForm_Main &window)
    : QObject(&window), UserFolder(ModulesFolder()), ShippedFolder(ShippedModulesFolder()), Window(window)
{
    setObjectName(ExtensionModulesImpl::ObjectName);
    Pause = [](int ms) { QThread::msleep(ms); };
    // Each file is read by a task of its own; several run side by side.
    Readers.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
        hooks.RefreshModuleCaptions = [this] { RefreshModuleCaptions(); };
        return hooks;
    }());
}

TExtensionModules::~TExtensionModules()
{
    TDerivedTextHooks hooks = SetDerivedTextHooks({});
    hooks.RefreshModuleCaptions = nullptr;
    SetDerivedTextHooks(hooks);
    // Readers still running hand their results to this object: they end before it goes, and what they
    // posted goes with it.
    Readers.clear();
    Readers.waitForDone();
}

// ---- loading ---------------------------------------------------------------------------------------

void TExtensionModules::LoadExtensionModules()
{
    if (Started)
        return;
    Started = true;
    Files = FindAllModuleFiles(UserFolder, ShippedFolder);
    BuildExtensionsMenu();
    if (Files.isEmpty()) {
        emit ModulesLoaded();
        return;
    }
    // The first reader starts at once, each next one a stagger later; the window's first show goes on.
    Stagger = new QTimer(this);
    Stagger->setInterval(StaggerMs);
    connect(Stagger, &QTimer::timeout, this, [this] { StartNextReader(); });
    StartNextReader();
    if (!Files.isEmpty())
        Stagger->start();
}

bool TExtensionModules::Loading() const
{
    return !Files.isEmpty() || Pending > 0;
}

void TExtensionModules::BuildExtensionsMenu()
{
    using namespace ExtensionModulesImpl;
    auto *menu = new QMenu(ExtensionsCaption(), &Window);
    menu->setObjectName(ExtensionsMenuName + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(ExtensionsMenuName);
    const QMenu *help = Window.OwnControls().HelpMenu;
    Window.menuBar()->insertMenu(help ? help->menuAction() : nullptr, menu);
    Window.RegisterAction(menu->menuAction());

    QAction *anchor = menu->addSeparator();
    anchor->setObjectName(ExtensionsAnchorName);
    QAction *browse = menu->addAction(BrowseCaption());
    browse->setObjectName(BrowseForExtName);
    Window.RegisterAction(browse);
    connect(browse, &QAction::triggered, this, [this, browse] {
        // The shell's web-link handler opens the page its item's hint names, or says it is not set up.
        browse->setStatusTip(ExtensionsPageAddress());
        if (TShellWiring *shell = Window.Wired().Shell)
            shell->ProductsMenuItemClick(browse);
    });
    Menu = menu;
}

void TExtensionModules::StartNextReader()
{
    if (Files.isEmpty()) {
        if (Stagger)
            Stagger->stop();
        return;
    }
    const QString path = Files.takeFirst();
    if (Files.isEmpty() && Stagger)
        Stagger->stop();
    ++Pending;
    Readers.start([this, path] {
        std::optional<TModuleHeader> header;
        if (const std::optional<QStringList> lines = ReadModuleLines(path))
            header = CheckModule(TModuleText(*lines));
        // The item is made and inserted on the main thread, where the menu and the window's names live.
        QMetaObject::invokeMethod(
            this, [this, path, header] { InsertModuleItem(path, header); }, Qt::QueuedConnection);
    });
}

bool TExtensionModules::NameInUse(const QString &name) const
{
    if (Window.objectName().compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const QObject *child : Window.findChildren<QObject *>())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TExtensionModules::InsertModuleItem(const QString &path, const std::optional<TModuleHeader> &header)
{
    using namespace ExtensionModulesImpl;
    --Pending;
    QAction *anchor = nullptr;
    if (Menu)
        for (QAction *item : Menu->actions())
            if (item->objectName() == ExtensionsAnchorName) {
                anchor = item;
                break;
            }
    const QString name = header ? header->Name + QStringLiteral("1_dntr_") : QString();
    if (header && anchor && IsValidComponentName(name) && !NameInUse(name)) {
        // A caption that names a message key takes its text from the language files.
        const QString caption = header->Caption.startsWith(QLatin1Char('$')) ? Translate(header->Caption)
                                                                               : header->Caption;
        auto *item = new QAction(caption, &Window);
        item->setObjectName(name);
        if (caption != header->Caption)
            item->setProperty(CaptionKeyProperty, header->Caption);
        item->setToolTip(path + QLatin1Char('*'));
        item->setProperty("Tag", header->Kind);
        item->setProperty("ExtensionModule", header->Kind);
        item->setProperty("ModuleName", header->Name);
        connect(item, &QAction::triggered, this, [this, item] { OpenModule(item); });
        Menu->insertAction(anchor, item);
        Window.RegisterAction(item);
    }
    if (!Loading())
        emit ModulesLoaded();
}

void TExtensionModules::RefreshModuleCaptions()
{
    using namespace ExtensionModulesImpl;
    if (!Menu)
        return;
    TTrainMode &trainMode = Window.TrainMode();
    for (QAction *item : Menu->actions()) {
        const QString key = item->property(CaptionKeyProperty).toString();
        if (key.isEmpty())
            continue;
        item->setText(Translate(key));
        if (ProgramRunMode().On() && item == RunningHost.data())
            trainMode.ShowModuleCaption(WithoutFirstAmpersand(item->text()));
    }
}

// ---- opening a module ------------------------------------------------------------------------------

void TExtensionModules::OpenModule(QAction *item)
{
    using namespace ExtensionModulesImpl;
    if (!item || !Menu || !Menu->actions().contains(item))
        return;
    const int32_t kind = item->property("Tag").toInt();
    if (kind != ModuleKindTrainRunning && kind != ModuleKindAddOn)
        return;
    const TRunMode &mode = TrackLibraries().RunMode();
    // The mode's set-up runs once between two leavings: a second opening would add its items twice.
    if (kind == ModuleKindTrainRunning && mode.On())
        return;
    TTrainMode &trainMode = Window.TrainMode();
    TRailway &plan = Window.Railway();

    // The editor's running operation ends as Esc ends it; nothing stays selected or current.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    Window.PlanKeyPress(&escape);
    plan.DeselectAll();
    plan.SetCurrentFreePointIndex(-1);
    plan.SetStartPointShown(false);
    Window.SetStatusText(QString(), -1);
    if (QAction *toolbox = Window.OwnItems().Toolbox; toolbox && toolbox->isChecked()) {
        toolbox->trigger();
        toolbox->setProperty("Tag", 1);
    }

    const QString caption = WithoutFirstAmpersand(item->text());
    trainMode.OpenModuleCaption = caption;

    // A module that did not open the mode leaves no name or caption behind.
    const auto forgetUnlessOpen = [&mode, &trainMode] {
        if (mode.On())
            return;
        trainMode.OpenModuleName.clear();
        trainMode.OpenModuleCaption.clear();
    };
    TOpeningScope scope(Window);
    scope.ShowWait(caption);
    try {
        const QString path = item->toolTip().section(QLatin1Char('*'), 0, 0);
        const std::optional<QStringList> lines = ReadModuleLines(path);
        if (!lines)
            throw EKavroError(QStringLiteral("Cannot open file \"%1\".").arg(ShownFileText(path, MaxShownPathLength)));
        const TModuleText text(*lines);
        trainMode.OpenModuleName = text.Value(QStringLiteral("ModName"));

        if (text.HasKey(QStringLiteral("ModMinReqVer")) &&
            StrToFloatDot(text.Value(QStringLiteral("ModMinReqVer"))) > ProgramModuleVersion) {
            // Refused silently while the splash still shows.
            const QTimer *splash = Window.OwnTimers().HideSplash;
            if (splash && splash->property("Tag").toInt() == 1)
                ShowMessageEx(TranslateFormat(QStringLiteral("$iNewerVerRequired"), {QStringLiteral("Kavroplan")}),
                              TMsgDlgType::mtInformation, mbOKOnly);
            forgetUnlessOpen();
            return;
        }

        trainMode.ModuleSettingsList.clear();
        for (const QString &line : text.Block(QStringLiteral("ModuleSettings")).value_or(QStringList()))
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
                trainMode.ModuleSettingsList.append(line);
        if (const std::optional<QString> note = ListValue(trainMode.ModuleSettingsList, QStringLiteral("ME")))
            scope.ShowWaitText(*note);

        ApplyModuleDeclarations(text);

        if (kind == ModuleKindTrainRunning) {
            if (TLibraryPanel *panel = Window.LibraryPanel())
                panel->NameLabel()->clear();
            QApplication::processEvents();
            trainMode.EnterTrainRunningMode();
            RunningHost = mode.On() ? item : nullptr;
        } else {
            Pause(250);
            // The host runs when the mode is on and was opened by a module item still in the menu.
            const bool hostRuns = mode.On() && RunningHost && Menu->actions().contains(RunningHost.data());
            Pause(250);
            const QString runsWith = text.Value(QStringLiteral("ModRunsWith"));
            if (hostRuns) {
                QString message = Translate(QStringLiteral("$ModHostRunning"));
                if (text.HasKey(QStringLiteral("ModRunsWith")))
                    message += QStringLiteral("\n\n") + Translate(QStringLiteral("$ModRunsWith")) +
                               QLatin1Char(' ') + ShownFileText(runsWith);
                ShowMessageEx(message, TMsgDlgType::mtInformation, mbOKOnly, 0, 0, ShownFileText(caption), 1);
            } else {
                ShowMessageEx(Translate(QStringLiteral("$ModHostMissing")) + QStringLiteral("\n\n(") + ShownFileText(runsWith) +
                                  QLatin1Char(')'),
                              TMsgDlgType::mtWarning, mbOKOnly, 0, 0, ShownFileText(caption));
            }
        }

        Window.SetStatusText(QString(), 1);
        Window.SetStatusText(QString(), -1);
        forgetUnlessOpen();
        if (TCommandWiring *commands = Window.Wired().Commands) {
            // In the mode the title names the module opened last, an add-on included.
            if (mode.On()) {
                commands->PlanCommands().ModuleName = trainMode.OpenModuleName;
                commands->PlanCommands().ModuleCaption = trainMode.OpenModuleCaption;
            }
            commands->PlanCommands().UpdateCaption();
        }
        Window.UpdateEditCommands();
        const TPlanView &view = Window.View();
        trainMode.ModeStartView = {double(view.OffsetX), double(view.OffsetY), view.Zoom};
        if (mode.On() && Settings.FitToScreenAtStart)
            if (QAction *fit = Window.OwnItems().ZoomToFit)
                fit->trigger();
        Pause(250);
    } catch (const std::exception &error) {
        forgetUnlessOpen();
        AppException(ExceptionMessage(error), 0);
    }
}

void TExtensionModules::ApplyModuleDeclarations(const TModuleText &text)
{
    using namespace ExtensionModulesImpl;
    QMenuBar *bar = Window.menuBar();

    if (const std::optional<QStringList> kept = text.Block(QStringLiteral("PreservedMenuItems"))) {
        for (QAction *top : bar->actions()) {
            const bool listed = ListHolds(*kept, top->objectName());
            if (!listed && !top->isSeparator()) {
                HideForModule(top);
                continue;
            }
            for (QAction *child : ChildrenOf(top))
                if (!ListHolds(*kept, child->objectName()) && !child->isSeparator())
                    HideForModule(child);
        }
    }

    if (const std::optional<QStringList> removed = text.Block(QStringLiteral("RemovedMenuItems"))) {
        // Taken out of the menus only: the window still owns them, and leaving the mode does not put
        // them back.
        for (QAction *top : bar->actions()) {
            if (ListHolds(*removed, top->objectName()) && !top->isSeparator()) {
                bar->removeAction(top);
                continue;
            }
            if (QMenu *menu = top->menu())
                for (QAction *child : menu->actions())
                    if (ListHolds(*removed, child->objectName()) && !child->isSeparator())
                        menu->removeAction(child);
        }
    }

    if (const std::optional<QStringList> renamed = text.Block(QStringLiteral("RenamedMenuItems"))) {
        for (QAction *top : bar->actions()) {
            if (const std::optional<QString> key = ListValue(*renamed, top->objectName()))
                top->setText(Translate(*key));
            for (QAction *child : ChildrenOf(top))
                if (const std::optional<QString> key = ListValue(*renamed, child->objectName()))
                    child->setText(Translate(*key));
        }
    }

    if (const std::optional<QStringList> actions = text.Block(QStringLiteral("RenamedActions"))) {
        for (QAction *action : Window.ActionList()) {
            const std::optional<QString> keys = ListValue(*actions, action->objectName());
            if (!keys)
                continue;
            const qsizetype split = keys->indexOf(QLatin1Char('|'));
            const QString caption = Translate(split < 0 ? *keys : keys->left(split));
            const QString hintKey = split < 0 ? QString() : keys->mid(split + 1);
            action->setText(caption);
            action->setToolTip(hintKey.isEmpty() ? caption : Translate(hintKey));
        }
    }

    if (const std::optional<QStringList> controls = text.Block(QStringLiteral("ControlsVisibility"))) {
        for (QWidget *control : Window.findChildren<QWidget *>())
            if (const std::optional<QString> value = ListValue(*controls, control->objectName()))
                control->setVisible(*value == QLatin1String("1"));
    }
}

// ---- the window's side -----------------------------------------------------------------------------

TExtensionModules &ExtensionModules(TForm_Main &window)
{
    if (TExtensionModules *modules = window.Wired().Modules)
        return *modules;
    auto *modules = new TExtensionModules(window);
    window.Wired().Modules = modules;
    return *modules;
}

void LoadExtensionModules(TForm_Main &window)
{
    ExtensionModules(window).LoadExtensionModules();
}

void RestoreModuleHiddenItems(TForm_Main &window)
{
    const auto restore = [](QAction *item) {
        if (item->isVisible() || !item->property(ModuleHiddenProperty).toBool())
            return;
        item->setProperty(ModuleHiddenProperty, QVariant());
        item->setVisible(true);
    };
    for (QAction *top : window.menuBar()->actions()) {
        restore(top);
        for (QAction *child : ExtensionModulesImpl::ChildrenOf(top))
            restore(child);
    }
}

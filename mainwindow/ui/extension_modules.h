#pragma once
/** @file extension_modules.h The Extensions menu of the main window: built at the window's first show, it
 *  gets one item per valid module file, read on worker tasks and inserted on the main thread; clicking an
 *  item opens its module (the module's menu, action and control declarations applied, then the
 *  train-running mode entered or the add-on's host looked for). */
#include <cstdint>
#include <functional>
#include <optional>

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "simulation/module_file.h"

class QAction;
class QTimer;
class TForm_Main;

/** Component names of the Extensions menu's own items. */
inline const QString ExtensionsMenuName = QStringLiteral("Extensions1");
inline const QString ExtensionsAnchorName = QStringLiteral("ExtensionsAnchor1");
inline const QString BrowseForExtName = QStringLiteral("BrowseForExt1");
/** The program's own version number, which a module's "ModMinReqVer" is compared with. */
inline constexpr int32_t ProgramModuleVersion = 2002;
/** The property a main-menu item hidden by an opened module carries until the mode is left. */
inline const char *const ModuleHiddenProperty = "ModuleHidden";

/** The Extensions menu and the module items of one main window; a Qt child of the window
 *  ("ExtensionModules"). */
class TExtensionModules : public QObject {
    Q_OBJECT
public:
    explicit TExtensionModules(TForm_Main &window);
    ~TExtensionModules() override;

    /** The folders the modules are read from; a test points them elsewhere before the window is shown. */
    QString UserFolder;
    QString ShippedFolder;
    /** Milliseconds between the starts of two readers. */
    int StaggerMs = 40;
    /** Blocks the window for the pauses of opening a module (milliseconds); tests replace it. */
    std::function<void(int ms)> Pause;

    /** Builds the Extensions menu and starts reading the module files, once; later calls do nothing. */
    void LoadExtensionModules();
    /** Returns the Extensions menu, none before it is built. */
    QMenu *ExtensionsMenu() const { return Menu; }
    /** Returns whether module files are still to be read or their items to be inserted. */
    bool Loading() const;
    /** Opens the module of an item of the Extensions menu (its click); any other action does nothing. */
    void OpenModule(QAction *item);
    /** Captions again the module items whose caption names a message key, in the current language; the
     *  open train-running module's new caption reaches what repeats it (a language switch). */
    void RefreshModuleCaptions();

signals:
    /** Every module file found at the first show has been read and its item, if any, inserted. */
    void ModulesLoaded();

private:
    void BuildExtensionsMenu();
    void StartNextReader();
    void InsertModuleItem(const QString &path, const std::optional<TModuleHeader> &header);
    bool NameInUse(const QString &name) const;
    void ApplyModuleDeclarations(const TModuleText &text);

    TForm_Main &Window;
    QPointer<QMenu> Menu;
    QPointer<QAction> RunningHost; ///< the module item whose opening entered the train-running mode
    QTimer *Stagger = nullptr;
    QStringList Files;         ///< module files not yet handed to a reader
    int Pending = 0;           ///< readers started whose result has not been handled
    bool Started = false;
    QThreadPool Readers;
};

/** Returns the window's extension modules, made on first use. */
TExtensionModules &ExtensionModules(TForm_Main &window);
/** Builds the window's Extensions menu and starts loading its modules (the window's first show). */
void LoadExtensionModules(TForm_Main &window);
/** Shows again every main-menu item, top-level and one level below, that opening a module hid (leaving
 *  the train-running mode). */
void RestoreModuleHiddenItems(TForm_Main &window);

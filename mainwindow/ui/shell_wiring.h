#pragma once
/** @file shell_wiring.h Connects the main window's shell commands: the manual and daily update checks, the
 *  About window, the web pages of the Help menu, the Tools submenus rebuilt as the menus open, and the
 *  message shown at close. */
#include <functional>
#include <memory>

#include <QImage>
#include <QObject>
#include <QStringList>

#include "mainwindow/exit_messages.h"
#include "platform/download.h"

class QAction;
class QMenu;
class TDailyUpdateCheck;
class TForm_Bye;
class TForm_Main;
class TUpdateChecker;
class TUpdateDownloadWindows;
class IUpdateWaitDisplay;

/** The shell commands of one main window; owned by the window (its Qt child). */
class TShellWiring : public QObject {
    Q_OBJECT
public:
    explicit TShellWiring(TForm_Main &window);
    ~TShellWiring() override;

    /** Runs a manual update check (CheckForUpdates1). */
    void CheckForUpdates1Click();
    /** Starts the daily background check (each firing of the library-notice timer). */
    void StartDailyCheck();
    /** Opens the help page (Documentation1). */
    void Documentation1Click();
    /** Opens the firm's web shop (WebSite1, the About window's link). */
    void WebSite1Click();
    /** Opens the layouts gallery (LTP_Site1). */
    void LTP_Site1Click();
    /** Shows the About window (About1), whose links run the window's menu items. */
    void About1Click();
    /** Rebuilds the parts-list and flexible-track conversion submenus (Tools1Click). */
    void Tools1Click();
    /** Makes the parts-list item the plain command it is when no menu has been opened: without the sub-items
     *  and the chosen kind the editing menus gave it, captioned as the settings' parts-list section names it.
     *  The train-running mode starts and ends with it. */
    void PlainPartsListItem();
    /** Inserts the products menu between Tools and Help and fills it from the products table. */
    void BuildProductsMenu();
    /** Opens the web address held in the hint of a products menu item. */
    void ProductsMenuItemClick(QAction *item);

    /** Fetches the exit-message list and fills the exit dialog; the list is left empty when no message is
     *  to be shown. Bounded by short time-outs, never run while a fetch of the check runs. */
    void ShowExitMessage(TForm_Bye &bye);
    /** The lines of the last fetched list; empty: no exit dialog. */
    QStringList ExitMessages;

    /** Sets the fetch policy of the update checks, manual and daily (tests allow their loopback server). */
    void SetUpdateFetchPolicy(const TFetchPolicy &policy);

    /** The fetch policy of the exit message's list and picture (tests allow their loopback server). */
    TFetchPolicy ExitFetchPolicy;
    /** Runs a sub-item of the flexible-track conversion item with the part's index (none: the items are
     *  shown greyed until the conversion command is installed). */
    std::function<void(int partIndex)> ConvertSectionalToFlexTracks;

    /** Decodes a fetched picture with a size cap; a null image when it is no picture or too large. */
    static QImage DecodeMessagePicture(const QByteArray &bytes);

private:
    bool IsBusy() const;
    void OpenPage(const QString &address, const QString &failureText);
    void BuildPartsListMenu();
    void BuildFlexConversionMenu();

    TForm_Main &Window;
    std::unique_ptr<IUpdateWaitDisplay> Wait;
    std::unique_ptr<TUpdateDownloadWindows> DownloadWindows;
    std::unique_ptr<TUpdateChecker> Checker;
    std::unique_ptr<TDailyUpdateCheck> Daily;
    TFetchPolicy UpdatePolicy;            ///< the policy of both update checks
    bool UnsafeAddressReported = false;   ///< the check at start said once that its address is refused
    QMenu *PartsListMenu = nullptr;
    QMenu *FlexMenu = nullptr;
    QMenu *ProductsMenu = nullptr; ///< owned by the window
};

/** Makes the shell wiring of the main window, whose Help items the command table runs through it. */
TShellWiring *WireShellCommands(TForm_Main &window);

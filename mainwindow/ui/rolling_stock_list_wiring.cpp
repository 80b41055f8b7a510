/** @file rolling_stock_list_wiring.cpp The rolling-stock list command and the selected vehicles'
 *  read-out on the main window. */
#include "mainwindow/ui/rolling_stock_list_wiring.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>

#include "foundation/message_box.h"
#include "foundation/run_mode.h"
#include "foundation/system_routines.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "mainwindow/plan_commands.h"
#include "mainwindow/rolling_stock_list.h"
#include "mainwindow/web_links.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/settings_texts.h"
#include "platform/paths.h"
#include "simulation/rolling_stock.h"
#include "simulation/train_running.h"

namespace RollingStockListWiringImpl {

// The list's own failure text: the same words in every language.
const QString CannotShowList = QStringLiteral("Unable to show the list.");

// The display unit's name as the rulers' corner shows it.
QString UnitCaption(const TForm_Main &window, const TStatusUnits &units)
{
    // A corner that is missing, is no QLabel or has no text falls through to the units flag, so
    // the caption is never empty.
    if (const auto *corner = qobject_cast<const QLabel *>(window.RulerCorner()); corner && !corner->text().isEmpty())
        return corner->text();
    return units.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in");
}

} // namespace RollingStockListWiringImpl

// Works in a fixed order: mode, trains, folder, texts, page, browser. Each step that fails shows a
// message and returns, except that outside the mode it returns silently, so a later step can rely
// on the earlier ones.
void ShowRollingStockList(TForm_Main &window)
{
    using namespace RollingStockListWiringImpl;
    if (!TrackLibraries().RunMode().On())
        return;
    const TRollingStock &stock = window.TrainRunning().Stock;
    // Tested before the folder is made, so an empty stock touches nothing on disk and a page from
    // an earlier list stays as it was.
    if (stock.TrainCount() == 0) {
        ShowMessageEx(Translate(QStringLiteral("$EmptyList")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    // The page goes where the track parts list goes, the data folder's "PL": it stays after the program
    // ends, so that a browser opened later still finds it; the next list replaces it.
    const QString data = GetDataFolder();
    // An empty data folder must stay an empty result: QDir takes an empty path as the current
    // directory, so joining "PL" to it would put the page wherever the program happens to run.
    const QString folder = data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("PL"));
    // mkpath also succeeds when the folder already exists, so a second list passes here as well.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        ShowMessageEx(CannotShowList, TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    TRollingStockPageTexts texts;
    // Without the command wiring the file name keeps the default of the texts structure; the
    // caption below does the same without its command.
    if (TCommandWiring *wiring = window.Wired().Commands)
        texts.PlanFileName = wiring->PlanCommands().FileName;
    if (const QAction *command = window.OwnItems().PartsList)
        texts.Caption = WithoutFirstAmpersand(command->text());
    texts.NameCaption = SettingsWindowText(QStringLiteral("Form_Settings.CB_PartsListName"), QStringLiteral("Caption"), texts.NameCaption);
    texts.NumberCaption = SettingsWindowText(QStringLiteral("Form_Settings.CB_PartsListNumber"), QStringLiteral("Caption"), texts.NumberCaption);
    // The shop's address comes first and the maker's is read only when that is empty; with neither
    // configured the link address stays empty.
    texts.LinkAddress = ConfiguredAddress(ShopSiteKey);
    if (texts.LinkAddress.isEmpty())
        texts.LinkAddress = ConfiguredAddress(MakerSiteKey);

    // The wait cursor spans only the building and writing. Qt stacks override cursors, so every
    // way out between here and the restore needs its own restore, and the restore comes before any
    // message box is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString page = BuildRollingStockPage(CollectRollingStockRows(stock), stock.TrainCount(), texts);
    const TOutputResult written = WriteRollingStockPage(page, folder);
    QApplication::restoreOverrideCursor();
    if (!written.Ok) {
        // The writer's own reason follows the fixed text in brackets after a blank line.
        ShowMessageEx(CannotShowList + QStringLiteral("\n\n(") + written.Message + QLatin1Char(')'),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    // A result below 32 counts as failure to open; the written page stays in the folder even then.
    if (OpenFileInBrowser(QDir(folder).filePath(RollingStockListPageName)) < 32)
        ShowMessageEx(CannotShowList, TMsgDlgType::mtError, mbOKOnly);
}

bool ShowSelectedVehiclesInfo(TForm_Main &window)
{
    if (!TrackLibraries().RunMode().On())
        return false;
    const TRollingStock &stock = window.TrainRunning().Stock;
    const int32_t selected = stock.SelectedCarCount();
    // False tells the caller that nothing was written, so it can show something else.
    if (selected == 0)
        return false;
    // One vehicle is left to the window's information panel; only two or more reach the wheelset
    // text below.
    if (selected == 1) {
        window.UpdateInfoPanel();
        return true;
    }
    // The units are fetched once and serve both the text and its caption, so figures and unit name
    // come from the same setting.
    const TStatusUnits units = CurrentStatusUnits();
    window.SetStatusText(WheelsetInfoText(stock, units, RollingStockListWiringImpl::UnitCaption(window, units)), -1);
    return true;
}

bool ShowSingleVehicleInfo(TForm_Main &window)
{
    if (!TrackLibraries().RunMode().On())
        return false;
    const TRailcar *car = window.TrainRunning().Stock.SingleSelectedCar();
    // The car is dereferenced below, so a null result has to leave here.
    if (!car)
        return false;
    const TStatusUnits units = CurrentStatusUnits();
    window.SetStatusText(VehicleInfoText(*car, units, RollingStockListWiringImpl::UnitCaption(window, units)), -1);
    return true;
}

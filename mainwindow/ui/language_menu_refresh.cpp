/** @file language_menu_refresh.cpp The main window's refresh after a switch from the language menu. */
#include "mainwindow/ui/language_menu_refresh.h"

#include <QPointer>

#include "foundation/ui/language_menu.h"
#include "layout/library_model.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/toolbox_window.h"

namespace LanguageMenuRefreshImpl {

// A weak reference: a window that is gone is not refreshed.
QPointer<TForm_Main> Refreshed;

} // namespace LanguageMenuRefreshImpl

void InstallLanguageMenuRefresher(TForm_Main &window)
{
    LanguageMenuRefreshImpl::Refreshed = &window;
    SetLanguageMenuRefresher([] {
        if (TForm_Main *shown = LanguageMenuRefreshImpl::Refreshed)
            RefreshAfterLanguageMenuSwitch(*shown);
    });
}

void RefreshAfterLanguageMenuSwitch(TForm_Main &window)
{
    TLibraryModel &libraries = TrackLibraries();
    // The palette's lettering follows the interface language.
    window.ApplyPaletteStyle();
    // The simulation mode keeps its own menu and bar.
    if (!libraries.RunMode().On()) {
        libraries.DiscoverLibraries(window.LibraryFolder, QStringLiteral("lib"));
        libraries.CheckCurrentLibrary();
        libraries.Listener().FavouritesChanged();
        if (libraries.FiguresTabActive)
            libraries.Listener().FiguresTabShown();
        else
            libraries.ReloadCurrentLibrary();
    }
    window.UpdateEditCommands();
    window.SetStatusText(QString(), -1);
    // The toolbox shows its tool again, with the tool's texts in the new language, and leaves the focus to
    // the main window.
    if (TForm_Toolbox *toolbox = window.Wired().Toolbox; toolbox && toolbox->isVisible()) {
        toolbox->FillToolNames();
        toolbox->ReselectTool();
        window.activateWindow();
    }
}

/** @file figure_menu_wiring.cpp The figure commands of the Edit menu. */
#include "mainwindow/ui/figure_menu_wiring.h"

#include <QAction>

#include "layout/figure_stacking.h"
#include "layout/layer_commands.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

void RefreshAfterEdit(TForm_Main &window)
{
    if (window.PaintBox())
        window.PaintBox()->PlanChanged();
    window.SetStatusText(QString(), -1);
    window.UpdateEditCommands();
}

void ConnectFigureMenu(TForm_Main &window)
{
    const auto connect = [&window](const char *name, auto run) {
        if (QAction *action = window.Action(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, &window, run);
    };
    const auto order = [&window](TFigureStacking how) {
        return [&window, how] {
            // The menu is enabled only where the command can run; a shortcut or a stale menu changes nothing.
            if (ChangeFigureStacking(window.Railway(), how))
                RefreshAfterEdit(window);
        };
    };
    connect("BringToFront1", order(TFigureStacking::BringToFront));
    connect("SendToBack1", order(TFigureStacking::SendToBack));
    connect("PlaceAboveTracks1", order(TFigureStacking::PlaceAboveTracks));
    connect("PlaceUnderTracks1", order(TFigureStacking::PlaceUnderTracks));
    connect("Group1", [&window] { GroupFiguresStep(window.Railway()); });
    connect("UnGroup1", [&window] { UngroupFiguresStep(window.Railway()); });
}

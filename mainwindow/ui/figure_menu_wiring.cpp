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

void RunFigureStacking(TForm_Main &window, TFigureStacking how)
{
    // The menu is enabled only where the command can run; a shortcut or a stale menu changes nothing.
    if (ChangeFigureStacking(window.Railway(), how))
        RefreshAfterEdit(window);
}

void Group1Click(TForm_Main &window)
{
    GroupFiguresStep(window.Railway());
}

void UnGroup1Click(TForm_Main &window)
{
    UngroupFiguresStep(window.Railway());
}

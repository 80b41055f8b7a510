#pragma once
/** @file height_session_support.h A row of H0 straights laid on the program's own main window for the
 *  height tests, and keys sent the way the window system delivers them. */
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "track/straight_rail.h"

namespace HeightSessionSupport {

/** Straights of the given lengths end to end from the origin along +X, linked, as one undo step, fitted
 *  into the view. */
inline void LayStraights(TForm_Main &main, const std::vector<double> &lengths)
{
    TRailMetrics metrics;
    metrics.Gauge = 16.5;
    metrics.Scale = 87;
    metrics.ScaleName = QStringLiteral("H0");
    TRailway &plan = main.Railway();
    double x = 0;
    for (double length : lengths) {
        TJunctionPoint start;
        start.X = x;
        plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, start, length, false));
        x += length;
    }
    plan.ReconnectAll(true);
    plan.PushUndo();
    main.Action(QStringLiteral("ZoomToFit1_dntr_"))->trigger();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
}

/** A key as the window system delivers it to the window with the keyboard. */
inline void Key(TForm_Main &main, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(main.windowHandle(), key, modifiers);
    QApplication::processEvents();
}

} // namespace HeightSessionSupport

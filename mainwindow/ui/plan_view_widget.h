#pragma once
/** @file plan_view_widget.h The plan view: the main window's central widget that paints the plan through the
 *  screen's view value. The main window owns the plan and the view value; this widget only reads them. */
#include <QWidget>

#include "foundation/plan_view.h"

class TRailway;

class TPlanViewWidget : public QWidget {
    Q_OBJECT
public:
    TPlanViewWidget(const TRailway &plan, const TPlanView &view, QWidget *parent = nullptr);

    /** The plan or the view changed: repaint what is shown. */
    void PlanChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TRailway &Plan;
    const TPlanView &View;
};

/** @file plan_view_widget.cpp The plan view widget. */
#include "mainwindow/ui/plan_view_widget.h"

#include <QPainter>

TPlanViewWidget::TPlanViewWidget(const TRailway &plan, const TPlanView &view, QWidget *parent)
    : QWidget(parent), Plan(plan), View(view)
{
    setObjectName(QStringLiteral("PaintBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPlanViewWidget::PlanChanged()
{
    update();
}

void TPlanViewWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

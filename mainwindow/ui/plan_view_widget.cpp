/** @file plan_view_widget.cpp The plan view widget. */
#include "mainwindow/ui/plan_view_widget.h"

#include <QPainter>
#include <QWheelEvent>

#include "foundation/geometry.h"
#include "layout/railway.h"

TPlanViewWidget::TPlanViewWidget(const TRailway &plan, const TPlanView &view, QWidget *parent)
    : QWidget(parent), Plan(plan), View(view)
{
    setObjectName(QStringLiteral("PaintBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    MakeNoiseBitmaps(Noise);
}

void TPlanViewWidget::PlanChanged()
{
    Cache.Invalidate();
    update();
}

void TPlanViewWidget::SelectionMoved()
{
    update();
}

void TPlanViewWidget::SetPaintState(const TPlanPaintState &state)
{
    State = state;
    State.Background = Picture.isNull() ? nullptr : &Picture;
    PlanChanged();
}

void TPlanViewWidget::SetBackgroundPicture(const QImage &picture)
{
    Picture = picture;
    State.Background = Picture.isNull() ? nullptr : &Picture;
    PlanChanged();
}

bool TPlanViewWidget::IsOnBackgroundGrip(int x, int y) const
{
    if (!State.Background || !State.BackgroundVisible)
        return false;
    const TPoints grip = BackgroundImageGripPoints(Plan, PaintView());
    return PointInPolygon(grip, TPoint{x, y}) || grip.back() == TPoint{x, y};
}

TPlanView TPlanViewWidget::PaintView() const
{
    TPlanView view = View;
    if (!view.Brushes.Noise)
        view.Brushes = Noise.Brushes();
    return view;
}

void TPlanViewWidget::paintEvent(QPaintEvent *)
{
    if (Frame.size() != size())
        Frame = QImage(size(), QImage::Format_RGB32);
    if (!Frame.isNull())
        Cache.Paint(Frame, PaintView(), Plan, State);
    QPainter painter(this);
    painter.drawImage(0, 0, Frame);
    emit Painted();
}

void TPlanViewWidget::resizeEvent(QResizeEvent *event)
{
    Cache.Invalidate();
    QWidget::resizeEvent(event);
    emit Resized();
}

void TPlanViewWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    emit WheelTurned(event->position().toPoint(), delta);
    event->accept();
}

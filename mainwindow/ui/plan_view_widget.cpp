/** @file plan_view_widget.cpp The plan view widget. */
#include "mainwindow/ui/plan_view_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include "editing/editor.h"
#include "editing/text_editing.h"
#include "foundation/geometry.h"
#include "layout/railway.h"
#include "mainwindow/ui/inplace_text_box.h"
#include "platform/painter_canvas.h"
#include "simulation/train_running.h"

namespace PlanViewWidgetImpl {
QCursor MakeMeasuringCursor();
} // namespace PlanViewWidgetImpl

TPlanViewWidget::TPlanViewWidget(const TRailway &plan, const TPlanView &view, QWidget *parent)
    : QWidget(parent), Plan(plan), View(view)
{
    setObjectName(QStringLiteral("PaintBox"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    MakeNoiseBitmaps(Noise);
    Measurer = PlanViewWidgetImpl::MakeMeasuringCursor();
}

void TPlanViewWidget::PlanChanged()
{
    Cache.Invalidate();
    update();
    SyncTextBox();
}

void TPlanViewWidget::SyncTextBox()
{
    if (!Editor || !InplaceBox)
        return;
    TTextEditing &text = Editor->TextEditing();
    InplaceBox->Sync(text);
    if (text.Open != TextBoxOpen) {
        TextBoxOpen = text.Open;
        if (!TextBoxOpen)
            setFocus(Qt::OtherFocusReason);
        emit TextEditingChanged(TextBoxOpen);
    }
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
    // The start point's marker and the pieces' start ticks are sized by the plan's library sleeper width.
    view.LibrarySleeperWidth = Plan.LibrarySleeperWidth();
    // Taken once per picture, so that the pieces do not each read the settings while it is drawn.
    if (!view.Options)
        view.Options = TDrawOptions::FromSettings();
    return view;
}

TPlanDrawState TPlanViewWidget::DrawState() const
{
    TPlanDrawState draw = State.Draw;
    if (!Editor)
        return draw;
    draw.TrainMode = Editor->RunMode().On();
    draw.PowerOn = Editor->RunMode().PowerOn();
    draw.SnapPairs = &Editor->State.SnapPairs;
    draw.SnapPairIndex = Editor->State.SnapPairIndex;
    draw.FlexEndMark = Editor->State.FlexDrawing;
    draw.ShowTrackHeights = Editor->State.ShowTrackHeights;
    draw.HeightTarget = Editor->State.HeightTarget;
    draw.OwnerGrade = Editor->State.RunGradients[0];
    draw.FarGrade = Editor->State.RunGradients[1];
    draw.FigureInProgress = Editor->PolygonInProgress();
    return draw;
}

void TPlanViewWidget::paintEvent(QPaintEvent *)
{
    // Drawn straight onto the widget: a picture of the view's size in between would be a second copy of
    // the settled picture, held as long as the window is open.
    QPainter painter(this);
    if (State.OpenInProgress && !PlanPainted) {
        // No plan is drawn while one is read. The view paints opaquely, so before its first picture (a plan
        // named at start, whose reading may stop at a box) it shows the empty paper, not an unpainted area.
        painter.fillRect(rect(), Qt::white);
    } else if (!size().isEmpty()) {
        PlanPainted = PlanPainted || !State.OpenInProgress;
        if (Editor) {
            // The editor's snap pairs and height target are drawn with the plan, its overlays over it.
            TPlanPaintState state = State;
            state.Draw = DrawState();
            state.BackgroundResize = Editor->State.BackgroundImageResize;
            // An outline drawn with the mouse or entered in the toolbox shows open, over the outline as
            // it was (grey), which Esc puts back.
            if (Editor->State.BaseboardDrawing || Editor->State.ToolboxBaseboardEntry) {
                state.BaseboardDrawing = true;
                state.BaseboardBackup = Editor->BaseboardBackup();
            }
            // The trains move without the plan changing: they are drawn over the kept picture each
            // time, with the free coupler ends and the contacts of a vehicle drag.
            state.Trains = Editor->TrainRunning() ? &Editor->TrainRunning()->Stock : nullptr;
            Cache.PaintOnto(painter, size(), PaintView(), Plan, state);
            painter.save();
            {
                TPainterCanvas canvas(painter);
                Editor->DrawOverlays(canvas);
            }
            painter.restore();
        } else {
            Cache.PaintOnto(painter, size(), PaintView(), Plan, State);
        }
    }
    painter.end();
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
    // Qt turns a vertical wheel into a horizontal one while Alt is held: both are the same wheel here.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    emit WheelTurned(event->position().toPoint(), delta, event->modifiers());
    event->accept();
}

// ---- the editor's events -------------------------------------------------------------------------------

uint8_t ShiftOf(Qt::KeyboardModifiers modifiers)
{
    return uint8_t((modifiers & Qt::ShiftModifier ? TShift::Shift : 0) | (modifiers & Qt::AltModifier ? TShift::Alt : 0) |
                   (modifiers & Qt::ControlModifier ? TShift::Ctrl : 0));
}

namespace PlanViewWidgetImpl {

TMouseButton ButtonOf(Qt::MouseButton button)
{
    return button == Qt::RightButton ? TMouseButton::Right
                                     : button == Qt::MiddleButton ? TMouseButton::Middle : TMouseButton::Left;
}

Qt::CursorShape ShapeOf(TEditorCursor cursor)
{
    switch (cursor) {
    case TEditorCursor::None: return Qt::BlankCursor;
    case TEditorCursor::Cross: return Qt::CrossCursor;
    case TEditorCursor::IBeam: return Qt::IBeamCursor;
    case TEditorCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case TEditorCursor::HourGlass: return Qt::WaitCursor;
    case TEditorCursor::No: return Qt::ForbiddenCursor;
    case TEditorCursor::SizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// The measuring tape's cursor: a thin cross on a light halo, so that it shows on any plan, the hot spot at its
// centre, and a yellow tape case with its winder below and to the right, so that it is not taken for the
// cross of a start point being placed.
QCursor MakeMeasuringCursor()
{
    constexpr int Size = 32;
    constexpr int Hot = 8;
    QPixmap picture(Size, Size);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        const auto cross = [&painter](const QColor &colour, int width) {
            painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, Hot + 0.5), QPointF(2 * Hot + 1, Hot + 0.5));
            painter.drawLine(QPointF(Hot + 0.5, 0), QPointF(Hot + 0.5, 2 * Hot + 1));
        };
        cross(Qt::white, 3);
        cross(Qt::black, 1);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tape runs from the case to the cross.
        painter.setPen(QPen(QColor(0xE0, 0xB0, 0x00), 2));
        painter.drawLine(QPointF(Hot + 4, Hot + 4), QPointF(18, 18));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(0xFF, 0xD0, 0x20));
        painter.drawRoundedRect(QRectF(16.5, 16.5, 14, 14), 3, 3);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(23.5, 23.5), 3.5, 3.5);
    }
    return QCursor(picture, Hot, Hot);
}

} // namespace PlanViewWidgetImpl

void TPlanViewWidget::SetEditor(TEditor *editor)
{
    Editor = editor;
    setFocusPolicy(editor ? Qt::StrongFocus : Qt::NoFocus);
    if (editor && !InplaceBox) {
        // The box hands its text, Enter and Esc to the editor the widget has then.
        InplaceBox = new TInplaceTextBox(this);
        connect(InplaceBox, &TInplaceTextBox::TextEdited, this, [this](const QString &typed) {
            if (!Editor)
                return;
            Editor->TextEditing().SetText(typed);
            SyncTextBox();
        });
        connect(InplaceBox, &TInplaceTextBox::CommitRequested, this, [this] {
            if (Editor)
                ApplyEditorResult(Editor->CommitText());
        });
        connect(InplaceBox, &TInplaceTextBox::CancelRequested, this, [this] {
            if (Editor)
                ApplyEditorResult(Editor->Escape());
        });
    }
    SyncTextBox();
    update();
}

// The cursor the editor reads back is mirrored on the widget: the screen cursor while it is set, else
// the drawing area's own (the armed tool's).
void TPlanViewWidget::ApplyEditorResult(const TEditorResult &result)
{
    using namespace PlanViewWidgetImpl;
    const TEditorCursor shown = Editor->State.ScreenCursor != TEditorCursor::Default ? Editor->State.ScreenCursor
                                                                                      : Editor->State.AreaCursor;
    if (shown == TEditorCursor::Measurer)
        setCursor(Measurer);
    else
        setCursor(ShapeOf(shown));
    if (result.Repaint || result.ViewMoved)
        PlanChanged();
    else if (result.SelectionMoved)
        SelectionMoved();
    if (result.Hint)
        setToolTip(*result.Hint);
    SyncTextBox();
    if (ShowEditorResult)
        ShowEditorResult(result);
}

void TPlanViewWidget::mousePressEvent(QMouseEvent *event)
{
    if (!Editor)
        return QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    ApplyEditorResult(Editor->MouseDown(PlanViewWidgetImpl::ButtonOf(event->button()),
                                        ShiftOf(event->modifiers()), p.x(), p.y()));
}

void TPlanViewWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!Editor)
        return QWidget::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    ApplyEditorResult(Editor->MouseMove(ShiftOf(event->modifiers()), p.x(), p.y()));
}

void TPlanViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!Editor)
        return QWidget::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    ApplyEditorResult(Editor->MouseUp(PlanViewWidgetImpl::ButtonOf(event->button()),
                                      ShiftOf(event->modifiers()), p.x(), p.y()));
}

void TPlanViewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!Editor)
        return QWidget::mouseDoubleClickEvent(event);
    ApplyEditorResult(Editor->DblClick(ShiftOf(event->modifiers())));
    mousePressEvent(event);
}

void TPlanViewWidget::keyPressEvent(QKeyEvent *event)
{
    if (Editor && event->key() == Qt::Key_Escape) {
        ApplyEditorResult(Editor->Escape());
        return;
    }
    QWidget::keyPressEvent(event);
}

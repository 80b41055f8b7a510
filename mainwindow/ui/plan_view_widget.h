#pragma once
/** @file plan_view_widget.h The plan view: the main window's central widget that paints the plan through the
 *  screen's view value. The main window owns the plan and the view value; this widget only reads them. It
 *  keeps the settled part of the picture, so that a dragged selection repaints only what moves. */
#include <functional>

#include <QCursor>
#include <QImage>
#include <QWidget>

#include "foundation/plan_view.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_picture.h"

class TEditor;
class TInplaceTextBox;
class TRailway;
struct TEditorResult;

/** Returns the editor's shift byte (TShift bits) of Qt's keyboard modifiers. */
uint8_t ShiftOf(Qt::KeyboardModifiers modifiers);

class TPlanViewWidget : public QWidget {
    Q_OBJECT
public:
    TPlanViewWidget(const TRailway &plan, const TPlanView &view, QWidget *parent = nullptr);

    /** The plan or the view changed: repaint what is shown. */
    void PlanChanged();
    /** Only the selection moved (a drag): repaint the moving part over the kept picture. */
    void SelectionMoved();

    /** Returns the window state the paint reads (the editor's part is filled in by DrawState). */
    const TPlanPaintState &PaintState() const { return State; }
    /** Returns what the plan drawing reads, with the editor's part (the train-running mode and its power,
     *  the track-heights display, its joint and grades, snap pairs, the polygon in progress) taken from the
     *  editor, which owns it. */
    TPlanDrawState DrawState() const;
    /** Replaces the window and editor state the paint reads and repaints everything. The background
     *  picture is set with SetBackgroundPicture, not here. */
    void SetPaintState(const TPlanPaintState &state);
    /** Shows a loaded background picture (a null image: none) and repaints. */
    void SetBackgroundPicture(const QImage &picture);
    /** Returns the loaded background picture (null: none). */
    const QImage &BackgroundPicture() const { return Picture; }
    /** Returns whether a pixel of the widget lies on the background picture's grip (a shown picture only). */
    bool IsOnBackgroundGrip(int x, int y) const;
    /** Returns the roadbed textures made when the widget was created; a view without brushes of its own
     *  is painted with them. */
    const TNoiseBitmaps &NoiseBitmaps() const { return Noise; }
    /** Returns the measuring tape's cursor, made with the widget: a cross whose centre is the hot spot, with
     *  a tape measure's case below and to the right of it. */
    const QCursor &MeasuringCursor() const { return Measurer; }

    /** Hands the view's mouse and key events to the plan editor (none: the view only paints) and paints
     *  its snap pairs, height target and overlays; the editor must outlive the widget or be unset. */
    void SetEditor(TEditor *editor);
    /** Shows the in-place text box as the editor's text editing has it (hidden while closed), placed for
     *  the view as it is now; the plan changing and every editor event call it. */
    void SyncTextBox();
    /** Returns the in-place text box; none until an editor is set. */
    TInplaceTextBox *TextBox() const { return InplaceBox; }
    /** Shows what an editor event returned: cursor, repaint, hint, status texts. */
    void ApplyEditorResult(const TEditorResult &result);
    /** Called with what each editor event asks the window to show (status texts). */
    std::function<void(const TEditorResult &)> ShowEditorResult;

signals:
    /** Sent after every paint (the main window then stores its placement on moves). */
    void Painted();
    /** The mouse wheel turned over the view. @param pixel the mouse, view pixels
     *  @param delta the wheel's angle in eighths of a degree, above 0 away from the user
     *  @param modifiers the keys held (Shift and Alt change what the wheel steps) */
    void WheelTurned(const QPoint &pixel, int delta, Qt::KeyboardModifiers modifiers);
    /** The view's size changed. */
    void Resized();
    /** The in-place text box opened (true) or closed: the shortcuts that take its keys rest meanwhile. */
    void TextEditingChanged(bool editing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The editor's events: a double click runs the double-click handler, then the press handler.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const TRailway &Plan;
    const TPlanView &View;
    TPlanPaintState State;
    QImage Picture;
    TNoiseBitmaps Noise;
    QCursor Measurer;
    TCachedPlanPicture Cache;
    TEditor *Editor = nullptr;
    TInplaceTextBox *InplaceBox = nullptr;
    bool TextBoxOpen = false;
    bool PlanPainted = false; ///< a picture of the plan was painted once; until then an open paints paper white

    TPlanView PaintView() const;
};

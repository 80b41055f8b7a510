// The track colour button of the main window: its glyph swatch, its hints, painting the colour onto the
// selection and the colour pop-up that chooses it.
#include <QPainter>
#include <QToolButton>

#include "foundation/ui/color_picker_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/railway.h"
#include "mainwindow/track_color.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace MainWindowTrackColorImpl {

// The lowest byte of a TColor is red, the next green, the third blue, so 0x00FF8000 gives red 0,
// green 128, blue 255. The top byte is dropped, so clNone has to be handled before calling this.
QColor ToQColor(TColor color)
{
    const auto value = uint32_t(color);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace MainWindowTrackColorImpl

// Keeps the button's picture as the template for later swatches. It has to run before the first
// UpdateTrackColorGlyph, which replaces the button's icon; saved afterwards, the template would
// already contain a painted swatch.
void TForm_Main::SaveTrackColorGlyph()
{
    const QToolButton *button = Controls.TrackColor;
    if (!button)
        return;
    TrackColorGlyph = button->icon().pixmap(button->iconSize());
}

void TForm_Main::UpdateTrackColorGlyph()
{
    QToolButton *button = Controls.TrackColor;
    if (!button || TrackColorGlyph.isNull())
        return;
    // Each update paints on a fresh copy of the template, so no earlier colour shows through.
    QPixmap glyph = TrackColorGlyph;
    const QImage source = TrackColorGlyph.toImage();
    const QRect swatch = TrackColorSwatchRect(logicalDpiX(), glyph.width(), glyph.height());
    QPainter painter(&glyph);
    if (TrackColor == clNone) {
        // The standard colour: an outline filled with the glyph's background.
        painter.setPen(Qt::gray);
        painter.setBrush(source.pixelColor(0, source.height() - 1));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height: a
        // 10-pixel swatch is passed as 9 to stay inside its bounds.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    } else {
        painter.fillRect(swatch, MainWindowTrackColorImpl::ToQColor(TrackColor));
    }
    painter.end();
    button->setIcon(QIcon(glyph));
}

void TForm_Main::UpdateTrackColorHint()
{
    const QString hint = TrackColorHint(TrackColor);
    for (QToolButton *button : {Controls.TrackColor.data(), Controls.TrackColorDrop.data()})
        if (button)
            button->setToolTip(hint);
}

void TForm_Main::ResetTrackColor()
{
    TrackColor = clNone;
    UpdateTrackColorGlyph();
    UpdateTrackColorHint();
}

// Needs a plan, and repaints the view only if ApplyTrackColor returns true.
void TForm_Main::PJSB_TrackColor_dntr_Click()
{
    if (ApplyTrackColor(*Plan, TrackColor) && PaintBoxRef)
        PaintBoxRef->update();
}

TForm_ColorDlg *TForm_Main::TrackColorPicker()
{
    auto *picker = qobject_cast<TForm_ColorDlg *>(FindComponentByPath(QStringLiteral("Form_ColorDlg")));
    if (!picker) {
        if (!OwnColorPicker) {
            OwnColorPicker = new TForm_ColorDlg(this);
            OwnColorPicker->setObjectName(QStringLiteral("Form_ColorDlg"));
        }
        picker = OwnColorPicker;
    }
    // Each picker is connected once; connecting at every opening would run the handler several
    // times for one pick.
    if (picker != WiredColorPicker) {
        WiredColorPicker = picker;
        connect(picker, &TForm_ColorDlg::ColorPicked, this, [this](int tag, TColor color) {
            // Picks made under another tag leave the track colour alone.
            if (tag != TColorPickerTag::TrackColor)
                return;
            // Stored first, because the glyph, the hint and the painting of the selection all read
            // it.
            TrackColor = color;
            UpdateTrackColorGlyph();
            UpdateTrackColorHint();
            PJSB_TrackColor_dntr_Click();
            if (PaintBoxRef)
                PaintBoxRef->update();
        });
    }
    return picker;
}

void TForm_Main::PJSB_TrackColor_DD_dntr_Click()
{
    QToolButton *button = Controls.TrackColorDrop;
    TForm_ColorDlg *picker = TrackColorPicker();
    const TSelectionColor common = SelectedPiecesColor(*Plan);
    // Mixed colours mark nothing; without a selection the current track colour is marked.
    picker->MarkColor(common.AnySelected ? common.Color.value_or(-1) : TrackColor);
    // The pop-up's full colour dialog starts from the selection's common colour, else the track colour.
    SelectedColor = common.Color.value_or(TrackColor);
    const QPoint below = button ? button->mapToGlobal(QPoint(0, button->height() + 2)) : mapToGlobal(QPoint());
    picker->move(below);
    // Set before the picker is shown, since the handler ignores picks without this tag.
    picker->Tag = TColorPickerTag::TrackColor;
    picker->show();
}

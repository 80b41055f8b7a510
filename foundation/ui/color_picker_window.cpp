/*
 * Shows a pop-up of colour buttons and reports the colour chosen in it to the caller named by Tag.
 * A click on a grid button or on the Standard button stores SelectedColor, sets Chosen and closes
 * the window; closeEvent then clears Tag and emits ColorPicked with the tag it held. The full
 * colour dialog takes another path: the pop-up closes first with nothing chosen, and the signal
 * follows once the dialog has returned a colour. Because closing clears Tag, a caller has to set
 * it again for each opening.
 */
#include "foundation/ui/color_picker_window.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace ColorPickerWindowImpl {

// Red sits in the lowest byte of a TColor and blue in the third, so 0x0000FF becomes (255, 0, 0).
// Higher bits are ignored.
QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// One image of a colour button: the colour's square on white (yellow for white itself), with a round
// mark for the pressed and down looks.
QPixmap ButtonImage(TColor color, int size, int look)
{
    QImage image(size, size, QImage::Format_RGB32);
    const bool white = (color & 0xFFFFFF) == 0xFFFFFF;
    image.fill(white ? Qt::yellow : Qt::white);
    if (look != 1) {
        // The painter lives only inside this block, so it has finished before the image is
        // converted to a pixmap.
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(ToQColor(color));
        // The one-pixel outline reaches one pixel past the given width: for size 16 it runs from 1
        // to 13.
        p.drawRect(1, 1, size - 4, size - 4);
        const int inset = size / 4;
        // For size 16 the inset is 4 and the width 7, so the outline covers 4 to 11 and leaves
        // four pixels on each side.
        const QRect mark(inset, inset, size - 2 * inset - 1, size - 2 * inset - 1);
        if (look == 2) {
            p.drawEllipse(mark);
        } else if (look == 3) {
            p.setPen(white ? Qt::white : Qt::black);
            p.setBrush(white ? QColor(Qt::black) : QColor(0xFE, 0xFE, 0xFE));
            p.drawEllipse(mark);
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace ColorPickerWindowImpl

TForm_ColorDlg::TForm_ColorDlg(QWidget *parent, int ppi) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    using namespace ColorPickerWindowImpl;
    setObjectName(QStringLiteral("Form_ColorDlg"));
    if (ppi <= 0)
        ppi = QGuiApplication::primaryScreen() ? int(QGuiApplication::primaryScreen()->logicalDotsPerInch()) : 96;
    const TColorPickerGeometry g = ColorPickerGeometry(ppi);

    StandardButton = new QToolButton(this);
    StandardButton->setObjectName(QStringLiteral("SB_StandardColor"));
    StandardButton->setText(QStringLiteral("Стандартен"));
    StandardButton->setAutoRaise(true);
    StandardButton->setCheckable(true);
    StandardButton->setGeometry(StandardColorLeft, StandardColorTop, g.ButtonWidth, StandardColorHeight);
    connect(StandardButton, &QToolButton::clicked, this, [this] { StandardColorClick(); });

    for (int row = 0; row < ColorGridRowCount; ++row) {
        for (int column = 0; column < ColorGridColumnCount; ++column) {
            const TColor color = ColorGridColor(row, column);
            auto *button = new QToolButton(this);
            button->setAutoRaise(true);
            button->setCheckable(true);
            // MarkColor and ColorButtonClick read the colour back from this property as an int.
            button->setProperty("Tag", color);
            button->setToolTip(ColorButtonHint(color));
            const TPoint pos = ColorGridButtonPos(g, row, column);
            button->setGeometry(pos.X, pos.Y, g.CellSize - 1, g.CellSize - 1);
            QIcon icon;
            icon.addPixmap(ButtonImage(color, g.GlyphSize, 0), QIcon::Normal, QIcon::Off);
            icon.addPixmap(ButtonImage(color, g.GlyphSize, 1), QIcon::Disabled, QIcon::Off);
            icon.addPixmap(ButtonImage(color, g.GlyphSize, 2), QIcon::Active, QIcon::Off);
            icon.addPixmap(ButtonImage(color, g.GlyphSize, 3), QIcon::Normal, QIcon::On);
            icon.addPixmap(ButtonImage(color, g.GlyphSize, 3), QIcon::Active, QIcon::On);
            button->setIcon(icon);
            button->setIconSize(QSize(g.GlyphSize, g.GlyphSize));
            connect(button, &QToolButton::clicked, this, [this, button] { ColorButtonClick(button); });
            Buttons.push_back(button);
        }
    }

    MoreButton = new QToolButton(this);
    MoreButton->setObjectName(QStringLiteral("SB_MoreColors"));
    MoreButton->setText(QStringLiteral("Още цветове..."));
    MoreButton->setAutoRaise(true);
    MoreButton->setGeometry(StandardColorLeft, g.MoreColorsTop, g.ButtonWidth, MoreColorsHeight);
    connect(MoreButton, &QToolButton::clicked, this, [this] { MoreColorsClick(); });

    // The Standard button and the colour buttons are one group: pressing one releases the others.
    for (QToolButton *button : GroupButtons())
        connect(button, &QToolButton::toggled, this, [this, button](bool down) {
            // Releasing a button also emits toggled, with false; ignoring that ends the chain
            // after one round.
            if (down)
                ReleaseAllBut(button);
        });

    setFixedSize(g.ClientWidth, g.ClientHeight);
    RunColorDialog = [](QWidget *dialogParent, TColor start) -> std::optional<TColor> {
        const QColor picked = QColorDialog::getColor(ToQColor(start), dialogParent);
        if (!picked.isValid())
            return std::nullopt;
        // Packs the channels in the order ToQColor unpacks them: (255, 128, 0) becomes 0x0080FF.
        return TColor(picked.red() | (picked.green() << 8) | (picked.blue() << 16));
    };
}

std::vector<QToolButton *> TForm_ColorDlg::GroupButtons() const
{
    std::vector<QToolButton *> group{StandardButton};
    group.insert(group.end(), Buttons.begin(), Buttons.end());
    return group;
}

void TForm_ColorDlg::ReleaseAllBut(QToolButton *pressed)
{
    for (QToolButton *button : GroupButtons())
        if (button != pressed)
            button->setChecked(false);
}

void TForm_ColorDlg::MarkColor(TColor color)
{
    if (color == clNone) {
        StandardButton->setChecked(true);
        // A button that was already down emits no toggled signal, so the others are released here
        // explicitly.
        ReleaseAllBut(StandardButton);
        return;
    }
    ReleaseAllBut(nullptr);
    for (QToolButton *button : Buttons)
        if (button->property("Tag").toInt() == color) {
            button->setChecked(true);
            break;
        }
}

void TForm_ColorDlg::showEvent(QShowEvent *event)
{
    Chosen = false;
    QWidget::showEvent(event);
}

void TForm_ColorDlg::closeEvent(QCloseEvent *event)
{
    // Tag is copied and cleared before the signal goes out, so a slot already finds the pop-up
    // without a caller, and a second close event emits nothing.
    const int tag = Tag;
    Tag = TColorPickerTag::Nobody;
    QWidget::closeEvent(event);
    if (Chosen && tag != TColorPickerTag::Nobody)
        emit ColorPicked(tag, SelectedColor);
}

void TForm_ColorDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Nobody is told.
        Tag = TColorPickerTag::Nobody;
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm_ColorDlg::changeEvent(QEvent *event)
{
    // The pop-up disappears as soon as another window is activated.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
    QWidget::changeEvent(event);
}

void TForm_ColorDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.state |= QStyle::State_Raised;
    option.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &p, this);
}

void TForm_ColorDlg::ColorButtonClick(QToolButton *button)
{
    SelectedColor = button->property("Tag").toInt();
    // closeEvent runs inside close() and tests Chosen, so the colour and this flag must be set
    // first.
    Chosen = true;
    close();
}

void TForm_ColorDlg::StandardColorClick()
{
    SelectedColor = clNone;
    Chosen = true;
    close();
}

void TForm_ColorDlg::MoreColorsClick()
{
    // close() resets Tag, so the caller is remembered beforehand. Chosen is still false at this
    // point, which keeps closeEvent silent.
    const int tag = Tag;
    close();
    if (!RunColorDialog)
        return;
    // clNone stands for no colour, so the dialog then starts from 0, which is black.
    const std::optional<TColor> picked = RunColorDialog(parentWidget(), SelectedColor == clNone ? 0 : SelectedColor);
    if (!picked)
        return;
    SelectedColor = *picked;
    // The pop-up is already closed: the remembered caller is served as a close after a pick would.
    if (tag != TColorPickerTag::Nobody)
        emit ColorPicked(tag, SelectedColor);
}

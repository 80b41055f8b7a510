/** @file scale_dialog.cpp The scale-equalising dialog. */
#include "simulation/ui/scale_dialog.h"

#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "foundation/translation.h"

// A resolution of zero or less falls back to the dialog's own logicalDpiX(), which can be asked
// here because the QDialog base is already constructed.
TForm_EqualizeScales::TForm_EqualizeScales(QWidget *parent, int pixelsPerInch)
    : QDialog(parent), PixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : logicalDpiX())
{
    setObjectName(QStringLiteral("Form_EqualizeScales"));
    setWindowTitle(QStringLiteral("Equalise the scale of the tracks"));
    setFixedSize(Scaled(422), Scaled(207));

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAttribute(Qt::WA_TranslucentBackground);
    Image->setGeometry(Scaled(12), Scaled(12), Scaled(32), Scaled(32));

    M_Text_dntr_ = new QPlainTextEdit(this);
    M_Text_dntr_->setObjectName(QStringLiteral("M_Text_dntr_"));
    M_Text_dntr_->setGeometry(Scaled(72), Scaled(8), Scaled(329), Scaled(133));
    M_Text_dntr_->setReadOnly(true);
    M_Text_dntr_->setFrameShape(QFrame::NoFrame);
    M_Text_dntr_->setFocusPolicy(Qt::NoFocus);
    M_Text_dntr_->viewport()->setCursor(Qt::ArrowCursor);
    // The read-only text box gets the button colour as its base, so that it looks like a label on
    // the dialog and not like an input field.
    QPalette face = M_Text_dntr_->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    M_Text_dntr_->setPalette(face);
    // The language switch writes the text again; until then it is the current language's.
    M_Text_dntr_->setPlainText(Translate(QStringLiteral("$RTS_TracksRescaleText")) + QStringLiteral("\n\n(") +
                               Translate(QStringLiteral("$RTS_TracksRescaleNote")) + QLatin1Char(')'));

    L_NewScale = new QLabel(QStringLiteral("Track scale:"), this);
    L_NewScale->setObjectName(QStringLiteral("L_NewScale"));
    L_NewScale->move(Scaled(64), Scaled(148));
    L_NewScale->adjustSize();

    CB_NewScale_dntr_ = new QComboBox(this);
    CB_NewScale_dntr_->setObjectName(QStringLiteral("CB_NewScale_dntr_"));
    CB_NewScale_dntr_->setGeometry(Scaled(168), Scaled(144), Scaled(185), CB_NewScale_dntr_->sizeHint().height());

    B_OK_dntr_ = new QPushButton(QStringLiteral("OK"), this);
    B_OK_dntr_->setObjectName(QStringLiteral("B_OK_dntr_"));
    B_OK_dntr_->setGeometry(Scaled(264), Scaled(174), Scaled(73), Scaled(25));
    B_OK_dntr_->setDefault(true);
    B_Cancel_dntr_ = new QPushButton(QStringLiteral("Cancel"), this);
    B_Cancel_dntr_->setObjectName(QStringLiteral("B_Cancel_dntr_"));
    B_Cancel_dntr_->setGeometry(Scaled(344), Scaled(174), Scaled(73), Scaled(25));
    // Without this Cancel would answer Enter while it has the focus; now Enter goes to the default
    // button OK.
    B_Cancel_dntr_->setAutoDefault(false);
    connect(B_OK_dntr_, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel, Escape and the title bar's close button all reject.
    connect(B_Cancel_dntr_, &QPushButton::clicked, this, &QDialog::reject);

    // SetIcon also replaces the picture's first geometry, so the place given above holds only
    // until here.
    SetIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
}

int TForm_EqualizeScales::Scaled(int designPixels) const
{
    // The division is done in floating point and rounded once at the end: at 120 pixels per inch
    // 25 becomes 31.25 and so 31.
    return int(std::lround(designPixels * PixelsPerInch / 96.0));
}

void TForm_EqualizeScales::SetIcon(const QIcon &icon)
{
    // At 96 pixels per inch the side is 34, at 144 it is 50.
    const int side = int(std::lround(PixelsPerInch * 32 / 96.0)) + 2;
    Image->setGeometry(16, 16, side, side);
    Image->setPixmap(icon.pixmap(side, side));
}

int32_t TForm_EqualizeScales::AskScale(const QStringList &choices)
{
    // The list is emptied first because the same dialog can ask more than once. With no choices
    // the current index is −1, so even OK then returns −1.
    CB_NewScale_dntr_->clear();
    CB_NewScale_dntr_->addItems(choices);
    CB_NewScale_dntr_->setCurrentIndex(0);
    if (exec() != QDialog::Accepted)
        return -1;
    return CB_NewScale_dntr_->currentIndex();
}

void TForm_EqualizeScales::showEvent(QShowEvent *event)
{
    // The layout waits until the dialog is shown, because the icon and the texts can still change
    // after construction.
    QDialog::showEvent(event);
    LayOut();
}

void TForm_EqualizeScales::LayOut()
{
    const int w = width();
    // Each control is placed from the one before it, so the order matters: picture, text, caption,
    // choice list. At 96 pixels per inch the picture ends at 50, the text starts at 62 and is 422
    // − 62 − 8 = 352 wide.
    M_Text_dntr_->move(Image->x() + Image->width() + 12, M_Text_dntr_->y());
    M_Text_dntr_->resize(w - M_Text_dntr_->x() - 8, M_Text_dntr_->height());
    // The caption is measured again before the choice list is moved, since the list starts 8
    // pixels after the caption's end.
    L_NewScale->adjustSize();
    L_NewScale->move(M_Text_dntr_->x() + 2, L_NewScale->y());
    CB_NewScale_dntr_->move(L_NewScale->x() + L_NewScale->width() + 8, CB_NewScale_dntr_->y());
    CB_NewScale_dntr_->resize(w - CB_NewScale_dntr_->x() - 8, CB_NewScale_dntr_->height());
}

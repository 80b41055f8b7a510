/** @file figure_properties_window.cpp The figure properties dialog. */
#include "mainwindow/ui/figure_properties_window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/ui/dialog_buttons.h"
#include "foundation/ui/number_box.h"
#include "foundation/ui/read_edit_float.h"
#include "foundation/ui/typed_keys.h"
#include "foundation/settings_rec.h"

namespace FigurePropertiesWindowImpl {

// TColor keeps red in the lowest byte, then green, then blue, the reverse of the usual RRGGBB
// notation. For 0xFF8000 the shifts give red 0x00, green 0x80 and blue 0xFF. A negative value or
// clNone is no real colour, so callers test for both before they convert.
QColor QtColorOf(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of QtColorOf: red 0x00, green 0x80 and blue 0xFF give 0xFF8000 again. Alpha is
// dropped, and the result is never negative.
TColor TColorOf(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Qt's partial check stands for figures that disagree. StateOf maps it back, so a box the user
// leaves alone returns the state it was loaded with.
Qt::CheckState QtState(TCheckState state)
{
    switch (state) {
    case TCheckState::Checked:
        return Qt::Checked;
    case TCheckState::Differ:
        return Qt::PartiallyChecked;
    case TCheckState::Unchecked:
        break;
    }
    return Qt::Unchecked;
}

TCheckState StateOf(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return TCheckState::Checked;
    case Qt::PartiallyChecked:
        return TCheckState::Differ;
    case Qt::Unchecked:
        break;
    }
    return TCheckState::Unchecked;
}

// A grayed box can be grayed again only while it shows the figures' disagreement.
void ShowState(QCheckBox *box, TCheckState state)
{
    // The dialog can be shown many times with the same boxes, so the three-state mode is set again
    // at each showing; a box once grayed would otherwise keep its gray step. While it is on,
    // clicks run from gray to checked, unchecked and gray again.
    box->setTristate(state == TCheckState::Differ);
    box->setCheckState(QtState(state));
}

// The up-down beside the transparency box: its arrows only, the box shows the number.
class TUpDown : public QSpinBox {
public:
    explicit TUpDown(QWidget *parent) : QSpinBox(parent)
    {
        lineEdit()->setVisible(false);
        setFixedWidth(18);
    }
};

} // namespace FigurePropertiesWindowImpl

// The signals are connected last, so setting up ranges and check marks here runs no handler.
TForm_Properties::TForm_Properties(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Properties"));
    setWindowTitle(QStringLiteral("Properties"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TS_General"));
    PageControl1->addTab(page, QStringLiteral("General"));
    layout->addWidget(PageControl1);

    auto *grid = new QGridLayout(page);
    const auto label = [page](const char *name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [page](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(80);
        return e;
    };
    E_BaseHeight_dntr_ = edit("E_BaseHeight_dntr_");
    E_Height_dntr_ = edit("E_Height_dntr_");
    L_Unit1_dntr_ = label("L_Unit1_dntr_", QStringLiteral("mm"));
    L_Unit2_dntr_ = label("L_Unit2_dntr_", QStringLiteral("mm"));
    grid->addWidget(label("L_BaseHeight", QStringLiteral("Vertical position:")), 0, 0);
    grid->addWidget(E_BaseHeight_dntr_, 0, 1);
    grid->addWidget(L_Unit1_dntr_, 0, 2);
    grid->addWidget(label("L_Height", QStringLiteral("Height:")), 1, 0);
    grid->addWidget(E_Height_dntr_, 1, 1);
    grid->addWidget(L_Unit2_dntr_, 1, 2);

    L_Color = label("L_Color", QStringLiteral("Colour:"));
    P_Color_dntr_ = new QFrame(page);
    P_Color_dntr_->setObjectName(QStringLiteral("P_Color_dntr_"));
    P_Color_dntr_->setFrameShape(QFrame::StyledPanel);
    P_Color_dntr_->setFixedSize(80, 24);
    P_Color_dntr_->setCursor(Qt::PointingHandCursor);
    P_ColorCaption = new QLabel(P_Color_dntr_);
    P_ColorCaption->setObjectName(QStringLiteral("P_ColorCaption"));
    P_ColorCaption->setGeometry(2, 2, 76, 20);
    P_ColorCaption->setAlignment(Qt::AlignCenter);
    ColorShape = new QFrame(P_Color_dntr_);
    ColorShape->setObjectName(QStringLiteral("ColorShape"));
    ColorShape->setGeometry(3, 3, 74, 18);
    ColorShape->setAutoFillBackground(true);
    ColorShape->setToolTip(QStringLiteral("Click to choose the colour"));
    // The swatch and the caption lie on top of the panel and receive the presses made on them, so
    // all three widgets need the filter for the whole field to react.
    P_Color_dntr_->installEventFilter(this);
    ColorShape->installEventFilter(this);
    P_ColorCaption->installEventFilter(this);
    SB_Transparent = new QToolButton(page);
    SB_Transparent->setObjectName(QStringLiteral("SB_Transparent"));
    SB_Transparent->setText(QStringLiteral("∅"));
    SB_Transparent->setToolTip(QStringLiteral("No colour"));
    grid->addWidget(L_Color, 2, 0);
    grid->addWidget(P_Color_dntr_, 2, 1);
    grid->addWidget(SB_Transparent, 2, 2);

    E_3DTransparency_dntr_ = edit("E_3DTransparency_dntr_");
    E_3DTransparency_dntr_->setFixedWidth(50);
    // Digits only; the key filter replaces a lone "0".
    FilterNumberBox(E_3DTransparency_dntr_, TNumberChars::Digits);
    E_3DTransparency_dntr_->installEventFilter(this);
    UD_3DTransparency = new FigurePropertiesWindowImpl::TUpDown(page);
    UD_3DTransparency->setObjectName(QStringLiteral("UD_3DTransparency"));
    // The lower bound is the "figures differ" marker, so the up-down itself can hold that state.
    // With a bound of 0, QSpinBox would clamp the marker and the disagreement would be lost.
    UD_3DTransparency->setRange(FigureTransparencyDiffers, 100);
    UD_3DTransparency->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    auto *transparencyRow = new QHBoxLayout;
    transparencyRow->setSpacing(0);
    transparencyRow->addWidget(E_3DTransparency_dntr_);
    transparencyRow->addWidget(UD_3DTransparency);
    transparencyRow->addWidget(label("L_Percent", QStringLiteral(" %")));
    transparencyRow->addStretch();
    grid->addWidget(label("L_3DTransparency", QStringLiteral("3D transparency:")), 3, 0);
    grid->addLayout(transparencyRow, 3, 1, 1, 2);

    const auto check = [page](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, page);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    CB_Grounded = check("CB_Grounded", QStringLiteral("Attach the terrain to the bottom"));
    CB_GndInside = check("CB_GndInside", QStringLiteral("Attach from the inner side of the outline"));
    CB_GndCalcTerrain = check("CB_GndCalcTerrain", QStringLiteral("With landscape shaping"));
    // Hidden, but still part of the round trip: ShowValues loads its state and B_OKClick reads it
    // back, so the value survives an OK unchanged.
    CB_GndCalcTerrain->setVisible(false);
    grid->addWidget(CB_Grounded, 4, 0, 1, 3);
    grid->addWidget(CB_GndInside, 5, 0, 1, 3);
    grid->addWidget(CB_GndCalcTerrain, 6, 0, 1, 3);

    CB_AlwaysShow = new QCheckBox(QStringLiteral("Show for every new figure"), this);
    CB_AlwaysShow->setObjectName(QStringLiteral("CB_AlwaysShow"));
    CB_AlwaysShow->setChecked(true);
    layout->addWidget(CB_AlwaysShow);
    // Fills B_OK and B_Cancel, which are null until here; the connections below depend on it.
    AddOkCancelRow(this, layout, B_OK, B_Cancel);

    ChooseColor = [this](TColor current) -> std::optional<TColor> {
        using namespace FigurePropertiesWindowImpl;
        QColorDialog dialog(this);
        // Without a real current colour the colour dialog keeps its own starting colour.
        if (current >= 0 && current != clNone)
            dialog.setCurrentColor(QtColorOf(current));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // The custom colours are the colour dialog's own, shared with the main window's.
        return TColorOf(dialog.selectedColor());
    };
    connect(SB_Transparent, &QToolButton::clicked, this, [this] { SB_TransparentClick(); });
    // clicked comes only from the user, not from setCheckState, so ShowValues has to call
    // UpdateGroundBoxes itself.
    connect(CB_Grounded, &QCheckBox::clicked, this, [this] { CB_GroundedClick(); });
    // Bound to clicked rather than toggled: SetAlwaysShow then changes the box without calling
    // back, and the box and the menu item that follow each other cannot form a loop.
    connect(CB_AlwaysShow, &QCheckBox::clicked, this, [this](bool checked) {
        if (AlwaysShowChanged)
            AlwaysShowChanged(checked);
    });
    connect(E_3DTransparency_dntr_, &QLineEdit::textChanged, this, [this] { E_3DTransparency_dntr_Change(); });
    connect(UD_3DTransparency, &QSpinBox::valueChanged, this, [this](int value) { UD_3DTransparencyClick(value); });
    connect(B_OK, &QPushButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_Properties::SetAlwaysShow(bool checked)
{
    CB_AlwaysShow->setChecked(checked);
}

void TForm_Properties::ShowValues(const TFigurePropertyValues &values)
{
    using namespace FigurePropertiesWindowImpl;
    // Stored first because UpdateColorShape reads the colour from Edited. The other controls are
    // filled from the argument, and Edited does not follow them while the user types; B_OKClick
    // collects them.
    Edited = values;
    L_Unit1_dntr_->setText(FigureUnitLabel());
    L_Unit2_dntr_->setText(FigureUnitLabel());
    // The swatch is hidden while there is no real colour, so the panel behind it needs the same
    // hint.
    P_Color_dntr_->setToolTip(ColorShape->toolTip());
    E_BaseHeight_dntr_->setText(FigureLengthText(values.Elevation));
    E_Height_dntr_->setText(FigureLengthText(values.Height));
    E_Height_dntr_->setEnabled(values.HeightEnabled);
    E_3DTransparency_dntr_->setEnabled(values.TransparencyEnabled);
    UD_3DTransparency->setEnabled(values.TransparencyEnabled);
    CB_Grounded->setEnabled(values.GroundedEnabled);
    L_Color->setEnabled(true);
    // Must come before ShowTransparencyText, which builds its text from the up-down and not from
    // the values.
    SetTransparency(values.Transparency);
    ShowState(CB_Grounded, values.Grounded);
    ShowState(CB_GndInside, values.GroundInside);
    ShowState(CB_GndCalcTerrain, values.GroundShapeTerrain);
    UpdateColorShape();
    ShowTransparencyText();
    // Reads the live CB_Grounded, so its enabling and its state have to be set before this.
    UpdateGroundBoxes();
    E_BaseHeight_dntr_->setFocus();
}

void TForm_Properties::UpdateColorShape()
{
    // Three cases: a real colour shows the swatch, clNone shows the "No colour" caption, and any
    // other negative value leaves the panel blank.
    const bool real = Edited.Color >= 0 && Edited.Color != clNone;
    ColorShape->setVisible(real);
    if (real) {
        QPalette palette = ColorShape->palette();
        // The swatch is painted through its palette's Window colour, which works because the
        // constructor turned on autoFillBackground.
        palette.setColor(QPalette::Window, FigurePropertiesWindowImpl::QtColorOf(Edited.Color));
        ColorShape->setPalette(palette);
        P_ColorCaption->clear();
    } else {
        P_ColorCaption->setText(Edited.Color == clNone ? SB_Transparent->toolTip() : QString());
    }
}

void TForm_Properties::ShowTransparencyText()
{
    // The flag keeps textChanged from parsing text that was just derived from the up-down and
    // writing it back there.
    ChangingTransparency = true;
    E_3DTransparency_dntr_->setText(TransparencyText(UD_3DTransparency->value()));
    ChangingTransparency = false;
}

void TForm_Properties::UpdateGroundBoxes()
{
    // Only the two fields taken from the live box are filled. Edited.Grounded would not do, since
    // it keeps the loaded state until OK.
    TFigurePropertyValues shown;
    shown.GroundedEnabled = CB_Grounded->isEnabled();
    shown.Grounded = FigurePropertiesWindowImpl::StateOf(CB_Grounded);
    const bool enabled = GroundOptionsEnabled(shown);
    CB_GndInside->setEnabled(enabled);
    CB_GndCalcTerrain->setEnabled(enabled);
}

void TForm_Properties::CB_GroundedClick()
{
    UpdateGroundBoxes();
}

void TForm_Properties::ColorShapeMouseDown()
{
    if (!ChooseColor)
        return;
    // Goes through the replaceable function, which returns nothing on cancel; in that case neither
    // the colour nor the transparency changes.
    const std::optional<TColor> chosen = ChooseColor(Edited.Color);
    if (!chosen)
        return;
    // Edited still holds the transparency from loading or from the last colour change, so the
    // up-down's present state is copied in before ChooseFigureColor works on it. If the user went
    // from 20 to 40, the rule must start from 40.
    Edited.TransparencyEnabled = UD_3DTransparency->isEnabled();
    Edited.Transparency = UD_3DTransparency->value();
    ChooseFigureColor(Edited, *chosen);
    // The colour rule may have changed the transparency. The up-down takes it first and the text
    // follows from the up-down.
    SetTransparency(Edited.Transparency);
    ShowTransparencyText();
    UpdateColorShape();
}

void TForm_Properties::SB_TransparentClick()
{
    // As with a chosen colour, the rule has to start from the transparency now in the controls,
    // not from the one last stored.
    Edited.TransparencyEnabled = UD_3DTransparency->isEnabled();
    Edited.Transparency = UD_3DTransparency->value();
    MakeFigureColourless(Edited);
    UpdateColorShape();
    SetTransparency(Edited.Transparency);
    ShowTransparencyText();
}

void TForm_Properties::SetTransparency(int32_t value)
{
    // setValue emits valueChanged at once when the number changes. The flag keeps
    // UD_3DTransparencyClick from rewriting the text box under the user's typing. The value is
    // clamped to the up-down's range, so 130 would be stored as 100.
    ChangingTransparency = true;
    UD_3DTransparency->setValue(value);
    ChangingTransparency = false;
}

void TForm_Properties::E_3DTransparency_dntr_Change()
{
    // Set while the dialog itself writes the box; only the user's own edits go on from here.
    if (ChangingTransparency)
        return;
    const TTransparencyEdit edit = TransparencyAfterChange(E_3DTransparency_dntr_->text());
    if (edit.Replaced) {
        // Writing the corrected text fires textChanged again, and the flag stops that nested call.
        // The value is still passed on below, once.
        ChangingTransparency = true;
        E_3DTransparency_dntr_->setText(edit.Text);
        E_3DTransparency_dntr_->setCursorPosition(int(edit.Text.size()));
        ChangingTransparency = false;
    }
    // An empty box leaves the up-down at its last number, so the user can clear the box before
    // typing a new one. B_OKClick therefore tests the text as well as the number.
    if (!edit.Text.isEmpty())
        SetTransparency(edit.Value);
}

// Clicking the up-down while it shows "the figures differ" starts from 0.
void TForm_Properties::UD_3DTransparencyClick(int value)
{
    if (ChangingTransparency)
        return;
    // A step down from 0 can also land below zero; it is put back to 0, so an arrow click does not
    // bring back the "differ" state.
    if (value < 0)
        SetTransparency(0);
    ShowTransparencyText();
}

bool TForm_Properties::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == ColorShape || watched == P_Color_dntr_ || watched == P_ColorCaption) &&
        event->type() == QEvent::MouseButtonPress) {
        ColorShapeMouseDown();
        // Consuming the press keeps it from travelling on from the swatch or caption to the panel,
        // where this filter would open the colour choice a second time.
        return true;
    }
    if (watched == E_3DTransparency_dntr_ && event->type() == QEvent::KeyPress) {
        // The box takes digits only (its number filter); a digit typed after a lone "0" replaces it.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QChar typed = TypedKeyChar(*key);
        // With "0" in the box and the cursor behind it, typing 5 clears the box here and the key
        // then inserts "5" instead of making "05". Selected text needs no help, as typing replaces
        // it anyway.
        if (!IsBoxEditingKey(*key) && typed.isDigit() && IsTransparencyKey(typed) &&
            E_3DTransparency_dntr_->text() == QLatin1String("0") && E_3DTransparency_dntr_->cursorPosition() == 1 &&
            !E_3DTransparency_dntr_->hasSelectedText()) {
            // Hides the moment of empty text from the change handler; the digit that follows
            // triggers the real change.
            ChangingTransparency = true;
            E_3DTransparency_dntr_->clear();
            ChangingTransparency = false;
        }
        // Not consumed: the key must still reach the box to be inserted.
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// Every box is read before anything is applied: a refused number keeps the dialog open and changes
// nothing.
void TForm_Properties::B_OKClick()
{
    using FigurePropertiesWindowImpl::StateOf;
    // The copy carries along what no box holds, above all the colour set by the colour handlers.
    // Edited is replaced only after both numbers were read.
    TFigurePropertyValues result = Edited;
    double value = 0;
    // No value means the box was left empty. That is allowed when editing a selection, where
    // figures may have different lengths; for a new figure an empty box goes to ReadEditFloat as
    // well.
    result.Elevation.reset();
    result.Height.reset();
    if (NewFigureMode || !E_BaseHeight_dntr_->text().isEmpty()) {
        if (!ReadEditFloat(E_BaseHeight_dntr_, value))
            return;
        // Converts from the displayed unit to the stored one: with a UnitFactor of 10, an entry of
        // 2.5 is stored as 25.
        result.Elevation = value * UnitFactor;
    }
    if (NewFigureMode || !E_Height_dntr_->text().isEmpty()) {
        if (!ReadEditFloat(E_Height_dntr_, value))
            return;
        result.Height = value * UnitFactor;
    }
    // An up-down may still hold 40 after its box was cleared. For a selection the empty text wins
    // and gives the "differ" marker; for a new figure, which needs a value, the 40 is used.
    result.Transparency = NewFigureMode || !E_3DTransparency_dntr_->text().isEmpty() ? UD_3DTransparency->value()
                                                                                    : FigureTransparencyDiffers;
    result.Grounded = StateOf(CB_Grounded);
    result.GroundInside = StateOf(CB_GndInside);
    result.GroundShapeTerrain = StateOf(CB_GndCalcTerrain);
    Edited = result;
    accept();
}

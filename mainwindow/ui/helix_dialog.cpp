/** @file helix_dialog.cpp The helix dialog. */
#include "mainwindow/ui/helix_dialog.h"

#include <cmath>
#include <optional>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include "editing/editor_state.h"
#include "foundation/canvas_routines.h"
#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/dialog_buttons.h"
#include "foundation/ui/number_box.h"
#include "foundation/ui/window_texts.h"
#include "icons/icon_drawing.h"
#include "icons/icon_shapes.h"
#include "layout/part_palette.h"
#include "layout/railway.h"
#include "platform/painter_canvas.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"

namespace HelixDialogImpl {

constexpr double Pi = 3.14159265358979323846;

// The diagram: a paint box whose painting the dialog does.
class THelixPreviewBox : public QWidget {
public:
    // The box is a child of the dialog it points to, so the dialog outlives the pointer's use in
    // painting.
    explicit THelixPreviewBox(TForm_Helix *dialog) : QWidget(dialog), Dialog(dialog) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Dialog->PreviewPaint(painter);
    }

private:
    TForm_Helix *Dialog;
};

// Gives one decimal in millimetres and two otherwise, so 12.34 becomes 12.3 or stays 12.34. It
// doesn't convert: the caller passes a value already in the display unit.
QString HeightFormat(double value)
{
    return FormatDelphi(Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f"), {value});
}

// A caption as another window shows it, without the keyboard marker a menu caption may carry.
std::optional<QString> BorrowedCaption(const char *path)
{
    // An absent caption comes back as an empty optional, which tells TakeBorrowedCaptions to leave
    // its present text alone.
    std::optional<QString> caption = ShownComponentText(QString::fromLatin1(path), QStringLiteral("Caption"));
    if (caption)
        for (qsizetype i = 0; i + 1 < caption->size(); ++i)
            if ((*caption)[i] == QLatin1Char('&')) {
                // Only the first marker that has a character after it goes: "&Remove" becomes
                // "Remove", while an ampersand at the very end stays.
                caption->remove(i, 1);
                break;
            }
    return caption;
}

// TColor keeps red in the lowest byte and blue in the third, the reverse of the usual RGB order:
// 0xFF8000 gives red 0, green 128, blue 255. Bits above the third byte are ignored.
QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace HelixDialogImpl

// Builds all controls first and connects the signals last. The handlers end in HelixParamChange,
// which reads nearly all of the boxes and writes to the labels and the preview, so none may fire
// while some of these pointers are still null.
TForm_Helix::TForm_Helix(QWidget *parent) : QDialog(parent)
{
    using namespace HelixDialogImpl;
    setObjectName(QStringLiteral("Form_Helix"));
    setWindowTitle(QStringLiteral("Helix"));
    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    // Turns take digits only; the radius one decimal separator; the height a minus sign at the start too.
    auto edit = [this](const char *name, TNumberChars chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        FilterNumberBox(e, chars);
        return e;
    };
    L_HelixTrack = label("L_HelixTrack", QStringLiteral("Track:"));
    // Left empty here; FormShow fills it and stores each part's index as item data.
    CB_HelixTrack_dntr_ = combo("CB_HelixTrack_dntr_", {});
    L_Turns = label("L_Turns", QStringLiteral("Turns:"));
    E_Turns_dntr_ = edit("E_Turns_dntr_", TNumberChars::Digits);
    E_Turns_dntr_->setText(QStringLiteral("1"));
    UD_Turns = new QSpinBox(this);
    UD_Turns->setObjectName(QStringLiteral("UD_Turns"));
    // The same range is tested by hand in the edit's textChanged handler; change both together.
    UD_Turns->setRange(0, 1000);
    UD_Turns->setValue(1);
    // Only its arrows show: the number is the edit's.
    UD_Turns->setFixedWidth(UD_Turns->sizeHint().height());
    L_Ampersand_dntr_ = label("L_Ampersand_dntr_", QStringLiteral("&"));
    L_Ampersand_dntr_->setTextFormat(Qt::PlainText);
    // The row number is the number of quarter turns, 0 to 3; PreviewPaint multiplies it by 90
    // degrees, so keep the order of the items.
    CB_TurnFrac_dntr_ = combo("CB_TurnFrac_dntr_", {QStringLiteral("-"), QStringLiteral("1/4"), QStringLiteral("1/2"),
                                                    QStringLiteral("3/4")});
    L_Height_dntr_ = label("L_Height_dntr_", QStringLiteral("Height:"));
    E_Height_dntr_ = edit("E_Height_dntr_", TNumberChars::SignedDecimal);
    L_Unit_dntr_ = label("L_Unit_dntr_", QStringLiteral("mm"));
    L_Radius_dntr_ = label("L_Radius_dntr_", QStringLiteral("Radius:"));
    E_Radius_dntr_ = edit("E_Radius_dntr_", TNumberChars::Decimal);
    L_Unit2_dntr_ = label("L_Unit2_dntr_", QStringLiteral("mm"));
    L_Direction_dntr_ = label("L_Direction_dntr_", QStringLiteral("Direction:"));
    CB_Direction_dntr_ = combo("CB_Direction_dntr_", {QStringLiteral("Clockwise"), QStringLiteral("Counter-clockwise")});
    CB_Direction_dntr_->setProperty("Tag", 0);
    L_TrackSupports_dntr_ = label("L_TrackSupports_dntr_", QStringLiteral("Supports:"));
    CB_TrackSupports_dntr_ = combo("CB_TrackSupports_dntr_", {QStringLiteral("Remove supports (off)"),
                                                              QStringLiteral("Arch supports")});
    CB_TrackSupports_dntr_->setProperty("Tag", 1);
    L_AfterCreation = label("L_AfterCreation", QStringLiteral("After creation select:"));
    CB_AfterHelixCreationSelection = combo("CB_AfterHelixCreationSelection",
                                           {QStringLiteral("The exit point"), QStringLiteral("The whole helix")});
    // Nothing is chosen until the first showing chooses the whole helix.
    CB_AfterHelixCreationSelection->setCurrentIndex(-1);
    L_EntryHeight = label("L_EntryHeight", QStringLiteral("Entry height:"));
    L_EntryH_dntr_ = label("L_EntryH_dntr_", QString());
    L_Gradient_dntr_ = label("L_Gradient_dntr_", QStringLiteral("Gradient:"));
    L_G_dntr_ = label("L_G_dntr_", QStringLiteral("(?)"));
    L_HeightPerTurn = label("L_HeightPerTurn", QStringLiteral("Height per turn:"));
    L_HpT_dntr_ = label("L_HpT_dntr_", QStringLiteral("(?)"));
    L_ExitHeight = label("L_ExitHeight", QStringLiteral("Exit height:"));
    L_ExitH_dntr_ = label("L_ExitH_dntr_", QStringLiteral("(?)"));
    Preview = new THelixPreviewBox(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    // The diagram is a square as high as the box is wide, and the legend goes below it. With a
    // width of 160 the legend starts at y = 160 and its arrows sit at y = 174, which the minimum
    // height of 190 leaves room for.
    Preview->setFixedWidth(160);
    Preview->setMinimumHeight(190);
    MakeActionButtons(this, B_Create_dntr_, B_Cancel_dntr_, "B_Create_dntr_", QStringLiteral("Create"), "B_Cancel_dntr_",
                      QStringLiteral("Cancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(L_HelixTrack, 0, 0);
    grid->addWidget(CB_HelixTrack_dntr_, 0, 1, 1, 4);
    grid->addWidget(L_Turns, 1, 0);
    auto *turns = new QHBoxLayout;
    turns->addWidget(E_Turns_dntr_);
    turns->addWidget(UD_Turns);
    turns->addWidget(L_Ampersand_dntr_);
    turns->addWidget(CB_TurnFrac_dntr_);
    grid->addLayout(turns, 1, 1, 1, 2);
    grid->addWidget(L_Height_dntr_, 2, 0);
    grid->addWidget(E_Height_dntr_, 2, 1);
    grid->addWidget(L_Unit_dntr_, 2, 2);
    grid->addWidget(L_Radius_dntr_, 3, 0);
    grid->addWidget(E_Radius_dntr_, 3, 1);
    grid->addWidget(L_Unit2_dntr_, 3, 2);
    grid->addWidget(L_Direction_dntr_, 4, 0);
    grid->addWidget(CB_Direction_dntr_, 4, 1, 1, 2);
    grid->addWidget(L_TrackSupports_dntr_, 5, 0);
    grid->addWidget(CB_TrackSupports_dntr_, 5, 1, 1, 2);
    grid->addWidget(L_AfterCreation, 6, 0);
    grid->addWidget(CB_AfterHelixCreationSelection, 6, 1, 1, 2);
    grid->addWidget(L_EntryHeight, 7, 0);
    grid->addWidget(L_EntryH_dntr_, 7, 1, 1, 2);
    grid->addWidget(L_Gradient_dntr_, 8, 0);
    grid->addWidget(L_G_dntr_, 8, 1, 1, 2);
    grid->addWidget(L_HeightPerTurn, 9, 0);
    grid->addWidget(L_HpT_dntr_, 9, 1, 1, 2);
    grid->addWidget(L_ExitHeight, 10, 0);
    grid->addWidget(L_ExitH_dntr_, 10, 1, 1, 2);
    grid->addWidget(Preview, 1, 3, 10, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Create_dntr_);
    buttons->addWidget(B_Cancel_dntr_);
    grid->addLayout(buttons, 11, 0, 1, 5);

    // The spin box and the edit update each other. Typing 12 sets the spin box to 12, whose signal
    // finds the text already equal and stops there; an arrow click changes the text, and setting
    // the spin box to the value it already has emits nothing.
    connect(UD_Turns, &QSpinBox::valueChanged, this, [this](int value) {
        if (E_Turns_dntr_->text() != QString::number(value))
            E_Turns_dntr_->setText(QString::number(value));
    });
    connect(E_Turns_dntr_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text that is empty or above 1000 leaves the spin box at its last value, but the
        // read-outs still follow the text, since the edit is what Entry reads.
        if (const std::optional<int32_t> value = TryStrToInt(text); value && *value >= 0 && *value <= 1000)
            UD_Turns->setValue(*value);
        HelixParamChange();
    });
    for (QLineEdit *e : {E_Height_dntr_, E_Radius_dntr_})
        connect(e, &QLineEdit::textChanged, this, [this] { HelixParamChange(); });
    for (QComboBox *c : {CB_TurnFrac_dntr_, CB_Direction_dntr_})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { HelixParamChange(); });
    connect(CB_HelixTrack_dntr_, &QComboBox::currentIndexChanged, this, [this] { CB_HelixTrack_dntr_Change(); });
    connect(B_Create_dntr_, &QPushButton::clicked, this, [this] { B_Create_dntr_Click(); });
    connect(B_Cancel_dntr_, &QPushButton::clicked, this, &QDialog::reject);
    // Tag holds the library index the track list was last filled for. No real index equals -1, so
    // the first showing with a library fills the list.
    setProperty("Tag", -1);
}

// Runs FormShow at each showing, so the caller must have set the plan, parts and library fields
// before exec.
void TForm_Helix::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm_Helix::done(int result)
{
    // Drops the bold that ShowReadout may have set; the next showing works it out again from the
    // entry.
    L_G_dntr_->setFont(font());
    L_HpT_dntr_->setFont(font());
    QDialog::done(result);
}

// Finds the part by the index stored with the item, not by the row, because FormShow leaves some
// parts out: if part 1 of 0, 1, 2 is skipped, row 1 carries index 2. Returns null without parts,
// without a choice, or when the stored index lies outside the present list.
const TRail *TForm_Helix::ChosenPart() const
{
    if (!Parts || CB_HelixTrack_dntr_->currentIndex() < 0)
        return nullptr;
    const int32_t index = CB_HelixTrack_dntr_->currentData().toInt();
    return index >= 0 && index < int32_t(Parts->size()) ? Parts->at(size_t(index)).get() : nullptr;
}

// Asks the plan afresh at each call, so the height follows the current free joint. The result is
// in the plan's own units; divide by UnitFactor to display it. Without a plan it is the Z of a
// default joint.
double TForm_Helix::EntryHeight() const
{
    TJunctionPoint free;
    if (Plan)
        Plan->GetCurrentFreePoint(free);
    return free.Z;
}

// Each caption is replaced only if the other window supplies one, otherwise the present text
// stays. FormShow calls this before the read-outs, because Entry passes several of these captions
// on to ReadHelixParameters.
void TForm_Helix::TakeBorrowedCaptions()
{
    using HelixDialogImpl::BorrowedCaption;
    const QString colon = QStringLiteral(":");
    if (const std::optional<QString> text = BorrowedCaption("Form_Easement.L_R1"))
        L_Radius_dntr_->setText(*text);
    if (const std::optional<QString> text = BorrowedCaption("Form_Properties.L_Height"))
        L_Height_dntr_->setText(*text);
    if (const std::optional<QString> text = BorrowedCaption("Form_ParallelSP.RG_Dir"))
        L_Direction_dntr_->setText(text->trimmed());
    if (const std::optional<QString> text = BorrowedCaption("Form_Rotation.L_Clockwise"))
        CB_Direction_dntr_->setItemText(0, *text);
    if (const std::optional<QString> text = BorrowedCaption("Form_Rotation.L_CounterClockwise"))
        CB_Direction_dntr_->setItemText(1, *text);
    // The texts taken from the main menu and the settings serve as field labels here, so a colon
    // is added.
    if (const std::optional<QString> text = BorrowedCaption("Form_Main.TrackSupports1"))
        L_TrackSupports_dntr_->setText(*text + colon);
    if (const std::optional<QString> text = BorrowedCaption("Form_Main.RemoveSupports1"))
        CB_TrackSupports_dntr_->setItemText(
            0, *text + QStringLiteral(" (") + Translate(QStringLiteral("$_Off")) + QLatin1Char(')'));
    if (const std::optional<QString> text = BorrowedCaption("Form_Main.ArchSupports1"))
        CB_TrackSupports_dntr_->setItemText(1, *text);
    if (const std::optional<QString> text = BorrowedCaption("Form_Settings.RB_Slope"))
        L_Gradient_dntr_->setText(*text + colon);
}

// The order matters: the unit change is noted first, then the list is refilled, the height
// converted, and only then is the shown unit updated. The read-outs come last, when all their
// inputs are in place.
void TForm_Helix::FormShow()
{
    using namespace HelixDialogImpl;
    TakeBorrowedCaptions();
    // Every showing starts clockwise and with arch supports, the choices the two lists keep in Tag. The
    // read-outs follow once the track list is filled, at the end of the showing.
    for (QComboBox *choice : {CB_Direction_dntr_, CB_TrackSupports_dntr_}) {
        const QSignalBlocker quiet(choice);
        choice->setCurrentIndex(choice->property("Tag").toInt());
    }
    const QString unit = DisplayUnitName();
    // ShownUnitsMm starts as true, so a first showing in the other unit already counts as a
    // change.
    const bool unitChanged = ShownUnitsMm != Settings.UnitsMm;
    bool refilled = false;
    // The item texts contain the unit, so a change of unit forces a refill just as a change of
    // library does.
    if (LibraryIndex != property("Tag").toInt() || unitChanged) {
        // Has to be read before clear(), which loses the current row.
        const int remembered = CB_HelixTrack_dntr_->currentIndex();
        // The old row is meaningful only while the library is the same. With row 4 chosen, a mere
        // change of unit returns to row 4; another library starts at row 0.
        const bool keep = unitChanged && LibraryIndex == property("Tag").toInt();
        // Clearing and adding items changes the current row, and each change would run the track
        // handler on a half-filled list. The handler is called once at the end of the showing
        // instead.
        const QSignalBlocker block(CB_HelixTrack_dntr_);
        CB_HelixTrack_dntr_->clear();
        // Both stay disabled if no part qualifies, so Create can't be clicked with an empty list.
        CB_HelixTrack_dntr_->setEnabled(false);
        B_Create_dntr_->setEnabled(false);
        if (Parts)
            for (size_t i = 0; i < Parts->size(); ++i) {
                const QString text = HelixTrackItemText(*Parts->at(i), PathLibrary, unit);
                // An empty text means the part gets no row; the index stored with the others still
                // counts it.
                if (!text.isEmpty())
                    CB_HelixTrack_dntr_->addItem(text, int(i));
            }
        if (CB_HelixTrack_dntr_->count() > 0) {
            CB_HelixTrack_dntr_->setCurrentIndex(keep && remembered < CB_HelixTrack_dntr_->count() && remembered >= 0
                                                     ? remembered
                                                     : 0);
            CB_HelixTrack_dntr_->setEnabled(true);
            B_Create_dntr_->setEnabled(true);
        }
        setProperty("Tag", LibraryIndex);
        refilled = true;
    }
    if (CB_AfterHelixCreationSelection->currentIndex() < 0)
        CB_AfterHelixCreationSelection->setCurrentIndex(1);
    L_Unit_dntr_->setText(unit);
    L_Unit2_dntr_->setText(unit);
    L_EntryH_dntr_->setText(HeightFormat(EntryHeight() / UnitFactor) + QLatin1Char(' ') + unit);
    // Together with the 1 in the turns box the first showing offers one and a half turns. Later
    // showings keep the user's fraction.
    if (FirstShowing)
        CB_TurnFrac_dntr_->setCurrentIndex(2);
    // Keeps the height the same length when the unit changes: 100.0 in millimetres becomes 3.94
    // after division by 25.4. Text that isn't a number is left as it is.
    if (unitChanged && !E_Height_dntr_->text().isEmpty())
        if (const std::optional<double> h = TryStrToFloat(E_Height_dntr_->text()))
            E_Height_dntr_->setText(HeightFormat(Settings.UnitsMm ? *h * 25.4 : *h / 25.4));
    // Set only after the conversion, so that the next showing compares with the unit the boxes now
    // use.
    ShownUnitsMm = Settings.UnitsMm;
    FirstShowing = false;
    // Only a refilled list gives the radius box the chosen part's radius; otherwise the box keeps what the
    // user left in it, and the read-outs follow the free end the helix starts from now.
    if (refilled)
        CB_HelixTrack_dntr_Change();
    else
        HelixParamChange();
}

void TForm_Helix::CB_HelixTrack_dntr_Change()
{
    const TRail *part = ChosenPart();
    // Only a flexible part lets the user type a radius. For other parts the box shows the part's
    // own radius, disabled. Without a part it is disabled too and keeps its text.
    const bool flexible = part && dynamic_cast<const TFlexRail *>(part);
    for (QWidget *w : std::initializer_list<QWidget *>{L_Radius_dntr_, E_Radius_dntr_, L_Unit2_dntr_})
        w->setEnabled(flexible);
    if (part) {
        const double radius = HelixPartRadius(*part) / UnitFactor;
        // The short form drops needless zeros: 360 shows as 360 in a millimetre track library, but
        // a value of 360 would show as 360.00 in a path library or in the other unit.
        const QString text = (Settings.UnitsMm && !PathLibrary) ? FormatDelphi(QStringLiteral("%g"), {radius})
                                                               : FormatDelphi(QStringLiteral("%.2f"), {radius});
        // Without the blocker the new text would run HelixParamChange once here and a second time
        // below.
        const QSignalBlocker block(E_Radius_dntr_);
        E_Radius_dntr_->setText(text);
    }
    HelixParamChange();
}

// Collects the boxes as raw text together with the captions now shown. Reading the numbers is left
// to ReadHelixParameters, so the live read-outs and Create work from the same input.
THelixEntry TForm_Helix::Entry() const
{
    return THelixEntry{E_Turns_dntr_->text(), CB_TurnFrac_dntr_->currentIndex(), E_Radius_dntr_->text(),
                       E_Height_dntr_->text(),  L_Turns->text(),  L_Radius_dntr_->text(), L_Height_dntr_->text()};
}

void TForm_Helix::ShowReadout(QLabel *label, const THelixReadout &readout)
{
    // Starts from the dialog's own font and palette each time, so that bold or a colour from the
    // previous read-out doesn't linger on the label.
    QFont f = font();
    f.setBold(readout.Bold);
    label->setFont(f);
    QPalette p = palette();
    // HelixDialogColor stands for the dialog's normal text colour, which means the palette is left
    // unchanged.
    if (readout.Color != HelixDialogColor)
        p.setColor(QPalette::WindowText, HelixDialogImpl::ToQColor(readout.Color));
    label->setPalette(p);
    label->setText(readout.Text);
}

// Reads the entry twice with different flags. The first read decides what the diagram shows and
// whether Params is updated; the second decides whether the read-outs count as valid. Neither
// shows a message, so half-typed input never interrupts the user.
void TForm_Helix::HelixParamChange()
{
    // Works on a copy, so that a refused entry leaves the last accepted values in Params.
    THelixParams p = Params;
    const THelixEntry entry = Entry();
    const std::optional<THelixRefusal> shape = ReadHelixParameters(entry, false, false, EntryHeight(), p);
    // The diagram goes blank only when the refusal asks for it. After any other refusal it is
    // still drawn, from the Params kept earlier.
    PreviewWhite = shape && shape->WhitePreview;
    if (!shape)
        Params = p;
    // This only schedules a repaint; PreviewPaint later reads Params and PreviewWhite, both
    // already set here.
    Preview->update();
    const bool valid = !ReadHelixParameters(entry, true, false, EntryHeight(), p).has_value();
    const TRail *part = ChosenPart();
    // Without a chosen part the scale is passed as 0.
    const THelixReadouts r = HelixReadouts(valid, p, part ? part->Metrics.Scale : 0, DisplayUnitName());
    ShowReadout(L_G_dntr_, r.Gradient);
    ShowReadout(L_HpT_dntr_, r.HeightPerTurn);
    ShowReadout(L_ExitH_dntr_, r.ExitHeight);
}

// Reads the boxes again with both flags set instead of relying on the values from the last
// keystroke. A refusal shows its message, puts the focus on the box it names and leaves the dialog
// open with nothing built.
void TForm_Helix::B_Create_dntr_Click()
{
    const TRail *part = ChosenPart();
    if (!Plan || !State || !Host || !part)
        return;
    THelixParams p = Params;
    if (const std::optional<THelixRefusal> refusal = ReadHelixParameters(Entry(), true, true, EntryHeight(), p)) {
        ShowMessageEx(refusal->Refusal.Message, refusal->Refusal.Type, mbOKOnly);
        FocusNamedControl({E_Turns_dntr_, E_Height_dntr_, E_Radius_dntr_}, refusal->Refusal.Focus);
        return;
    }
    Params = p;
    THelixChoice choice;
    // Row 1 is counter-clockwise; this number and the one in PreviewPaint depend on the order of
    // the items.
    choice.CounterClockwise = CB_Direction_dntr_->currentIndex() == 1;
    choice.AfterCreation = CB_AfterHelixCreationSelection->currentIndex();
    choice.TrackColor = TrackColor;
    choice.Supports = CB_TrackSupports_dntr_->currentIndex();
    choice.Structure = State->BridgeTunnelMode;
    choice.TurnsCaption = L_Turns->text();
    choice.RadiusCaption = L_Radius_dntr_->text();
    choice.UnitCaption = DisplayUnitName();
    // Kept in a member because Helix_dntr_Click reads it after exec to decide on the repaint and
    // the heights display.
    LastOutcome = CreateHelix(*Plan, *State, *Host, *part, Params, choice);
    // The message and the closing are tested separately, so an outcome may carry both; the dialog
    // stays open for another try unless Close is set.
    if (LastOutcome.Refusal) {
        ShowMessageEx(LastOutcome.Refusal->Message, LastOutcome.Refusal->Type, mbOKOnly);
        FocusNamedControl({E_Turns_dntr_, E_Height_dntr_, E_Radius_dntr_}, LastOutcome.Refusal->Focus);
    }
    if (LastOutcome.Close)
        accept();
}

// Draws in screen coordinates, where y grows downwards, so larger angles turn clockwise. The free
// joint's direction d is the heading at the entry, and the exit heading is worked out from it and
// the quarter turns.
void TForm_Helix::PreviewPaint(QPainter &painter)
{
    using namespace HelixDialogImpl;
    const int w = Preview->width();
    TPainterCanvas canvas(painter);
    canvas.Pen.Color = clGray;
    canvas.Pen.Width = 1;
    canvas.Brush.SetColor(clWhite);
    // The white frame comes before the test, so that a blank preview also wipes the previous
    // diagram.
    canvas.Rectangle(0, 0, Preview->width(), Preview->height());
    if (PreviewWhite)
        return;
    TJunctionPoint free;
    if (Plan)
        Plan->GetCurrentFreePoint(free);
    const double d = free.Direction;
    const bool ccw = CB_Direction_dntr_->currentIndex() == 1;
    // The list gives -1 when nothing is chosen, which is taken as no extra quarter turn.
    const int k = std::max(CB_TurnFrac_dntr_->currentIndex(), 0);
    const double cx = w / 2.0, cy = w / 2.0, r = 0.35 * w;
    const double rad = Pi / 180;

    TIconShapeSet icon;
    NewIconShapeSet(1, icon);
    TIconShape &arc = icon[0];
    arc.Kind = IconArcByCentre;
    arc.PenColor = MakeARGB(255, 0, 0, 0);
    arc.PenWidth = 0.015f;
    arc.Outline = true;
    arc.ScalePenWidth = true;
    arc.Absolute = false;
    arc.Filled = false;
    double start = 0, sweep = 360;
    // From one full turn on the whole circle is drawn. Below that only the quarters show: for d =
    // 0, clockwise and one quarter, the arc starts at -90 (the top) and sweeps 90 to the
    // right-hand side.
    if (!(Params.Turns >= 1)) {
        start = ccw ? d + 90 : d - 90;
        sweep = ccw ? -k * 90.0 : k * 90.0;
    }
    // The fractions 0.5 and 0.35 match cx and r, which are the same shares of w. Change them
    // together, or the arrows leave the circle.
    arc.Points = {{0.5f, 0.5f}, {0.35f, 0.35f}, {float(start), float(sweep)}};
    DrawIconShapeSet(painter, icon, 0, float(w), 0);

    // Gives the point of the circle where travel in direction a is tangent to it, a quarter turn
    // to the side. With w = 160 and a = 0 that is the top, (80, 24), when clockwise and the
    // bottom, (80, 136), when counter-clockwise.
    auto onCircle = [&](double a) {
        const double side = ccw ? a + 90 : a - 90;
        return TCoord{cx + r * std::cos(side * rad), cy + r * std::sin(side * rad)};
    };
    const TCoord e = onCircle(d);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 3;
    // The approach line starts 0.3 w behind the entry, against the heading: for w = 160, d = 0 and
    // clockwise it runs from (32, 24) to (80, 24).
    canvas.MoveTo(int32_t(std::lround(e.X + 0.3 * w * std::cos((d + 180) * rad))),
                  int32_t(std::lround(e.Y + 0.3 * w * std::sin((d + 180) * rad))));
    canvas.LineTo(int32_t(std::lround(e.X)), int32_t(std::lround(e.Y)));
    canvas.Pen.Width = 1;
    TJunctionPoint entry;
    entry.X = e.X;
    entry.Y = e.Y;
    entry.Direction = d;
    // Whole turns don't change the heading, so only the quarters count: d = 0 with two quarters
    // clockwise leaves at 180, from the bottom of the circle.
    const double exitDir = ccw ? d - k * 90.0 : d + k * 90.0;
    // True when no quarter is chosen: entry and exit then fall on the same point with the same
    // heading, and one colour, purple, stands for both.
    const bool same = NormalizeAngle(exitDir) == NormalizeAngle(d);
    DrawJointArrowUnscaled(canvas, entry, same ? clPurple : clRed, w / 14.0);
    const TCoord x = onCircle(exitDir);
    // The exit track is dotted, to tell it from the solid approach line, and reaches 0.3 w ahead
    // of the exit. The pen goes back to solid before the arrow is drawn.
    canvas.Pen.Style = psDot;
    canvas.MoveTo(int32_t(std::lround(x.X + 0.3 * w * std::cos(exitDir * rad))),
                  int32_t(std::lround(x.Y + 0.3 * w * std::sin(exitDir * rad))));
    canvas.LineTo(int32_t(std::lround(x.X)), int32_t(std::lround(x.Y)));
    canvas.Pen.Style = psSolid;
    TJunctionPoint exit;
    exit.X = x.X;
    exit.Y = x.Y;
    exit.Direction = exitDir;
    DrawJointArrowUnscaled(canvas, exit, same ? clPurple : clAqua, w / 14.0);

    // The legend under the diagram.
    canvas.Pen.Color = clSilver;
    canvas.MoveTo(10, w);
    canvas.LineTo(Preview->width() - 10, w);
    TJunctionPoint key;
    key.Direction = 0;
    // Positions are shares of w. For w = 160 the entry key has its arrow at (12, 174) and its text
    // at (26, 164); the exit key follows at x = 88 and x = 102.
    key.X = std::lround(0.075 * w);
    key.Y = std::lround(1.085 * w);
    DrawJointArrowUnscaled(canvas, key, same ? clPurple : clRed, w / 20.0);
    // One size smaller than the current font, but at least 1.
    canvas.Font.SetSize(std::max(1, canvas.Font.Size() - 1));
    canvas.Brush.SetStyle(bsClear);
    // The texts use maroon and blue beside the red and aqua arrows, and turn purple with them when
    // entry and exit coincide.
    canvas.Font.Color = same ? clPurple : clMaroon;
    canvas.TextOut(int32_t(std::lround(0.165 * w)), int32_t(std::lround(1.025 * w)), Translate(QStringLiteral("$Entry")));
    key.X = std::lround(0.55 * w);
    DrawJointArrowUnscaled(canvas, key, same ? clPurple : clAqua, w / 20.0);
    canvas.Brush.SetStyle(bsClear);
    canvas.Font.Color = same ? clPurple : clBlue;
    canvas.TextOut(int32_t(std::lround(0.64 * w)), int32_t(std::lround(1.025 * w)), Translate(QStringLiteral("$Exit")));
}

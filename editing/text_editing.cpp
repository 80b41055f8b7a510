#include "editing/text_editing.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "figures/fig_text.h"
#include "figures/figure.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "platform/canvas.h"

namespace TextEditingImpl {

// The box's lines as the box shows them: every line break starts a line, so a text ending in one has
// an empty last line (where the caret stands).
QStringList BoxLines(const QString &text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    unified.replace(QChar(0x2028), QLatin1Char('\n'));
    unified.replace(QChar(0x2029), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// The canvas font set to the box font for a measure; the canvas gets its own font back when it goes.
class TBoxFont {
public:
    TBoxFont(TCanvas &canvas, const QString &name, int32_t height) : Canvas(canvas), Kept(canvas.Font)
    {
        Canvas.Font.Name = LabelFontName(name);
        Canvas.Font.Height = height;
        Canvas.Font.Style = 0;
        Canvas.Font.Orientation = 0;
    }
    ~TBoxFont() { Canvas.Font = Kept; }
    TBoxFont(const TBoxFont &) = delete;
    TBoxFont &operator=(const TBoxFont &) = delete;

private:
    TCanvas &Canvas;
    TFont Kept;
};

// Measures as the screen does when the caller gives no canvas (see the label's own measuring canvas).
class TBoxMeasuringCanvas : public TCanvas {
protected:
    void Execute(const TCanvasCall &) override {}
    TColor ReadPixel(int32_t, int32_t) const override { return -1; }
    TRect DeviceRect() const override { return TRect{0, 0, 1, 1}; }
    void ApplyClip(const std::optional<TRect> &) override {}
};

const TFigText2D *LabelAt(const TRailway &plan, int32_t index)
{
    if (index < 0 || index >= plan.FigureCount())
        return nullptr;
    return dynamic_cast<const TFigText2D *>(&plan.ReadFigure(index));
}

// A box this low shows a label too small to edit.
constexpr int32_t MinEditableBoxHeight = 15;

} // namespace TextEditingImpl

TTextEditing::TTextEditing(TRailway &plan, const TPlanView &view) : Plan(plan), View(view) {}

TCanvas &TTextEditing::Measurer() const
{
    static TextEditingImpl::TBoxMeasuringCanvas own;
    return MeasureCanvas ? *MeasureCanvas : own;
}

TPoint TTextEditing::BoxTopLeft() const
{
    const TPoint first = View.PlanToScreen(FirstChar);
    return TPoint{first.X - FirstCharPos.X, first.Y - FirstCharPos.Y};
}

int32_t TTextEditing::BoxFontHeight() const
{
    return -DRound((long double)BoxFontSize * View.Zoom);
}

int32_t TTextEditing::DefaultWidth() const
{
    return DRound(View.PixelsPerInch * 1.25L);
}

// The box is at least its starting width (that of the edited label, else an inch and a quarter) and
// grows to the widest line with a margin.
int32_t TTextEditing::FitWidth(int32_t widest) const
{
    const int32_t minimum = EditedLabel >= 0 && EditorStartWidth > 0 ? EditorStartWidth : DefaultWidth();
    const int32_t margin = DRound(View.PixelsPerInch * 0.3125L);
    return minimum - margin < widest ? widest + margin : minimum;
}

void TTextEditing::UpdateLineHeight()
{
    TCanvas &canvas = Measurer();
    const TextEditingImpl::TBoxFont font(canvas, BoxFontName, BoxFontHeight());
    LineHeight = canvas.TextHeight(QStringLiteral("0"));
}

void TTextEditing::ShowTextBox(int32_t x, int32_t y)
{
    Open = true;
    Text.clear();
    UpdateLineHeight();
    FirstChar = TCoord{View.ScreenToPlanX(x), View.ScreenToPlanY(y - DRound(LineHeight / 2.0L))};
    Width = DefaultWidth();
    Height = LineHeight + 6;
}

bool TTextEditing::EditSelectedLabel(bool &tooSmall)
{
    tooSmall = false;
    const int32_t index = Plan.SingleSelectedFigureIndex();
    const TFigText2D *label = TextEditingImpl::LabelAt(Plan, index);
    if (!label)
        return false;
    EditedLabel = index;
    EditedLabelColor = label->Color;
    EditedLabelLayer = label->Layer;
    EditedLabelTopLeft = label->TextTopLeft(true);
    SavedEditorFontName = BoxFontName;
    SavedEditorFontSize = BoxFontSize;
    BoxFontName = label->FontName;
    BoxFontSize = label->FontSize;

    Open = true;
    UpdateLineHeight();
    FirstChar = EditedLabelTopLeft;
    Width = DefaultWidth();
    SetText(label->Text);
    EditorStartWidth = Width;
    EditorStartHeight = Height;
    if (Height < TextEditingImpl::MinEditableBoxHeight) {
        tooSmall = true;
        EndTextEditing();
        return false;
    }
    return true;
}

void TTextEditing::SetText(const QString &text)
{
    Text = text;
    const QStringList lines = TextEditingImpl::BoxLines(text);
    TCanvas &canvas = Measurer();
    int32_t widest = 0;
    {
        const TextEditingImpl::TBoxFont font(canvas, BoxFontName, BoxFontHeight());
        for (const QString &line : lines)
            widest = std::max(widest, canvas.TextWidth(line));
    }
    Width = FitWidth(widest);
    Height = int32_t(lines.size()) * LineHeight + 6;
}

void TTextEditing::SetBoxFontName(const QString &name)
{
    BoxFontName = name;
    UpdateLineHeight();
    SetText(Text);
}

bool TTextEditing::SetBoxFontSize(int32_t size)
{
    if (size < 1 || size > MaxLabelFontSize)
        return false;
    BoxFontSize = size;
    UpdateLineHeight();
    SetText(Text);
    return true;
}

bool TTextEditing::EditChanged() const
{
    const TFigText2D *label = TextEditingImpl::LabelAt(Plan, EditedLabel);
    return label && (label->Text != Text || label->FontName != BoxFontName || label->FontSize != BoxFontSize);
}

bool TTextEditing::Commit()
{
    bool changed = false;
    if (!Open) {
        return false;
    } else if (EditedLabel < 0) {
        changed = CommitTextBox() >= 0;
    } else if (EditChanged()) {
        CommitEditedText();
        changed = true;
    }
    EndTextEditing();
    return changed;
}

namespace TextEditingImpl {

// The label of the box: its text as one line, centred where the box shows it, in the box font. None
// for a box holding nothing but blanks and line breaks, which would make a label no one can see.
std::unique_ptr<TFigText2D> BoxLabel(const QString &text, const QString &fontName, int32_t fontSize,
                                     int32_t fontHeight, TCanvas &canvas, const TPlanView &view, TPoint firstChar)
{
    const QString line = LabelLineText(text);
    if (line.trimmed().isEmpty())
        return nullptr;
    double w, h;
    {
        const TBoxFont font(canvas, fontName, fontHeight);
        w = canvas.TextWidth(line);
        h = canvas.TextHeight(QStringLiteral("0"));
    }
    const double x = view.ScreenToPlanX(firstChar.X + w / 2);
    const double y = view.ScreenToPlanY(firstChar.Y + h / 2);
    return std::make_unique<TFigText2D>(nullptr, x, y, line, fontName, fontSize);
}

} // namespace TextEditingImpl

// The box's first character lies at FirstChar; the label's box is centred on the middle of the text
// measured there, so the label stands where the text was typed.
int32_t TTextEditing::CommitTextBox()
{
    std::unique_ptr<TFigText2D> label = TextEditingImpl::BoxLabel(
        Text, BoxFontName, BoxFontSize, BoxFontHeight(), Measurer(), View, View.PlanToScreen(FirstChar));
    if (!label)
        return -1;
    label->SetLayer(Plan.ActiveLayer());
    TPlanEdit edit(Plan);
    const int32_t index = Plan.AddFigure(std::move(label), true);
    edit.Touch(TPlanPart::Figures);
    edit.Commit(QStringLiteral("Text"));
    return index;
}

// Only the edited label is taken away (not the rest of the selection); the replacement is made whole
// before it is added, so that the removal and the new label are one undo step.
void TTextEditing::CommitEditedText()
{
    const TFigText2D *old = TextEditingImpl::LabelAt(Plan, EditedLabel);
    if (!old)
        return;
    const TCoord centre{old->X, old->Y};
    const double angle = old->Angle;
    TPlanEdit edit(Plan);
    edit.Touch(TPlanPart::Figures);
    Plan.RemoveFigure(EditedLabel);
    EditedLabel = -1;
    std::unique_ptr<TFigText2D> label = TextEditingImpl::BoxLabel(
        Text, BoxFontName, BoxFontSize, BoxFontHeight(), Measurer(), View, View.PlanToScreen(FirstChar));
    if (!label) {
        // Emptying the text deletes the label.
        edit.Commit(QStringLiteral("Delete text"));
        return;
    }
    if (angle != 0) {
        // Edited unturned, the new text turns back about the old centre.
        label->RotateAround(centre, float(angle));
        label->Angle = NormalizeAngle(angle);
    } else {
        // The old and the new text start at the same point.
        const TCoord topLeft = label->TextTopLeft(true);
        label->X += EditedLabelTopLeft.X - topLeft.X;
        label->Y += EditedLabelTopLeft.Y - topLeft.Y;
    }
    label->SetColor(EditedLabelColor);
    label->SetLayer(EditedLabelLayer);
    Plan.AddFigure(std::move(label), true);
    edit.Commit(QStringLiteral("Edit text"));
}

void TTextEditing::EndTextEditing()
{
    Open = false;
    Text.clear();
    // An edited label's font was the box's for the edit only.
    if (!SavedEditorFontName.isEmpty()) {
        BoxFontName = SavedEditorFontName;
        BoxFontSize = SavedEditorFontSize;
        SavedEditorFontName.clear();
        SavedEditorFontSize = 0;
    }
    EditedLabel = -1;
    EditorStartWidth = EditorStartHeight = 0;
}

// ---- the font boxes --------------------------------------------------------------------------------

QList<int32_t> LabelFontSizes()
{
    QList<int32_t> sizes;
    for (int32_t size = 4; size <= 12; ++size)
        sizes.append(size);
    for (int32_t size = 14; size <= 36; size += 2)
        sizes.append(size);
    for (int32_t size = 40; size <= 76; size += 4)
        sizes.append(size);
    for (int32_t size = 80; size <= 120; size += 8)
        sizes.append(size);
    return sizes;
}

QString DefaultLabelFont(bool japanese)
{
    const auto installed = [](const QString &name) { return LabelFontName(name) == name; };
    if (japanese && (installed(QStringLiteral("Meiryo")) || installed(QStringLiteral("Tahoma"))))
        return installed(QStringLiteral("Meiryo")) ? QStringLiteral("Meiryo") : QStringLiteral("Tahoma");
    return installed(QStringLiteral("Arial")) ? QStringLiteral("Arial") : QStringLiteral("Trebuchet MS");
}

namespace TextEditingImpl {

// The indexes of the selected top-level labels, in list order.
std::vector<int32_t> SelectedLabels(const TRailway &plan)
{
    std::vector<int32_t> labels;
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &f = plan.ReadFigure(i);
        if (f.Selected && f.FigureClass() == TFigureClass::Text2D && dynamic_cast<const TFigText2D *>(&f))
            labels.push_back(i);
    }
    return labels;
}

} // namespace TextEditingImpl

bool TTextEditing::ApplyFontName(const QString &name, bool typing)
{
    if (Open) {
        SetBoxFontName(name);
        return false;
    }
    bool changed = false;
    TPlanEdit edit(Plan);
    for (const int32_t i : TextEditingImpl::SelectedLabels(Plan)) {
        if (TextEditingImpl::LabelAt(Plan, i)->FontName == name)
            continue;
        static_cast<TFigText2D *>(edit.Figure(i))->SetFontName(name);
        changed = true;
    }
    // While the name is typed the labels follow it without a step; the name chosen makes the step.
    if (changed && !typing)
        edit.Commit(QStringLiteral("Font"));
    else
        edit.Keep();
    return changed;
}

bool TTextEditing::ApplyFontSize(int32_t size)
{
    if (size < 1 || size > MaxLabelFontSize)
        return false;
    if (Open) {
        SetBoxFontSize(size);
        return false;
    }
    bool changed = false;
    TPlanEdit edit(Plan);
    for (const int32_t i : TextEditingImpl::SelectedLabels(Plan)) {
        if (TextEditingImpl::LabelAt(Plan, i)->FontSize == size)
            continue;
        static_cast<TFigText2D *>(edit.Figure(i))->SetFontSize(size);
        changed = true;
    }
    if (changed)
        edit.Commit(QStringLiteral("Font size"));
    return changed;
}

TTextToolbarState TTextEditing::TextToolbarState() const
{
    TTextToolbarState state;
    if (Open) {
        state.Shown = true;
        state.FontName = BoxFontName;
        state.FontSize = QString::number(BoxFontSize);
        return state;
    }
    const std::vector<int32_t> labels = TextEditingImpl::SelectedLabels(Plan);
    if (labels.empty() || int32_t(labels.size()) != Plan.SelectedFigureCount() || Plan.SelectedRailCount() > 0)
        return state;
    state.Shown = true;
    const TFigText2D *first = TextEditingImpl::LabelAt(Plan, labels.front());
    state.FontName = LabelFontName(first->FontName) == first->FontName ? first->FontName : QString();
    state.FontSize = QString::number(first->FontSize);
    for (const int32_t i : labels) {
        const TFigText2D *label = TextEditingImpl::LabelAt(Plan, i);
        if (label->FontName != first->FontName)
            state.FontName.clear();
        if (label->FontSize != first->FontSize)
            state.FontSize.clear();
    }
    return state;
}

/*
 * Computes the geometry of the figure tool buttons, turns a click on one into editor calls, and
 * words a figure for the status bar. FigureToolButtonClick acts on the editor and host itself, but
 * returns what is left to show as a TFigureToolClick, so it opens no window or message. The tool
 * number 0 to 6 ties the parts together: it indexes the captions, places the button and selects
 * the branch of the click.
 */
#include "editing/figure_toolbar.h"

#include <algorithm>

#include "editing/editor.h"
#include "editing/roof_chooser_command.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "figures/figure.h"
#include "figures/figure_heights.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"

namespace FigureToolbarImpl {

// Indexed by tool number, so the order must match the numbers tested in FigureToolButtonClick.
const char *const CaptionKeys[7] = {"$Cursor", "$Rectangle", "$Polygon", "$Circle", "$HCylinder", "$Ramp", "$Roof"};

// A length in display units, rounded to `digits` decimals, as "%g" writes it.
QString Length(double mm, int digits)
{
    return FormatDelphi(QStringLiteral("%g"), {double(RoundToDigits(digits, mm / UnitFactor))});
}

QString Key(const char *key)
{
    return Translate(QString::fromLatin1(key));
}

} // namespace FigureToolbarImpl

std::vector<TFigureToolButton> FigureToolButtons(int32_t ppi, int32_t width)
{
    using namespace FigureToolbarImpl;
    std::vector<TFigureToolButton> buttons;
    const int32_t height = DRound(ppi * 0.46875L);
    // At 96 pixels per inch this is (250 + width) / 45: a panel 200 wide gives 10 points, and from
    // 380 on the limit of 14 holds.
    const int32_t fontSize =
        std::min(14, DRound((ppi * 250.0L / 96 + width) / (ppi * 45.0L / 96)));
    for (uint8_t tool = 0; tool < 7; ++tool) {
        TFigureToolButton button;
        button.Tool = tool;
        button.Caption = Key(CaptionKeys[tool]);
        // At 96 pixels per inch the height is 45, so the tops are 1, 46, 91 and so on, without
        // gaps.
        button.Top = tool * height + 1;
        button.Width = width;
        button.Height = height;
        button.FontSize = fontSize;
        // The limit scales with the resolution: 125 pixels at 96 per inch, 250 at 192.
        button.GlyphAbove = width < ppi * 125.0 / 96;
        button.Spacing = tool == 0 || tool == 3 ? -1 : fontSize;
        button.GroupIndex = tool == 6 ? 0 : 1;
        buttons.push_back(button);
    }
    return buttons;
}

TFigureToolClick FigureToolButtonClick(TEditor &editor, TEditorHost &host, uint8_t tool)
{
    using namespace FigureToolbarImpl;
    TFigureToolClick click;
    // A number outside the table is treated as a click on the cursor, which also keeps the
    // CaptionKeys lookup in range.
    if (tool > 6)
        return FigureToolButtonClick(editor, host, 0);
    editor.RaiseMeasuringTape();
    click.Tool = tool;
    if (tool >= 1 && tool <= 5) {
        const char *const info = tool == 2 ? "$PolygonCreationInfo" : "$RectangleCreationInfo";
        click.Status = Key(CaptionKeys[tool]) + QStringLiteral(": ") + Key(info);
        editor.BeginFigureTool(tool);
        // Returns before RestoreToolWindows, which must not run while a drawing tool is active.
        return click;
    }
    if (tool == 0) {
        editor.EndFigureTool();
        return click;
    }
    editor.SelectFigureTool(tool);
    host.RestoreToolWindows();
    if (tool == 6) {
        // The roof is selected before this test, so a failure has to go through the cursor's
        // click, whose EndFigureTool takes the tool back.
        if (GetSingleSelectedRect(editor.Plan()) < 0) {
            click = FigureToolButtonClick(editor, host, 0);
            // Set after the call, because the assignment replaces the whole struct; Tool is then
            // 0, not 6.
            click.RoofNeedsRect = true;
            return click;
        }
        click.ShowRoofChooser = true;
    }
    return click;
}

QString FigureDescription(const TFigure &figure, const QString &layerCaption)
{
    using namespace FigureToolbarImpl;
    const int digits = Settings.UnitsMm ? 1 : 2;
    QString text;
    const TFigureClass kind = figure.FigureClass();
    if (kind == TFigureClass::Text2D) {
        text = Key("$Text");
    } else {
        if (const auto *box = dynamic_cast<const TFigRect *>(&figure)) {
            const QString length = Length(box->GetLength(), digits), width = Length(box->GetWidth(), digits);
            // Cylinders and ramps also arrive in this TFigRect branch, so they are tested first
            // and the plain rectangle is what remains.
            if (dynamic_cast<const TFigHCylinder *>(box))
                text = Key("$HCylinder") + QStringLiteral(" (L=") + length + QStringLiteral("; D=") + width;
            else if (dynamic_cast<const TFigRamp *>(box))
                text = Key("$Ramp") + QStringLiteral(" (L=") + length + QStringLiteral("; D=") + width;
            else
                text = Key("$Rectangle") + QStringLiteral(" (A=") + length + QStringLiteral("; B=") + width;
            text += QStringLiteral("; ");
        } else if (const auto *circle = dynamic_cast<const TFigVCylinder *>(&figure)) {
            text = Key("$Circle") + QStringLiteral(" (D=") + Length(2.0 * circle->GetRadius(), digits) +
                   QStringLiteral("; ");
        } else if (figure.IsGroup()) {
            text = Key("$GroupOfObjects") + QStringLiteral(" (");
        } else if (kind == TFigureClass::Roof) {
            text = Key("$Roof") + QStringLiteral(" (");
        } else if (dynamic_cast<const TFigPolygon *>(&figure)) {
            text = Key("$Polygon") + QStringLiteral(" (Pn=") + QString::number(figure.PointCount()) +
                   QStringLiteral("; ");
        }
        // Continues the parenthesis opened by the kind's branch: in mm, a 100 by 50 box of height
        // 20 on the baseboard ends in "(A=100; B=50; VP=0; H=20)". Elevation keeps two decimals in
        // both units.
        text += QStringLiteral("VP=") + Length(figure.GetElevation(), 2) + QStringLiteral("; H=") +
                Length(figure.IsGroup() ? FigureHeightForSums(figure) : figure.GetHeight(), digits) +
                QLatin1Char(')');
    }
    if (!layerCaption.isEmpty())
        text += QLatin1Char(' ') + Key("$InLayer") + QLatin1Char(' ') + layerCaption;
    return text;
}

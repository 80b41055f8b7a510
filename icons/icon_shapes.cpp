/*
 * Holds the state shared by the icon code (three icon lists, a few ARGB colours, the smoothing
 * mode and the backend's flag and token) and the routines that set up shapes and convert colours.
 * Colours arrive in window-system order, are resolved from the palette or a fixed table, and leave
 * as ARGB. StartGdiPlus only hands out a token; its caller stores that token and sets the flag,
 * which ShutdownGdiPlus later clears.
 */
#include "icons/icon_shapes.h"

#include <array>

#include <QGuiApplication>
#include <QPalette>

#include "platform/check.h"

TIconList ToolbarIcons;
TIconList ToolbarIcons2;
TIconList DirectionIcons;

uint32_t BtnFaceARGB = 0;
uint32_t BtnShadowARGB = 0;
uint32_t GreyARGB = MakeARGB(255, 180, 180, 180);
// The painter surface reads this when it is constructed; modes 2, 4 and 5 turn antialiasing on,
// other values turn it off.
int32_t IconSmoothingMode = 2;

bool GdiPlusRunning = false;
uintptr_t GdiPlusToken = 0;

namespace IconShapesImpl {

// The standard values of the window system's colours, by index, written 0xRRGGBB; used where no
// application palette says otherwise.
constexpr std::array<uint32_t, 31> StandardSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

// Converts a table value to the window-system order: 0x99B4D1 has red 0x99 on top, while the
// result has it in the low byte.
TColor FromRgb(uint32_t rgb)
{
    return RGBColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// The palette role that stands for a system colour index on this desktop, or -1 for none.
int PaletteRole(int index)
{
    switch (index) {
    case 5: return QPalette::Base;
    case 8: return QPalette::WindowText;
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;
    case 16: return QPalette::Dark;
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return -1;
    }
}

} // namespace IconShapesImpl

// Names and Icons must grow together, since an index found in one is used in the other.
void TIconList::Append(const QString &name, TIconShapeSet icon)
{
    Names.append(name);
    Icons.push_back(std::move(icon));
}

void TIconList::Clear()
{
    Names.clear();
    Icons.clear();
}

TColor ResolveSystemColor(TColor color)
{
    if (color >= 0)
        return color;
    // For SysColorBtnShadow the low byte is 16: the palette's Dark role when a GUI application
    // exists, otherwise 0xA0A0A0 from the table. An index past the table's 31 entries gives black.
    const int index = color & 0xFF;
    const int role = IconShapesImpl::PaletteRole(index);
    if (role >= 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QColor c = QGuiApplication::palette().color(QPalette::Active, QPalette::ColorRole(role));
        return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
    if (index < int(IconShapesImpl::StandardSystemColors.size()))
        return IconShapesImpl::FromRgb(IconShapesImpl::StandardSystemColors[size_t(index)]);
    return clBlack;
}

// For example, 0x0000FF is red in window-system order and becomes 0xFFFF0000 with alpha 255.
uint32_t ColorToARGB(TColor color, uint8_t a)
{
    const uint32_t c = uint32_t(ResolveSystemColor(color));
    // Window-system colours keep red in the low byte; ARGB keeps blue there.
    return MakeARGB(a, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
}

void NewIconShapeSet(int count, TIconShapeSet &icon)
{
    KAVRO_CHECK(count >= 0, "negative shape count");
    icon.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Shapes that were already present are reset too, so a field added to TIconShape needs its
        // default set here as well as in the record.
        TIconShape &s = icon[size_t(i)];
        s.Kind = IconPolyline;
        s.PenColor = MakeARGB(255, 0, 0, 0);
        // A width of 0 keeps the pen's current width, so later shapes carry on with the first
        // one's until one sets its own.
        s.PenWidth = i == 0 ? 1.0f : 0.0f;
        s.StartCap = -1;
        s.EndCap = -1;
        s.LineJoin = -1;
        s.DashStyle = IconDashSolid;
        s.FillColor = MakeARGB(255, 255, 255, 255);
        s.FillColor2 = MakeARGB(255, 255, 255, 255);
        s.GradientFrom = {};
        s.GradientTo = {};
        s.Outline = true;
        s.ScalePenWidth = false;
        s.Filled = true;
        s.GradientFill = false;
        s.Absolute = true;
    }
}

void ClearIconLists()
{
    ToolbarIcons.Clear();
    ToolbarIcons2.Clear();
    DirectionIcons.Clear();
}

// Icons are drawn with the application's raster painter: nothing needs starting, but icons are made
// into pixmaps and QIcons, which need the GUI application.
uintptr_t StartGdiPlus()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EKavroError(QStringLiteral("Failed to start GDI+"));
    // Tokens count up from 1, so they differ from the 0 that GdiPlusToken holds when nothing is
    // started.
    static uintptr_t lastToken = 0;
    return ++lastToken;
}

void ShutdownGdiPlus(uintptr_t token)
{
    // A token other than the stored one changes nothing: with 1 stored, shutting down 2 leaves the
    // flag set.
    if (token == GdiPlusToken) {
        GdiPlusRunning = false;
        GdiPlusToken = 0;
    }
}

/*
 * Draws a tool button's image by matching the button's name against two icon tables. The first
 * table gives the normal look, placed by ButtonIconPlacement; the second adds a right half to it.
 * Without a match in the first table the glyph stays null and the second is not consulted.
 */
#include "mainwindow/button_icons.h"

#include <algorithm>

#include <QPainter>

#include "icons/icon_drawing.h"
#include "icons/icon_shapes.h"

int ButtonGlyphSize(int newButtonWidth)
{
    // A button 40 pixels wide gets 36; one 24 wide would get 20 and is raised to 22.
    return std::max(newButtonWidth - 4, MinButtonGlyphSize);
}

TButtonIconPlacement ButtonIconPlacement(const QString &iconName, int s)
{
    const float z = float(s);
    if (iconName == QLatin1String("Tunnel"))
        return {-1, 0, z};
    if (iconName == QLatin1String("Toolbox_dntr_"))
        return {-1, -2, z + 2};
    if (iconName == QLatin1String("Roulette"))
        return {0, -1, z};
    if (iconName == QLatin1String("3D"))
        return {0, 1, z - 2};
    if (iconName == QLatin1String("Close"))
        return {2, 2, z - 6};
    // "Pages" anywhere after the first character: the print-page buttons.
    if (iconName.indexOf(QLatin1String("Pages"), 1) > 0)
        return {0, 0, z - 2};
    return {0, 0, z};
}

namespace ButtonIconsImpl {

bool NameMatches(const QString &iconName, const QString &buttonName)
{
    // This is a substring test, so the icon "Tunnel" also matches "SB_Tunnel2", and one button can
    // match several icons.
    return buttonName.contains(QLatin1String("SB_") + iconName);
}

} // namespace ButtonIconsImpl

TButtonGlyph DrawButtonGlyph(const QString &buttonName, int s, uint32_t faceArgb)
{
    TButtonGlyph glyph;
    // Alpha is forced to opaque because fillRect below would leave the pixels unpainted with a
    // transparent colour.
    const QColor face = QColor::fromRgba(faceArgb | 0xFF000000u);
    for (int i = 0; i < ToolbarIcons.Count(); ++i) {
        const QString &name = ToolbarIcons.Names.at(i);
        if (!ButtonIconsImpl::NameMatches(name, buttonName))
            continue;
        glyph.NumGlyphs = 1;
        glyph.Image = QImage(s, s, QImage::Format_RGB32);
        glyph.Image.fill(face);
        const TButtonIconPlacement at = ButtonIconPlacement(name, s);
        QPainter painter(&glyph.Image);
        DrawIconShapeSet(painter, ToolbarIcons.Icons[size_t(i)], at.Dx, at.Scale, at.Dy);
    }
    if (glyph.Image.isNull())
        return glyph;
    for (int i = 0; i < ToolbarIcons2.Count(); ++i) {
        if (!ButtonIconsImpl::NameMatches(ToolbarIcons2.Names.at(i), buttonName))
            continue;
        // Only the first match widens the image; later ones repaint the right half.
        if (glyph.NumGlyphs == 1) {
            QImage twoGlyphs(2 * s, s, QImage::Format_RGB32);
            QPainter copy(&twoGlyphs);
            copy.drawImage(0, 0, glyph.Image);
            copy.end();
            glyph.Image = twoGlyphs;
            glyph.NumGlyphs = 2;
        }
        QPainter painter(&glyph.Image);
        // A new QImage holds undefined pixels, so this half is filled before the icon is drawn.
        painter.fillRect(QRect(s, 0, s, s), face);
        DrawIconShapeSet(painter, ToolbarIcons2.Icons[size_t(i)], s, float(s), 0);
    }
    return glyph;
}

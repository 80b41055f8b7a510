/*
 * Turns vector icons into raster images and button icons. A name is looked up as an index in one
 * of the icon lists, and the shapes at that index go through RenderIconImage, the source of all
 * images made here. Nothing is cached, so the lists must be built first: while a list is empty,
 * lookups in it find nothing.
 */
#include "icons/icon_images.h"

#include <QPainter>
#include <QPixmap>

#include "platform/check.h"
#include "icons/icon_drawing.h"

QImage RenderIconImage(const TIconShapeSet &icon, int width, int height, float scale, int32_t dx, int32_t dy,
                       uint32_t background)
{
    KAVRO_CHECK(width >= 1 && height >= 1 && width <= 4096 && height <= 4096, "icon image size");
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Given as a QColor, the background is premultiplied for this format; the integer overload of
    // fill would store it as a raw pixel.
    image.fill(QColor::fromRgba(background));
    QPainter painter(&image);
    DrawIconShapeSet(painter, icon, dx, scale, dy);
    return image;
}

int FindIconForComponent(const TIconList &list, const QString &componentName)
{
    int found = -1;
    for (int i = 0; i < list.Names.size(); ++i) {
        const QString &name = list.Names[i];
        // An empty name would leave the bare prefix and match each component that has it.
        if (name.isEmpty() || name.startsWith(QLatin1Char('*')))
            continue;
        // The search goes on after a match: "SB_PrintPreview" contains both "SB_Print" and
        // "SB_PrintPreview", and the later entry wins.
        if (componentName.contains(QStringLiteral("SB_") + name))
            found = i;
    }
    return found;
}

QImage ToolbarIconImage(int index, int size)
{
    if (index < 0 || index >= ToolbarIcons.Count())
        return {};
    return RenderIconImage(ToolbarIcons.Icons[size_t(index)], size, size, float(size));
}

QIcon ToolbarButtonIcon(const QString &componentName, int glyphSize)
{
    const int index = FindIconForComponent(ToolbarIcons, componentName);
    if (index < 0)
        return {};
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(ToolbarIconImage(index, glyphSize)), QIcon::Normal);
    // The twin is searched by name because the same button has different indexes in the two lists.
    const int twin = FindIconForComponent(ToolbarIcons2, componentName);
    if (twin >= 0) {
        const QImage disabled =
            RenderIconImage(ToolbarIcons2.Icons[size_t(twin)], glyphSize, glyphSize, float(glyphSize));
        icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
    }
    return icon;
}

QImage DirectionButtonGlyph(const QString &iconName, int buttonSize)
{
    KAVRO_CHECK(buttonSize >= 3 && buttonSize <= 4098, "direction button size");
    const int index = DirectionIcons.Names.indexOf(iconName);
    if (index < 0)
        return {};
    // The accepted sizes 3 to 4098 give glyphs of 1 to 4096 pixels, the range RenderIconImage
    // checks.
    const int glyph = buttonSize - 2;
    return RenderIconImage(DirectionIcons.Icons[size_t(index)], glyph, glyph, float(glyph), 0, 0, BtnFaceARGB);
}

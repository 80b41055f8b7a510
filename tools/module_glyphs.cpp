/** @file module_glyphs.cpp Draws the train-running module's button pictures at build time from the program's
 *  vector icons: kavro_glyphgen <module folder>. "inv_dir.bmp" holds the inverse-placement toggle's four
 *  glyphs side by side (up, disabled, pressed, down): the new-start-point arrow turned round, its disabled
 *  look from the icon's grey twin. "nsp.bmp" holds the new-start-point button's one glyph, which leaving the
 *  mode puts back. Every glyph is a square of the tool buttons' glyph size on the button face. */
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "icons/icon_builder.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "icons/toolbar_icons.h"

namespace module_glyphs {

/** Edge of one glyph in pixels: the tool buttons' glyph size. */
constexpr int GlyphSize = 22;
/** The button face the glyphs are drawn on (the light grey of the default palette). */
constexpr uint32_t ButtonFace = MakeARGB(255, 240, 240, 240);

const TIconShapeSet *FindIcon(const TIconList &list, const QString &name)
{
    const qsizetype at = list.Names.indexOf(name);
    return at < 0 ? nullptr : &list.Icons.at(size_t(at));
}

// Draws the glyphs side by side into one strip.
QImage Strip(const std::vector<TIconShapeSet> &glyphs)
{
    QImage strip(GlyphSize * int(glyphs.size()), GlyphSize, QImage::Format_RGB32);
    strip.fill(QColor::fromRgba(ButtonFace));
    QPainter painter(&strip);
    for (size_t i = 0; i < glyphs.size(); ++i)
        painter.drawImage(int(i) * GlyphSize, 0,
                          RenderIconImage(glyphs[i], GlyphSize, GlyphSize, float(GlyphSize), 0, 0, ButtonFace));
    return strip;
}

} // namespace module_glyphs

int main(int argc, char **argv)
{
    using namespace module_glyphs;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavro_glyphgen <module folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BtnFaceARGB = ButtonFace;
    BuildToolbarIcons();
    const QString name = QStringLiteral("NewStartPoint_dntr_");
    const TIconShapeSet *arrow = FindIcon(ToolbarIcons, name);
    const TIconShapeSet *greyArrow = FindIcon(ToolbarIcons2, name);
    if (!arrow || !greyArrow) {
        std::fprintf(stderr, "the new-start-point icon is missing\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    const TIconShapeSet inverse = MirrorIcon(*arrow);
    const bool written =
        Strip({inverse, MirrorIcon(*greyArrow), inverse, inverse}).save(folder.filePath(QStringLiteral("inv_dir.bmp")), "BMP") &&
        Strip({*arrow}).save(folder.filePath(QStringLiteral("nsp.bmp")), "BMP");
    if (!written) {
        std::fprintf(stderr, "cannot write the glyphs into %s\n", argv[1]);
        return 1;
    }
    return 0;
}

/** @file header_footer.cpp The header/footer record, its file and the rule that draws the lines. */
#include "mainwindow/header_footer.h"
#include "platform/file_reading.h"

#include <algorithm>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "foundation/canvas_routines.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/system_routines.h"
#include "mainwindow/output_files.h"
#include "platform/canvas.h"

THeaderFooterRec HeaderFooter;
bool HeaderFooterLoaded = false;

namespace HeaderFooterImpl {

// A short string: a length byte and `size` bytes. The text is cut at a whole character.
void PutShortString(QByteArray &out, const QString &text, int32_t size)
{
    // The limit counts UTF-8 bytes, not characters. bytes[cut] is the first byte to be dropped;
    // while it is a continuation byte the cut would split a character, so it moves back. With size
    // 160 and a three-byte character at 159 to 161, the cut moves from 160 to 159 and the whole
    // character goes.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > size) {
        int32_t cut = size;
        while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    out += char(bytes.size());
    out += bytes;
    // The zero padding makes the field size + 1 bytes long whatever the text, which GetLine's
    // fixed offsets depend on.
    out += QByteArray(size - bytes.size(), '\0');
}

QString GetShortString(const char *data, int32_t size)
{
    // The length byte is read as unsigned and capped, so a damaged value such as 200 in a 160-byte
    // field can't make the read run into the next field.
    const int32_t length = std::min<int32_t>(uint8_t(data[0]), size);
    return QString::fromUtf8(data + 1, length);
}

// The order and widths must match the offsets in GetLine: 1 + 161 + 1 + 129 + 1 + 1 + 1 + 1 = 296
// bytes, which is HeaderFooterLineSize.
void PutLine(QByteArray &out, const THeaderFooterLine &line)
{
    out += char(line.LineKind);
    PutShortString(out, line.Text, HeaderFooterTextMax);
    out += char(line.Alignment);
    PutShortString(out, line.FontName, HeaderFooterFontNameMax);
    out += char(line.FontSize);
    out += char(line.Bold ? 1 : 0);
    out += char(line.Italic ? 1 : 0);
    out += '\0';
}

// Reads at fixed offsets without checking the length, so the caller must supply a full 296 bytes;
// HeaderFooterFromBytes checks that first.
THeaderFooterLine GetLine(const char *data)
{
    THeaderFooterLine line;
    line.LineKind = uint8_t(data[0]);
    line.Text = GetShortString(data + 1, HeaderFooterTextMax);
    line.Alignment = uint8_t(data[162]);
    line.FontName = GetShortString(data + 163, HeaderFooterFontNameMax);
    line.FontSize = uint8_t(data[292]);
    line.Bold = data[293] != 0;
    line.Italic = data[294] != 0;
    return line;
}

void SetLineFont(TCanvas &canvas, const THeaderFooterPage &page, const QString &name, int32_t points, TFontStyles style)
{
    canvas.Font.Name = name;
    canvas.Font.PixelsPerInch = page.PixelsPerInch;
    // Points become pixels at 72 points to the inch: 12 points at 600 pixels per inch give -100 on
    // paper, and -25 when FontScale is 4.
    canvas.Font.Height = -DRound(points * double(page.PixelsPerInch) / 72.0 / page.FontScale);
    canvas.Font.Style = style;
    canvas.Font.Orientation = 0;
    canvas.Font.Color = page.TextColor;
}

// Lowers the font a point at a time while the text is too wide and the size is at least 9.
void FitLine(TCanvas &canvas, const THeaderFooterPage &page, int32_t width, const QString &text, int32_t points)
{
    // The last step goes from 9 to 8 points, where the loop ends even if the text is still too
    // wide. A line that starts at 8 points or less is not shrunk.
    while (canvas.TextWidth(text) > width && points >= 9) {
        --points;
        canvas.Font.Height = -DRound(points * double(page.PixelsPerInch) / 72.0 / page.FontScale);
    }
}

int32_t HeaderTop(TCanvas &canvas, const TRect &printable)
{
    // Measures with the canvas's current font, so the line's font must be set, and any shrinking
    // done, before this is called.
    return printable.Top + DRound(0.25 * canvas.TextHeight(QStringLiteral("0")));
}

// Where a line goes and what it says, with the canvas's font set for it; none for a line of kind None or a
// custom line without text.
struct TLaidLine {
    int32_t X = 0, Y = 0;
    QString Text;
    QString Link; ///< written underlined right after the text (the shop's host of the standard footer)
};

// The host the standard footer names; none for an address that is no web page.
QString ShopHost(const QString &address)
{
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
               ? url.host()
               : QString();
}

// Leaves the canvas set to the line's font, which DrawLine needs for writing and
// HeaderFooterFreeArea for measuring. Restoring the earlier font is left to the public functions.
std::optional<TLaidLine> LayOutLine(TCanvas &canvas, const THeaderFooterLine &line, const THeaderFooterPage &page,
                                    bool header)
{
    const TRect &area = page.Printable;
    if (line.LineKind == THeaderFooterKind::Standard) {
        SetLineFont(canvas, page, page.StandardFont, header ? 12 : 8, 0);
        if (header) {
            const QString text = StandardHeaderText(page.PlanFileName);
            const int32_t x = area.Left + (area.Right - area.Left - canvas.TextWidth(text)) / 2;
            return TLaidLine{x, HeaderTop(canvas, area), text, QString()};
        }
        const QString shop = ShopHost(page.ShopAddress);
        return TLaidLine{area.Left, FooterTop(canvas, area), StandardFooterText(!shop.isEmpty()), shop};
    }
    if (line.LineKind != THeaderFooterKind::Custom || line.Text.isEmpty())
        return std::nullopt;
    // A stored size of 0 falls back to the standard line's size, 12 points for the header and 8
    // for the footer.
    const int32_t points = line.FontSize > 0 ? line.FontSize : (header ? 12 : 8);
    SetLineFont(canvas, page, line.FontName.isEmpty() ? page.StandardFont : line.FontName, points,
                TFontStyles((line.Bold ? fsBold : 0) | (line.Italic ? fsItalic : 0)));
    // The added blanks are part of the measured width, so they count in fitting and keep left- or
    // right-aligned text slightly off the edge.
    const QString text = QLatin1Char(' ') + ExpandPlaceholders(line.Text, page.Moment, page.PlanFileName) + QLatin1Char(' ');
    const int32_t width = area.Right - area.Left;
    // WidthForFit affects only the shrinking; the alignment below still uses the printable width.
    FitLine(canvas, page, page.WidthForFit > 0 ? page.WidthForFit : width, text, points);
    const int32_t textWidth = canvas.TextWidth(text);
    // With Left 100, Right 1100 and a text 300 wide, the centred line starts at 450, the
    // right-aligned one at 800 and the left-aligned one at 100.
    int32_t x = area.Left + (width - textWidth) / 2;
    if (line.Alignment == 0)
        x = area.Left;
    else if (line.Alignment == 1)
        x = area.Right - textWidth;
    return TLaidLine{x, header ? HeaderTop(canvas, area) : FooterTop(canvas, area), text, QString()};
}

void DrawLine(TCanvas &canvas, const THeaderFooterLine &line, const THeaderFooterPage &page, bool header)
{
    const std::optional<TLaidLine> laid = LayOutLine(canvas, line, page, header);
    if (!laid)
        return;
    canvas.TextOut(laid->X, laid->Y, laid->Text);
    if (!laid->Link.isEmpty()) {
        const TFontStyles style = canvas.Font.Style;
        canvas.Font.Style = TFontStyles(style | fsUnderline);
        // The host starts where the main text ends; the " - " that separates them is already part
        // of that text.
        canvas.TextOut(laid->X + canvas.TextWidth(laid->Text), laid->Y, laid->Link);
        canvas.Font.Style = style;
    }
}

} // namespace HeaderFooterImpl

void ResetHeaderFooter()
{
    HeaderFooter = THeaderFooterRec{};
    HeaderFooterLoaded = false;
}

QByteArray HeaderFooterToBytes(const THeaderFooterRec &rec)
{
    QByteArray out;
    out.reserve(HeaderFooterRecSize);
    HeaderFooterImpl::PutLine(out, rec.Header);
    HeaderFooterImpl::PutLine(out, rec.Footer);
    return out;
}

bool HeaderFooterFromBytes(const QByteArray &bytes, THeaderFooterRec &rec)
{
    // Checked before either line is read, so that rec stays untouched on failure. Bytes beyond the
    // record are ignored.
    if (bytes.size() < HeaderFooterRecSize)
        return false;
    rec.Header = HeaderFooterImpl::GetLine(bytes.constData());
    rec.Footer = HeaderFooterImpl::GetLine(bytes.constData() + HeaderFooterLineSize);
    return true;
}

bool LoadHeaderFooterFile(const QString &fileName, THeaderFooterRec &rec)
{
    const TFileReadResult read = ReadRegularFileStart(fileName, HeaderFooterRecSize);
    return read.Ok() && HeaderFooterFromBytes(read.Bytes, rec);
}

bool SaveHeaderFooterFile(const QString &fileName, const THeaderFooterRec &rec)
{
    return WriteFileReplacing(fileName, HeaderFooterToBytes(rec)).Ok;
}

QString HeaderFooterFileName()
{
    return GetDataFolder() + QStringLiteral("hdrftr.dat");
}

void LoadHeaderFooterSettings()
{
    if (HeaderFooterLoaded)
        return;
    // Set before the read, so a missing or unreadable file is not tried again until
    // ResetHeaderFooter clears the flag.
    HeaderFooterLoaded = true;
    THeaderFooterRec rec;
    if (QFileInfo::exists(HeaderFooterFileName()) && LoadHeaderFooterFile(HeaderFooterFileName(), rec))
        HeaderFooter = rec;
    else
        HeaderFooter = THeaderFooterRec{};
}

QString StandardFooterText(bool shopFollows)
{
    return QStringLiteral("  Printed by Kavroplan ") + GetVersionText() +
           (shopFollows ? QStringLiteral(" - ") : QStringLiteral(" "));
}

QString StandardHeaderText(const QString &planFileName)
{
    if (planFileName.isEmpty())
        return QStringLiteral(" Kavroplan ");
    return QLatin1Char(' ') + QFileInfo(planFileName).fileName() + QLatin1Char(' ');
}

void DrawHeaderFooter(TCanvas &canvas, const THeaderFooterRec &rec, const THeaderFooterPage &page)
{
    const TFont saved = canvas.Font;
    const TBrushStyle savedBrush = canvas.Brush.Style();
    // A clear brush lets the text be written without filling the background behind it.
    canvas.Brush.SetStyle(bsClear);
    HeaderFooterImpl::DrawLine(canvas, rec.Header, page, true);
    HeaderFooterImpl::DrawLine(canvas, rec.Footer, page, false);
    canvas.Font = saved;
    canvas.Brush.SetStyle(savedBrush);
}

// Uses the same LayOutLine as the drawing, so the area matches what DrawHeaderFooter will write,
// shrunken fonts included.
TRect HeaderFooterFreeArea(TCanvas &canvas, const THeaderFooterRec &rec, const THeaderFooterPage &page)
{
    using namespace HeaderFooterImpl;
    const TFont saved = canvas.Font;
    TRect free = page.Printable;
    // The height must be taken before the footer is laid out, because that call replaces the
    // header's font. With Top 0 and a text height of 16, the header starts at 4 and the free area
    // at 20.
    if (const std::optional<TLaidLine> header = LayOutLine(canvas, rec.Header, page, true))
        free.Top = std::max(free.Top, header->Y + canvas.TextHeight(header->Text));
    if (const std::optional<TLaidLine> footer = LayOutLine(canvas, rec.Footer, page, false))
        free.Bottom = std::min(free.Bottom, footer->Y);
    canvas.Font = saved;
    return free;
}

int32_t FooterTop(TCanvas &canvas, const TRect &printable)
{
    // For a "0" 16 pixels high the line starts 20 above the bottom, which leaves a quarter of its
    // height free below it.
    return printable.Bottom - DRound(1.25 * canvas.TextHeight(QStringLiteral("0")));
}

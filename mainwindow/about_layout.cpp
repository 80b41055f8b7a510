/*
 * Stacks the window's rows downwards from the picture in multiples of the text height; a row that
 * is not shown keeps its top at −1 and takes no space.
 */
#include "mainwindow/about_layout.h"

#include "foundation/numbers.h"

TAboutLayout ComputeAboutLayout(const TAboutMetrics &m)
{
    TAboutLayout a;
    const long double h = m.TextHeight;
    // Positions accumulate unrounded, each rounded when it is placed.
    long double y = m.PictureHeight;
    a.VersionTop = DRound(y);
    // Train mode advances 3.75 h in all, the other branch 3.5 h, so with h = 16 the legal lines
    // start 60 or 56 pixels below the version line.
    if (m.TrainMode) {
        y += 1.75L * h;
        a.ModuleTitleTop = DRound(y);
        y += 2.0L * h;
    } else {
        y += 1.75L * h;
        a.CheckForUpdatesTop = DRound(y);
        y += 1.75L * h;
    }
    a.LegalFirstTop = DRound(y);
    y += 1.1L * h;
    a.LegalSecondTop = DRound(y);
    y += 1.75L * h;
    a.PoweredTop = DRound(y);
    y += 1.75L * h - 0.75L * h;
    a.ViewerTop = DRound(y);
    y += 1.1L * h;
    a.LibrariesTop = DRound(y);
    if (m.CreditLines > 0) {
        y += 1.75L * h;
        a.CreditFirstTop = DRound(y);
        if (m.CreditLines > 1) {
            y += 1.1L * h;
            a.CreditSecondTop = DRound(y);
        }
    }
    // Counts from the last line placed: a credit line, or the libraries line without one.
    y += 3.5L * h;
    a.WarningTop = DRound(y);
    a.WarningWidth = m.ClientWidth - 12;
    a.WebTop = a.WarningTop + m.WarningHeight;
    a.MakerTop = DRound(a.WebTop + 1.1L * h);
    a.OkTop = DRound(a.MakerTop + m.LinkHeight + 0.875L * h);
    a.SysInfoLeft = DRound(m.Ppi * 5 / 96.0L) /* PPI / 19.2, exactly */;
    a.ClientHeight = a.OkTop + m.ButtonHeight + 6;
    return a;
}

bool LanguageHasTranslatorCredit(const QString &languageCode)
{
    for (const char *code : {"BG", "EN", "RS", "TR", "NO", "KR"})
        if (languageCode == QLatin1String(code))
            return false;
    // The comparison is case-sensitive, so "en" counts as having a credit; an empty code has none.
    return !languageCode.isEmpty();
}

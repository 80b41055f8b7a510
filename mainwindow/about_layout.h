#pragma once
/** @file about_layout.h Where the About window puts its lines, links and buttons, computed from a few
 *  measures of its fonts so that the window only draws. All values are pixels of the window's client
 *  area; "k h below" a line means its top lies k times the height of "0" below the previous line's top. */
#include <QString>

/** The measures the layout needs. */
struct TAboutMetrics {
    int TextHeight = 0;     ///< h: the height of "0" in the canvas font
    int PictureHeight = 0;  ///< the picture drawn at the top
    int ClientWidth = 0;
    int Ppi = 96;           ///< pixels per inch of the window
    bool TrainMode = false; ///< the extension module's title replaces the update link
    int CreditLines = 0;    ///< translator credit lines of the interface language: 0, 1 or 2
    int WarningHeight = 0;  ///< the legal warning's height once wrapped to ClientWidth − 12
    int LinkHeight = 0;     ///< the height of a link label
    int ButtonHeight = 0;   ///< the height of B_OK
};

/** The tops of everything the window shows, and its resulting size. */
struct TAboutLayout {
    int VersionTop = 0;
    int ModuleTitleTop = -1;     ///< train mode only
    int CheckForUpdatesTop = -1; ///< outside train mode only
    int LegalFirstTop = 0;
    int LegalSecondTop = 0;
    int PoweredTop = 0;
    int ViewerTop = 0;
    int LibrariesTop = 0;        ///< the libraries the program is built with, 1.1 h below the viewer line
    int CreditFirstTop = -1;     ///< when the language has a credit
    int CreditSecondTop = -1;    ///< when its credit has a second line
    int WarningTop = 0;
    int WarningWidth = 0;
    int WebTop = 0;              ///< the shop link, right under the warning
    int MakerTop = 0;            ///< the maker link, 1.1 h below the shop link
    int OkTop = 0;               ///< B_OK, 0.875 h under the maker link
    int SysInfoLeft = 0;         ///< B_SysInfo_dntr_, at the height of B_OK
    int ClientHeight = 0;        ///< the bottom of B_OK + 6
};

/** Lays out the About window. */
TAboutLayout ComputeAboutLayout(const TAboutMetrics &m);

/** The languages whose interface has a translator credit: all but BG, EN, RS, TR, NO and KR. */
bool LanguageHasTranslatorCredit(const QString &languageCode);

#pragma once
/** @file window_routines.h Small routines for the main window and the editor: environment probes, a hit
 *  test against a rectangle, a compact date parser, colour shifting, font lists, the bridge/tunnel mode,
 *  the temporary folder, window placement arithmetic and the circle/ring outline of accessories. */
#include <cstdint>

#include <QString>
#include <QStringList>

#include "foundation/plan_view.h"
#include "platform/types.h"
#include "foundation/junction_point.h"

/** Returns false: the program never runs under a compatibility layer here. */
bool IsRunningUnderWine();

/** Returns true when the point (x, y) lies within the rectangle grown by tolerance × the view's zoom
 *  (rounded); always true for a rectangle whose left lies right of its right. */
bool PointNearRect(const TPlanView &view, int x, int y, const TRect &rect, double tolerance);

/** Returns the date of a "yyyymmdd" text as a day count (days since 30 Dec 1899), or −1 for any other
 *  length, a non-digit or a date that does not exist. */
double ParseCompactDate(const QString &text);

/** Returns the colour with amount added to red, green and blue, each clamped to 0–255; top byte 0. */
TColor ShiftColor(TColor color, int amount);

/** The main window's bridge and tunnel buttons, as GetBridgeTunnelMode reads them. */
class TBridgeTunnelButtons {
public:
    virtual ~TBridgeTunnelButtons() = default;
    virtual bool BridgeDown() const = 0;
    virtual bool TunnelDown() const = 0;
};
/** Installs the buttons the main window shows (none: mode 0); the caller keeps ownership. */
void SetBridgeTunnelButtons(const TBridgeTunnelButtons *buttons);
/** Returns 2 when the bridge button is down, else 1 when the tunnel button is down, else 0. */
int GetBridgeTunnelMode();

/** Fills the list with the scalable font family names of the system, each once. */
void ListFontFamilies(QStringList &list);
/** Fills the list with the system's scalable (outline) fonts. */
void ListTrueTypeFonts(QStringList &list);

/** Returns the system temporary folder with a trailing "/". */
QString GetTempFolder();
/** Returns the program's own temporary folder with a trailing "/": private to this process (mode 0700),
 *  made on first use; empty when it cannot be made. */
QString GetProgramTempFolder();
/** Deletes the program's temporary folder with everything in it; nothing else is ever deleted. */
void DeleteTempFolder();

/** A window's outer placement in screen pixels. */
struct TWindowBox {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TWindowBox &) const = default;
};
/** Returns the default main-window placement on a screen: two thirds of its size (rounded), centred. */
TWindowBox DefaultMainWindowBox(int screenWidth, int screenHeight);
/** Returns the window box kept inside bounds (left, top, width, height): moved right/down onto the left and
 *  top edges, shrunk to end at the right and bottom edges, and moved back by what a minimum size keeps
 *  sticking out. */
TWindowBox FitBoxToWorkArea(const TWindowBox &window, const TWindowBox &bounds, int minWidth, int minHeight);

/** Builds the outline of a circle, ring or ring sector at a joint, in picture pixels of the view.
 *  coords[0] moves the centre in the joint's frame, coords[1] holds outer (X) and inner (Y) radius,
 *  coords[2] the start and end angle (degrees from the joint direction) used when arcFlag is 1.
 *  @return false, with points empty, when coords has fewer than two entries. */
bool EllipseArcPoints(const TPlanView &view, const TJunctionPoint &joint, const TCoords &coords, int arcFlag,
                      TPoints &points, TPoints *outer = nullptr, TPoints *inner = nullptr);

#pragma once
/** @file window_placement_rec.h The main window's placement record ("ws20.dat"): its 41-byte stored form,
 *  storing the window's state into it and deciding how a stored placement is applied on the monitors
 *  present now. The window itself is moved by the main window; this file only computes. */
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "foundation/window_routines.h"

/** Window states as the record stores them. */
namespace TStoredWindowState {
constexpr uint8_t Normal = 0;
constexpr uint8_t Minimized = 1;
constexpr uint8_t Maximized = 2;
} // namespace TStoredWindowState

/** The main window's placement; all coordinates in screen pixels. */
struct TWindowPlacementRec {
    int32_t Left = 0;          ///< left edge in the normal (restored) state
    int32_t Top = 0;           ///< top edge in the normal state
    int32_t Width = 0;         ///< width in the normal state
    int32_t Height = 0;        ///< height in the normal state
    int32_t DesktopLeft = 0;   ///< the virtual desktop (all monitors) when stored
    int32_t DesktopTop = 0;
    int32_t DesktopWidth = 0;
    int32_t DesktopHeight = 0;
    int32_t MonitorNum = 0;    ///< number of the monitor that held the window
    int32_t MonitorCount = 0;  ///< number of monitors
    uint8_t WindowState = 0;   ///< TStoredWindowState: 0 normal, 1 minimised, 2 maximised
    bool operator==(const TWindowPlacementRec &) const = default;
};

/** Size of the stored record in bytes: ten 32-bit fields and the state byte, no gaps. */
constexpr int WindowPlacementRecSize = 41;
/** The smallest size the main window takes, in pixels. */
constexpr int MainWindowMinWidth = 640;
constexpr int MainWindowMinHeight = 480;

/** Returns the record's stored form, field by field, little-endian. */
QByteArray WindowPlacementBytes(const TWindowPlacementRec &rec);
/** Reads a record from the start of its stored form. @return false, with rec unchanged, when fewer than
 *  41 bytes are given */
bool WindowPlacementFromBytes(const QByteArray &bytes, TWindowPlacementRec &rec);
/** Reads one record from a file. @return false on any error (missing or short file) */
bool LoadWindowPlacement(const QString &fileName, TWindowPlacementRec &rec);
/** Writes the record as the file's only content. @return false on any error */
bool SaveWindowPlacement(const QString &fileName, const TWindowPlacementRec &rec);
/** Returns the full name of "ws20.dat" in the data folder. */
QString WindowPlacementFileName();

/** What the main window tells about itself and the screens when its placement is stored or restored. */
struct TWindowFacts {
    TWindowBox NormalBox;       ///< the window's bounds in the normal state
    uint8_t State = TStoredWindowState::Normal;
    TWindowBox Desktop;         ///< the virtual desktop's bounds
    int32_t MonitorNum = 0;     ///< the monitor holding the window
    int32_t MonitorCount = 1;
};

/** Copies the window's facts into the record: the normal-state bounds only when forced or when the window
 *  is in the normal state, so that they survive while it is maximised or minimised; the state, desktop and
 *  monitors always. */
void StoreWindowPlacement(TWindowPlacementRec &rec, const TWindowFacts &window, bool force);

/** How the main window is to be placed after restoring. */
struct TRestoredPlacement {
    bool Applied = false; ///< the stored placement was used (else the default placement)
    TWindowBox Box;       ///< the normal-state bounds to give the window
    uint8_t State = TStoredWindowState::Normal;
};

/**
 * Decides how a stored placement is applied. It is applied when the monitor that would hold the stored
 * bounds has the stored number and the monitor count and the desktop bounds equal the stored ones; the
 * bounds are then pulled into the desktop and a stored minimised state opens normal. Otherwise the window
 * gets the default placement (two thirds of the primary screen, centred, normal) pulled into the desktop,
 * and the record takes the current monitor count.
 * @param monitorOfStoredBox the monitor that holds the record's bounds now (the caller asks the screens)
 * @param primaryScreen the primary monitor's bounds
 */
TRestoredPlacement RestoreWindowPlacement(TWindowPlacementRec &rec, const TWindowBox &desktop,
                                          int32_t monitorCount, int32_t monitorOfStoredBox,
                                          const TWindowBox &primaryScreen);

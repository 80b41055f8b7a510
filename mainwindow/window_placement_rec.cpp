/*
 * Converts the main window's placement to and from a fixed binary record, and decides what to
 * store and what to restore. StoreWindowPlacement fills the record from the live window and
 * SaveWindowPlacement writes it; later, LoadWindowPlacement reads it back and
 * RestoreWindowPlacement checks it against the present desktop before using its box.
 */
#include "mainwindow/window_placement_rec.h"

#include <QFile>

#include "foundation/binary_record.h"
#include "platform/file_reading.h"
#include "platform/paths.h"
#include "platform/file_writing.h"

QByteArray WindowPlacementBytes(const TWindowPlacementRec &rec)
{
    TRecordWriter w;
    // This order is the file's layout; WindowPlacementFromBytes must list the same fields in the
    // same order, with the state byte last.
    for (int32_t v : {rec.Left, rec.Top, rec.Width, rec.Height, rec.DesktopLeft, rec.DesktopTop, rec.DesktopWidth,
                      rec.DesktopHeight, rec.MonitorNum, rec.MonitorCount})
        w.I32(v);
    w.U8(rec.WindowState);
    return w.Bytes;
}

bool WindowPlacementFromBytes(const QByteArray &bytes, TWindowPlacementRec &rec)
{
    // Data that is too short is refused, while bytes beyond the record are ignored.
    if (bytes.size() < WindowPlacementRecSize)
        return false;
    // Reading into a local record leaves the caller's rec untouched on failure.
    TWindowPlacementRec read;
    TRecordReader r(bytes.left(WindowPlacementRecSize));
    for (int32_t *v : {&read.Left, &read.Top, &read.Width, &read.Height, &read.DesktopLeft, &read.DesktopTop,
                       &read.DesktopWidth, &read.DesktopHeight, &read.MonitorNum, &read.MonitorCount})
        r.I32(*v);
    r.U8(read.WindowState);
    rec = read;
    return true;
}

bool LoadWindowPlacement(const QString &fileName, TWindowPlacementRec &rec)
{
    const TFileReadResult read = ReadRegularFileStart(fileName, WindowPlacementRecSize);
    return read.Ok() && WindowPlacementFromBytes(read.Bytes, rec);
}

bool SaveWindowPlacement(const QString &fileName, const TWindowPlacementRec &rec)
{
    return WriteFileAtomically(fileName, WindowPlacementBytes(rec)).Ok();
}

QString WindowPlacementFileName()
{
    return DataFolder() + QStringLiteral("ws20.dat");
}

void StoreWindowPlacement(TWindowPlacementRec &rec, const TWindowFacts &window, bool force)
{
    // A maximised or minimised window normally updates only its state and surroundings, so the box
    // last stored from its normal state survives; force overwrites it as well.
    if (force || window.State == TStoredWindowState::Normal) {
        rec.Left = window.NormalBox.Left;
        rec.Top = window.NormalBox.Top;
        rec.Width = window.NormalBox.Width;
        rec.Height = window.NormalBox.Height;
    }
    rec.WindowState = window.State;
    rec.DesktopLeft = window.Desktop.Left;
    rec.DesktopTop = window.Desktop.Top;
    rec.DesktopWidth = window.Desktop.Width;
    rec.DesktopHeight = window.Desktop.Height;
    rec.MonitorNum = window.MonitorNum;
    rec.MonitorCount = window.MonitorCount;
}

TRestoredPlacement RestoreWindowPlacement(TWindowPlacementRec &rec, const TWindowBox &desktop,
                                          int32_t monitorCount, int32_t monitorOfStoredBox,
                                          const TWindowBox &primaryScreen)
{
    TRestoredPlacement result;
    const TWindowBox stored{rec.Left, rec.Top, rec.Width, rec.Height};
    const TWindowBox storedDesktop{rec.DesktopLeft, rec.DesktopTop, rec.DesktopWidth, rec.DesktopHeight};
    // The stored box is used only if its monitor, the monitor count and the whole desktop
    // rectangle are unchanged; a single difference leads to the default box below.
    if (monitorOfStoredBox == rec.MonitorNum && monitorCount == rec.MonitorCount && storedDesktop == desktop) {
        result.Applied = true;
        result.Box = FitBoxToWorkArea(stored, desktop, MainWindowMinWidth, MainWindowMinHeight);
        // A window closed minimised opens normal; a state byte the program never writes counts as normal.
        result.State = rec.WindowState == TStoredWindowState::Maximized ? TStoredWindowState::Maximized
                                                                        : TStoredWindowState::Normal;
        return result;
    }
    // Only the monitor count is brought up to date here; the stored box and desktop stay in the
    // record until the next store.
    rec.MonitorCount = monitorCount;
    TWindowBox box = DefaultMainWindowBox(primaryScreen.Width, primaryScreen.Height);
    // The default box is computed from the screen's size alone, so the primary screen's origin is
    // added to place it on that screen.
    box.Left += primaryScreen.Left;
    box.Top += primaryScreen.Top;
    result.Box = FitBoxToWorkArea(box, desktop, MainWindowMinWidth, MainWindowMinHeight);
    return result;
}

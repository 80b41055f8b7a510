#pragma once
/** @file library_panel.h The library panel on the left of the main window: the library name with the
 *  Libraries menu, the favourites bar, the part palette in its scroller, and the information balloon.
 *  It shows the library model and hands clicks back to it; what a part click or a drop does to the
 *  plan is the main window's (signals). */
#include <cstdint>
#include <memory>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "layout/library_model.h"
#include "layout/part_palette.h"

class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

/** The icon before a balloon's title. */
enum class TBalloonIcon : uint8_t { None, Information, Warning, Error };

/** The information balloon of a library: an icon and a title, the text, and a time after which it closes.
 *  It lies inside the window of the control it explains, just below that control, and takes no clicks, so
 *  what lies under it stays usable; Esc or a click anywhere closes it. */
class TLibraryBalloon : public QFrame {
    Q_OBJECT
public:
    /** Makes the balloon (not shown) in the window of `owner`, the control it explains; it closes itself
     *  `displayMs` ms after it is shown. */
    TLibraryBalloon(const QString &title, const QString &text, int displayMs, QWidget *owner,
                    TBalloonIcon icon = TBalloonIcon::None);
    /** Shows the balloon below its control, starting at the control's left edge, wholly inside the window
     *  and the screen; it keeps that place while the window is moved or resized. */
    void ShowBelowOwner();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Place();
    void FitToWindow();

    QPointer<QWidget> Owner;
    QString Title;           ///< the heading as given
    QString Text;            ///< the body as given, its lines each cut to the window's width when shown
    QLabel *Icon = nullptr;  ///< "BalloonIcon", none without an icon
    QLabel *Heading = nullptr;
    QLabel *Body = nullptr;
};

/**
 * The library panel ("Panel_Left"). It listens to the model: the menu, the name, the palette, the
 * favourites and the balloon follow it. Clicks on menu items, favourites and hidden-part items go to
 * the model; part, accessory and vehicle clicks and the start of a drag are signalled.
 */
class TLibraryPanel : public QWidget, public TLibraryListener {
    Q_OBJECT
public:
    /** Shows `model` (not owned; it must outlive the panel) and becomes its listener. */
    explicit TLibraryPanel(TLibraryModel &model, QWidget *parent = nullptr);
    ~TLibraryPanel() override;

    /** Sets the screen facts the pictures follow and builds the palette again. */
    void SetPaletteStyle(const TPaletteStyle &style);
    /** Returns the Libraries menu ("LibrariesMenu"). */
    QMenu *LibrariesMenu() const { return LibrariesMenuRef; }
    /** Returns the label that shows the library's name ("L_LibName"). */
    QLabel *NameLabel() const { return NameLabelRef; }
    /** Returns the button that opens the Libraries menu ("SB_LibrariesDropDown"). */
    QToolButton *LibrariesButton() const { return DropDown; }
    /** Returns the palette's buttons in order (the unhide button first when there is one). */
    const std::vector<QToolButton *> &PaletteButtons() const { return Buttons; }
    /** Returns the favourites bar's buttons in order. */
    const std::vector<QToolButton *> &FavouriteButtons() const { return FavButtons; }
    /** Returns the balloon shown now, or none. */
    TLibraryBalloon *Balloon() const { return BalloonRef; }
    /** Returns the part-button panel ("Panel_Rail_Buttons") the figure tool bar builds its buttons in. */
    QWidget *PaletteArea() const { return ButtonPanel; }
    /** Returns the width the palette's buttons take. */
    int PaletteWidth() const;
    /** Frees every button of the part-button panel (palette and figure tool buttons alike). */
    void ClearPaletteButtons() { ClearPalette(); }
    /** Makes a button in the part-button panel that the next clearing frees with the palette's; the caller
     *  places and shows it (the figure tool bar's buttons). */
    QToolButton *AddAreaButton();
    /** Returns every button of the part-button panel in the order they were made. */
    const std::vector<QToolButton *> &AreaButtons() const { return AllButtons; }
    /** The wheel over the part-button panel: one notch scrolls by the height of its first button (20
     *  pixels without one), down for a delta of 0 or below, up otherwise. */
    void PaletteWheel(int delta);
    /** The palette button being dragged, −1 none (the plan view reads and clears it). */
    int32_t LibraryDragItem = -1;

    // ---- what the model tells ----
    void LibraryMenuChanged() override;
    void LibraryNameChanged(const QString &name) override;
    void PaletteChanged() override;
    void PaletteCleared() override;
    void ShowLibraryTooltip(int32_t index) override;
    void FavouritesChanged() override;
    // The figure properties dialog shows no value that depends on the library's scale: nothing to take.
    void FigureScaleChanged(double) override {}
    void FiguresTabShown() override;
    void PartUsed(const QString &key) override;
    void UsedMarksCleared() override;
    void PartUnused(const QString &key) override;

signals:
    /** A part button of a track library was clicked: insert the part at the active free end. */
    void PartButtonClicked(int tag);
    /** A button of an accessory library was clicked: place or stack the group. */
    void AccessoryButtonClicked(int tag);
    /** A button of a vehicle library was clicked: place the vehicle. */
    void VehicleButtonClicked(int tag);
    /** A palette button was dragged out of itself: the plan takes the item when the mouse reaches it. */
    void LibraryDragStarted(int tag);
    /** The figures pseudo-library is shown: its tool buttons are to be built in the part-button panel. */
    void FigureToolbarWanted();
    /** The palette shows a library's parts again: the plan takes the library's sleeper width (mm). */
    void LibrarySleeperWidthShown(double width);
    /** The wheel turned over the part-button panel (before it scrolls): the direction chooser closes. */
    void PaletteWheelTurned();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLibraryModel &Model;
    TPaletteStyle Style;
    QWidget *TopStrip = nullptr;
    QWidget *NamePanel = nullptr;
    QLabel *NameLabelRef = nullptr;
    QToolButton *DropDown = nullptr;
    QWidget *FavBar = nullptr;
    QVBoxLayout *FavLayout = nullptr;
    QScrollArea *Scroller = nullptr;
    QWidget *ButtonPanel = nullptr;
    QMenu *LibrariesMenuRef = nullptr;
    QMenu *TrackButtonMenu = nullptr;
    QMenu *FavButtonMenu = nullptr;
    QMenu *UnhideItemsMenu = nullptr;
    QTimer *LibFavTimer = nullptr;
    QPointer<TLibraryBalloon> BalloonRef;
    QFrame *UnhideBevel = nullptr; ///< the line under the button that shows the hidden parts, none without it
    std::vector<QToolButton *> Buttons;
    std::vector<QToolButton *> AllButtons; ///< the palette's and the figure tool bar's, children of ButtonPanel
    std::vector<TPaletteButton> ButtonData; ///< without their pictures: those live in the buttons' icons
    bool PaletteScrolled = false;           ///< the last palette was built narrower for the scroll bar
    std::vector<QRgb> GlyphTransparent;     ///< each picture's transparent colour (its bottom-left pixel)
    std::vector<QToolButton *> FavButtons;
    int32_t FavTimerTag = -1;

    void BuildPalette();
    /** Makes ButtonData for the visible width: the scroll area's, less its vertical scroll bar when the
     *  buttons are taller than the area. @return the width the buttons were made for */
    int MakePaletteButtons();
    void ClearPalette();
    void ShowUnhideMenu(QToolButton *button);
    void ApplyGlyph(QToolButton *button, const QImage &picture, bool used);
    QImage GlyphPicture(size_t index) const;
    /** Shows a marked button plain again on the palette's `background`. */
    void UnmarkButton(size_t index, QRgb background);
    void PaletteButtonClicked(int index);
};

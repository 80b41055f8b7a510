#pragma once
/** @file background_picture.h Loading, placing and removing the plan's background picture: the file is
 *  read into an image kept by the main window, while its file name and size on the plan belong to the
 *  plan document (saved with the plan and kept in undo steps). */
#include <optional>

#include <QImage>
#include <QString>

class TRailway;

/** The largest picture read, in megabytes of decoded image. */
constexpr int BackgroundAllocationLimitMb = 512;

/** How a load ended. */
enum class TBackgroundLoad : uint8_t {
    Loaded,    ///< the picture holds the file's image
    BadFormat, ///< the file opened but is not a readable bitmap or JPEG picture
    NotFound,  ///< the file (and, when searched, its namesake in the plan's folder) cannot be opened
};

/**
 * Reads a picture file into `picture`. With searchPlanFolder, a file that cannot be opened is looked for
 * under its own name in the folder of planFileName; when found, `fileName` becomes that path. Nothing is
 * shown. @return the outcome; `picture` is null unless Loaded
 */
TBackgroundLoad ReadBackgroundImage(QString &fileName, QImage &picture, bool searchPlanFolder,
                                    const QString &planFileName);

/** Returns the message of a failed load: the cannot-load text, the file name and the reason. */
QString BackgroundLoadMessage(const QString &fileName, TBackgroundLoad outcome);

/**
 * Loads the plan's background picture after the plan's background changed (a plan read, an undo or redo
 * step). A picture that cannot be loaded is reported once per message (a plan whose picture is missing
 * opens, and its undo steps do not repeat the box) and taken out of the plan without an undo step.
 * @return the loaded picture; null when the plan has none or it could not be loaded
 */
QImage LoadPlanBackground(TRailway &plan, bool searchPlanFolder, const QString &planFileName);

/**
 * Makes a picture file the user chose the plan's background: one picture pixel per millimetre, one undo
 * step. A file that cannot be loaded is reported and changes nothing.
 * @param title the file dialog's title, which begins the status text
 * @return the status text ("title: name (w x h)" in display units), or none when loading failed
 */
std::optional<QString> ChooseBackgroundPicture(TRailway &plan, const QString &fileName, QImage &picture,
                                               const QString &title);

/** Removes the plan's background picture with one undo step; a hidden picture is removed only after the
 *  user answers Yes. @return false when the user kept it (or there is none) */
bool RemoveBackgroundPicture(TRailway &plan, QImage &picture, bool visible);

/** Gives the picture back its natural size, one millimetre per pixel, with one undo step.
 *  @return false when there is no picture or it has that size */
bool SetBackgroundNaturalSize(TRailway &plan, const QImage &picture);

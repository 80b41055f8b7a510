#pragma once
/** @file used_part_marks.h The used marks of the part buttons follow the plan: a part used since the marks
 *  were cleared shows its mark only while the plan holds a piece (or an accessory) of it. */
#include <QString>

class TLibraryModel;
class TRailway;

/** Notes which used parts the plan holds now and tells the palette: the buttons of a used part the plan
 *  holds nothing of lose their mark, those of one it holds again (an undo) get it back. */
void FollowUsedPartMarks(TLibraryModel &model, const TRailway &plan);

/** Returns whether the button of a part key shows the used mark: the part was used and the plan held it at
 *  its last change. */
bool ShowsUsedMark(const TLibraryModel &model, const QString &key);

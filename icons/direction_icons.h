#pragma once
/** @file direction_icons.h The 25 track diagrams of the direction chooser, seen from the start point. */

/** Fills DirectionIcons with its 25 icons, "ToRight" first and "RightArrowCrvIn" last; running it again
 *  rebuilds the same entries. */
void BuildDirectionIcons();

#pragma once
/** @file contact_grid.h The cells over the plan in which the contact step of the run finds the trains and
 *  vehicles near a moved train's leading end. */

/** Which vehicles stand in which cell of a grid over the plan, kept up to date as trains move. */
class TContactGrid {
};

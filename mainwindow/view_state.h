#pragma once
/** @file view_state.h The plan view's offsets and zoom, read by every routine that maps plan points to pixels. */
#include <cstdint>

/** Plan view offset in whole plan millimetres; a point lies on screen at (offset + x) × zoom. */
extern int32_t ViewOffsetX;
extern int32_t ViewOffsetY;
/** Plan view zoom in pixels per millimetre; 1.0 at start. */
extern double ViewZoom;

/** Puts offsets and zoom back to their start values (tests). */
void ResetViewState();

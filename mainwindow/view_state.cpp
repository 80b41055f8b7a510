/*
 * Defines the shared view offsets and zoom with their start values.
 */
#include "mainwindow/view_state.h"

int32_t ViewOffsetX = 0;
int32_t ViewOffsetY = 0;
double ViewZoom = 1.0;

void ResetViewState()
{
    ViewOffsetX = 0;
    ViewOffsetY = 0;
    ViewZoom = 1.0;
}

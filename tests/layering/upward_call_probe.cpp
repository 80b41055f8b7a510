/** @file upward_call_probe.cpp A program linked to the layout library alone that calls down into nothing but
 *  up into mainwindow/: the folder libraries link only downwards, so its link must fail with the mainwindow
 *  function undefined (the UpwardCallFailsToLink test builds it and expects exactly that). */
#include "foundation/settings_rec.h"
#include "mainwindow/plan_paint.h"

int main()
{
    const TSettingsRec settings;
    return GetDrawFlags(settings) == 0 ? 0 : 1;
}

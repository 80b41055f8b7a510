#pragma once
/** @file fake_library_notice_host.h The one recording host of the deferred library notices for tests:
 *  it counts what the notices ask of the main window. */
#include "layout/library_notices.h"

class TFakeLibraryNoticeHost : public TLibraryNoticeHost {
public:
    int Bridges = 0;
    int Unsaved = 0;
    int UpdateChecks = 0;

    void EnsureBridgesOnTop() override { ++Bridges; }
    void MarkPlanUnsaved() override { ++Unsaved; }
    void StartUpdateCheck() override { ++UpdateChecks; }
};

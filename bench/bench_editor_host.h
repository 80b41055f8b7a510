#pragma once
/** @file bench_editor_host.h The editor's host of the benchmarks: no window stands behind the editor. */
#include "editing/editor.h"

namespace BenchEditor {

/** No window: a click with the power on has no locomotive button to press and no scene to turn. */
class TNoWindowEditorHost : public TEditorHost {
public:
    void SelectCurrentLocoButton() override {}
    void TakeLocoForControl(int32_t) override {}
    void TurntableTurned(TRail &, int32_t, bool) override {}
};

} // namespace BenchEditor

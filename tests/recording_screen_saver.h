#pragma once
/** @file recording_screen_saver.h A screen-saver inhibitor for tests: it keeps every call in a log the test
 *  holds, which outlives the inhibitor (the window that owns it may be gone when the test looks). */
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/screen_saver.h"

namespace KavroTest {

class TRecordingScreenSaver final : public TScreenSaverInhibitor {
public:
    /** Logs "Inhibit" and "UnInhibit" into `calls`, in the order they come. */
    explicit TRecordingScreenSaver(std::shared_ptr<QStringList> calls) : Calls(std::move(calls)) {}
    void Inhibit() override { Calls->append(QStringLiteral("Inhibit")); }
    void UnInhibit() override { Calls->append(QStringLiteral("UnInhibit")); }

private:
    std::shared_ptr<QStringList> Calls;
};

} // namespace KavroTest

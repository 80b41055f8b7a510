#pragma once
/** @file settings_folder_fixture.h A test fixture for the settings files: every test works in a data
 *  folder of its own and starts and ends with the default settings and plan preferences. */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"

namespace KavroTest {

class TSettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ResetSettings();
        ResetPlanPreferences();
        BuildSettingsFileNames(Dir.path());
    }
    void TearDown() override
    {
        ResetSettings();
        ResetPlanPreferences();
        SettingsFileName.clear();
        PreferencesFileName.clear();
        HiddenScalesFileName.clear();
    }
    QTemporaryDir Dir;
};

} // namespace KavroTest

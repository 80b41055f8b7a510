#include "foundation/settings_rec.h"

TSettingsRec Settings;

void ResetSettings()
{
    Settings = TSettingsRec();
}

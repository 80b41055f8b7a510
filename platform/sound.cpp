/** @file sound.cpp The null and recording sound managers; the OpenAL one is in sound_openal.cpp. */
#include "platform/sound.h"

namespace {

// Never active, yet it numbers sources like a working manager, so callers can keep and use indexes
// without a device.
class TNullSoundManager final : public TSoundManager {
public:
    bool Activate() override { return false; }
    void Deactivate() override {}
    bool Active() const override { return false; }
    void SetMasterVolume(float) override {}
    void SetListener(const TSceneObject *) override {}
    void ClearSources() override { Count = 0; }
    // Returns the count before raising it: 0, then 1, and 0 again after ClearSources.
    int32_t AddSource(const QString &, const TSceneObject *, float, bool) override { return Count++; }
    void SetSourceVolume(int32_t, float) override {}
    void SetSourceFrequency(int32_t, float) override {}
    int32_t SourceCount() const override { return Count; }
    void UpdateSources() override {}

private:
    int32_t Count = 0;
};

} // namespace

std::unique_ptr<TSoundManager> MakeNullSoundManager() { return std::make_unique<TNullSoundManager>(); }

bool TRecordingSoundManager::Activate()
{
    Calls.push_back({QStringLiteral("Activate")});
    // ActivationFails is read at each call, so a test may change it between two activations; a
    // failing one also ends an earlier active state.
    IsActive = !ActivationFails;
    return IsActive;
}

void TRecordingSoundManager::Deactivate()
{
    Calls.push_back({QStringLiteral("Deactivate")});
    IsActive = false;
}

void TRecordingSoundManager::SetMasterVolume(float volume)
{
    Calls.push_back({QStringLiteral("SetMasterVolume"), {}, -1, volume});
}

void TRecordingSoundManager::SetListener(const TSceneObject *)
{
    Calls.push_back({QStringLiteral("SetListener")});
}

void TRecordingSoundManager::ClearSources()
{
    // Only the sources go: the record of calls stays, and indexes restart at 0 because AddSource
    // numbers by the size of Volumes.
    Calls.push_back({QStringLiteral("ClearSources")});
    Volumes.clear();
    Frequencies.clear();
}

int32_t TRecordingSoundManager::AddSource(const QString &soundName, const TSceneObject *, float volume, bool looping)
{
    // Taken before the push, so it is the place the new source gets. Volumes and Frequencies grow
    // and clear together, which lets one index serve both.
    const int32_t index = int32_t(Volumes.size());
    Calls.push_back({QStringLiteral("AddSource"), soundName, index, volume, looping});
    Volumes.push_back(volume);
    Frequencies.push_back(0);
    return index;
}

void TRecordingSoundManager::SetSourceVolume(int32_t index, float volume)
{
    // Recorded before the index is checked, so a test also sees calls for unknown sources. With
    // two sources, -1 and 2 change no volume.
    Calls.push_back({QStringLiteral("SetSourceVolume"), {}, index, volume});
    if (index >= 0 && index < SourceCount())
        Volumes[size_t(index)] = volume;
}

void TRecordingSoundManager::SetSourceFrequency(int32_t index, float hertz)
{
    // The frequency travels in the same Value field that holds volumes in other calls.
    Calls.push_back({QStringLiteral("SetSourceFrequency"), {}, index, hertz});
    if (index >= 0 && index < SourceCount())
        Frequencies[size_t(index)] = hertz;
}

void TRecordingSoundManager::UpdateSources() { Calls.push_back({QStringLiteral("UpdateSources")}); }

std::vector<QString> TRecordingSoundManager::SoundsStarted() const
{
    // Read from the record of calls rather than the present sources, so names added before a
    // ClearSources are included, repeats too.
    std::vector<QString> names;
    for (const TSoundCall &call : Calls)
        if (call.Name == QLatin1String("AddSource"))
            names.push_back(call.Sound);
    return names;
}

/** @file sound_openal.cpp The sound manager on OpenAL Soft: the device and its context live from Activate to
 *  Deactivate; every sound file is read once (libsndfile) and becomes one buffer per activation; sources
 *  follow their scene objects, and finished one-shot sources are released. */
#include "platform/sound.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QVector3D>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/scene3d/scene_object.h"
#include "platform/sound_file.h"
#include "platform/sound_loopback.h"

namespace SoundOpenAlImpl {

/** Distance at which a placed source sounds at its own volume, in scene units (one metre of plan); farther
 *  ones fade with the inverse distance, nearer ones are not louder. */
constexpr float ReferenceDistance = 10;

/** One source of the run, kept whether or not the device plays it now. */
struct TSlot {
    int32_t Index = 0;                   ///< the index AddSource returned
    QString Sound;                       ///< the sound file's name
    const TSceneObject *Origin = nullptr; ///< where it sounds from; none: at the listener
    float Volume = 0;
    float Hertz = 0; ///< playing frequency; 0: the sample's own rate
    bool Looping = false;
    ALuint Source = 0; ///< the device's source; 0 while inactive, or silent when none could be made
};

/** A sound's buffer on the present device. */
struct TBuffer {
    ALuint Buffer = 0;      ///< 0: the file could not be read; its sources stay silent
    int32_t SampleRate = 0; ///< the sample's own rate
};

/** Returns an object's position in the scene root's frame. */
QVector3D WorldPosition(const TSceneObject &object) { return object.AbsolutePosition(); }

/** Returns a vector of an object's own frame in the scene root's frame, or `fallback` when it vanishes. */
QVector3D WorldAxis(const TSceneObject &object, const QVector3D &axis, const QVector3D &fallback)
{
    const QVector3D world = object.Parent() ? object.Parent()->AbsoluteMatrix().mapVector(axis) : axis;
    return world.lengthSquared() > 1e-12f ? world.normalized() : fallback;
}

/** Returns whether a sound name is a plain file name: nothing outside the sound folder is ever read. */
bool PlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

/** The manager; the derived classes open its device. */
template <class Base>
class TAlManager : public Base {
public:
    explicit TAlManager(const QString &soundFolder) : Folder(soundFolder) {}
    ~TAlManager() override { CloseDevice(); }

    bool Activate() override
    {
        if (IsActive)
            return true;
        Device = OpenDevice();
        if (!Device)
            return false;
        const std::vector<ALCint> attributes = ContextAttributes();
        Context = alcCreateContext(Device, attributes.empty() ? nullptr : attributes.data());
        if (!Context) {
            alcCloseDevice(Device);
            Device = nullptr;
            return false;
        }
        alcMakeContextCurrent(Context);
        IsActive = true;
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alListenerf(AL_GAIN, MasterVolume);
        PlaceListener();
        for (TSlot &slot : Slots)
            Start(slot);
        return true;
    }

    void Deactivate() override
    {
        if (!IsActive)
            return;
        CloseDevice();
        // One-shot sounds end with the device; looping ones start again at the next activation.
        std::erase_if(Slots, [](const TSlot &slot) { return !slot.Looping; });
    }

    bool Active() const override { return IsActive; }

    void SetMasterVolume(float volume) override
    {
        MasterVolume = Unit(volume);
        if (MakeCurrent())
            alListenerf(AL_GAIN, MasterVolume);
    }

    void SetListener(const TSceneObject *listener) override
    {
        Listener = listener;
        if (MakeCurrent())
            PlaceListener();
    }

    void ClearSources() override
    {
        if (MakeCurrent())
            for (TSlot &slot : Slots)
                DeleteSource(slot);
        Slots.clear();
        Count = 0;
    }

    int32_t AddSource(const QString &soundName, const TSceneObject *origin, float volume, bool looping) override
    {
        const int32_t index = Count++;
        // A one-shot sound while no device plays is not heard, now or later.
        if (!looping && !IsActive)
            return index;
        TSlot &slot = Slots.emplace_back();
        slot.Index = index;
        slot.Sound = soundName;
        slot.Origin = origin;
        slot.Volume = Unit(volume);
        slot.Looping = looping;
        if (MakeCurrent())
            Start(slot);
        return index;
    }

    void SetSourceVolume(int32_t index, float volume) override
    {
        TSlot *slot = Find(index);
        if (!slot)
            return;
        slot->Volume = Unit(volume);
        if (slot->Source && MakeCurrent())
            alSourcef(slot->Source, AL_GAIN, slot->Volume);
    }

    void SetSourceFrequency(int32_t index, float hertz) override
    {
        TSlot *slot = Find(index);
        if (!slot || !(hertz > 0) || !std::isfinite(hertz))
            return;
        slot->Hertz = hertz;
        if (slot->Source && MakeCurrent())
            alSourcef(slot->Source, AL_PITCH, Pitch(*slot));
    }

    int32_t SourceCount() const override { return Count; }

    void UpdateSources() override
    {
        if (!MakeCurrent())
            return;
        PlaceListener();
        for (const TSlot &slot : Slots)
            if (slot.Source && slot.Origin)
                SetPosition(slot.Source, WorldPosition(*slot.Origin));
        // A one-shot source that finished (or never had a device source) is released; its index is not
        // reused, and the sources around it keep theirs.
        for (TSlot &slot : Slots) {
            if (slot.Looping || !slot.Source)
                continue;
            ALint state = AL_STOPPED;
            alGetSourcei(slot.Source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED)
                DeleteSource(slot);
        }
        std::erase_if(Slots, [](const TSlot &slot) { return !slot.Looping && !slot.Source; });
    }

protected:
    /** Opens the device. @return null when none opens */
    virtual ALCdevice *OpenDevice() = 0;
    /** Returns the attributes of the device's context, ending with 0; none for the device's defaults. */
    virtual std::vector<ALCint> ContextAttributes() const { return {}; }

    /** Makes this manager's context the current one. @return false while inactive */
    bool MakeCurrent() const
    {
        return IsActive && (alcGetCurrentContext() == Context || alcMakeContextCurrent(Context));
    }

    /** Returns the number of sources that hold a device source. */
    int32_t HeldSourceCount() const
    {
        return int32_t(std::count_if(Slots.begin(), Slots.end(), [](const TSlot &slot) { return slot.Source != 0; }));
    }

    ALCdevice *Device = nullptr;
    ALCcontext *Context = nullptr;

private:
    static float Unit(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

    /** Frees every source and buffer and closes the context and the device. */
    void CloseDevice()
    {
        if (Context) {
            alcMakeContextCurrent(Context);
            for (TSlot &slot : Slots)
                DeleteSource(slot);
            for (auto &[name, buffer] : Buffers)
                if (buffer.Buffer)
                    alDeleteBuffers(1, &buffer.Buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(Context);
        }
        Buffers.clear();
        if (Device)
            alcCloseDevice(Device);
        Context = nullptr;
        Device = nullptr;
        IsActive = false;
    }

    TSlot *Find(int32_t index)
    {
        // Slots stay in index order: released ones leave gaps, never reorder.
        const auto it = std::lower_bound(Slots.begin(), Slots.end(), index,
                                         [](const TSlot &slot, int32_t wanted) { return slot.Index < wanted; });
        return it != Slots.end() && it->Index == index ? &*it : nullptr;
    }

    /** Returns the sound's buffer on the present device, reading the file the first time it is asked for. */
    const TBuffer &BufferFor(const QString &name)
    {
        const auto known = Buffers.find(name);
        if (known != Buffers.end())
            return known->second;
        TBuffer &buffer = Buffers[name];
        auto samples = Samples.find(name);
        if (samples == Samples.end())
            samples = Samples.emplace(name, PlainFileName(name) ? ReadSoundFile(QDir(Folder).filePath(name))
                                                                 : TSoundSamples{}).first;
        const TSoundSamples &sound = samples->second;
        if (sound.Samples.empty())
            return buffer;
        alGetError();
        alGenBuffers(1, &buffer.Buffer);
        if (alGetError() != AL_NO_ERROR) {
            buffer.Buffer = 0;
            return buffer;
        }
        alBufferData(buffer.Buffer, sound.Channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sound.Samples.data(),
                     ALsizei(sound.Samples.size() * sizeof(int16_t)), sound.SampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer.Buffer);
            buffer.Buffer = 0;
            return buffer;
        }
        buffer.SampleRate = sound.SampleRate;
        return buffer;
    }

    float Pitch(const TSlot &slot)
    {
        const TBuffer &buffer = BufferFor(slot.Sound);
        return slot.Hertz > 0 && buffer.SampleRate > 0 ? slot.Hertz / float(buffer.SampleRate) : 1.0f;
    }

    /** Makes the slot's device source and starts it; the slot stays silent when the sound cannot be read or
     *  the device has no source left. */
    void Start(TSlot &slot)
    {
        const TBuffer &buffer = BufferFor(slot.Sound);
        if (!buffer.Buffer)
            return;
        alGetError();
        alGenSources(1, &slot.Source);
        if (alGetError() != AL_NO_ERROR) {
            slot.Source = 0;
            return;
        }
        alSourcei(slot.Source, AL_BUFFER, ALint(buffer.Buffer));
        alSourcei(slot.Source, AL_LOOPING, slot.Looping ? AL_TRUE : AL_FALSE);
        alSourcef(slot.Source, AL_GAIN, slot.Volume);
        alSourcef(slot.Source, AL_PITCH, Pitch(slot));
        alSourcef(slot.Source, AL_REFERENCE_DISTANCE, ReferenceDistance);
        // A source of no place sounds at the listener, wherever that is.
        alSourcei(slot.Source, AL_SOURCE_RELATIVE, slot.Origin ? AL_FALSE : AL_TRUE);
        SetPosition(slot.Source, slot.Origin ? WorldPosition(*slot.Origin) : QVector3D());
        alSourcePlay(slot.Source);
    }

    void DeleteSource(TSlot &slot)
    {
        if (!slot.Source)
            return;
        alSourceStop(slot.Source);
        alDeleteSources(1, &slot.Source);
        slot.Source = 0;
    }

    static void SetPosition(ALuint source, const QVector3D &place)
    {
        alSource3f(source, AL_POSITION, place.x(), place.y(), place.z());
    }

    /** Puts the listener at its scene object, looking along the object's direction; without one at the
     *  origin, looking along −Z. */
    void PlaceListener()
    {
        QVector3D place, at(0, 0, -1), up(0, 1, 0);
        if (Listener) {
            place = WorldPosition(*Listener);
            at = WorldAxis(*Listener, Listener->Direction(), at);
            up = WorldAxis(*Listener, Listener->Up(), up);
        }
        alListener3f(AL_POSITION, place.x(), place.y(), place.z());
        const ALfloat orientation[6] = {at.x(), at.y(), at.z(), up.x(), up.y(), up.z()};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    QString Folder;                          ///< the sound folder
    std::map<QString, TSoundSamples> Samples; ///< every sound read so far, by name (empty: unreadable)
    std::map<QString, TBuffer> Buffers;      ///< the buffers on the present device
    std::vector<TSlot> Slots;                ///< the sources kept, in index order
    int32_t Count = 0;                       ///< sources added since the last ClearSources
    const TSceneObject *Listener = nullptr;
    float MasterVolume = 1;
    bool IsActive = false;
};

/** Plays through the system's default device. */
class TDeviceManager final : public TAlManager<TSoundManager> {
public:
    using TAlManager::TAlManager;

protected:
    ALCdevice *OpenDevice() override { return alcOpenDevice(nullptr); }
};

/** Mixes into memory on request. */
class TLoopbackManager final : public TAlManager<TLoopbackSoundManager> {
public:
    TLoopbackManager(const QString &soundFolder, int32_t mixRate) : TAlManager(soundFolder), MixRate(mixRate) {}

    std::vector<float> Render(int32_t frames) override
    {
        if (!MakeCurrent() || frames <= 0 || !RenderSamples)
            return {};
        std::vector<float> samples(size_t(frames), 0.0f);
        RenderSamples(Device, samples.data(), frames);
        return samples;
    }

    int32_t HeldSources() const override { return HeldSourceCount(); }

protected:
    ALCdevice *OpenDevice() override
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return nullptr;
        const auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        RenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return openLoopback && RenderSamples ? openLoopback(nullptr) : nullptr;
    }

    std::vector<ALCint> ContextAttributes() const override
    {
        return {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, MixRate, 0};
    }

private:
    int32_t MixRate;
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;
};

} // namespace SoundOpenAlImpl

std::unique_ptr<TSoundManager> MakeSoundManager(const QString &soundFolder)
{
    return std::make_unique<SoundOpenAlImpl::TDeviceManager>(soundFolder);
}

std::unique_ptr<TLoopbackSoundManager> MakeLoopbackSoundManager(const QString &soundFolder, int32_t mixRate)
{
    return std::make_unique<SoundOpenAlImpl::TLoopbackManager>(soundFolder, mixRate);
}

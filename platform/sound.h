#pragma once
/** @file sound.h The sound manager of the train run: looping and one-shot sources of named sounds with
 *  their volume and frequency, a master volume and an optional listener. OpenAL plays in the program; a
 *  null manager stands in where no device opens, and a recording one serves the tests. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

class TSceneObject;

/**
 * The sources of one run. Source indexes count in the order the sources were added since the last
 * ClearSources; a finished one-shot source may be released, but the indexes of the sources added before it
 * stay valid. Calls on an inactive manager change nothing audible and fail nothing.
 */
class TSoundManager {
public:
    virtual ~TSoundManager() = default;

    /** Opens the sound device and makes the manager active. @return false when no device opens (the
     *  manager stays inactive) */
    virtual bool Activate() = 0;
    /** Stops every source and makes the manager inactive. */
    virtual void Deactivate() = 0;
    /** Returns whether the manager is active. */
    virtual bool Active() const = 0;
    /** Sets the master volume, 0 (silent) to 1. */
    virtual void SetMasterVolume(float volume) = 0;
    /** Sets the listener: a scene object whose place and heading the sound follows (it hears along its
     *  Direction, with its Up); none hears every source from the origin. The object must outlive its use
     *  here, as must the origins of the sources. */
    virtual void SetListener(const TSceneObject *listener) = 0;
    /** Stops and frees every source. */
    virtual void ClearSources() = 0;
    /** Adds a source playing the named sound file (a name in the program's sound folder) and starts it.
     *  @param origin the scene object it sounds from, none for everywhere
     *  @param volume 0 to 1
     *  @param looping true: plays until cleared; false: plays once and is released when finished
     *  @return the source's index */
    virtual int32_t AddSource(const QString &soundName, const TSceneObject *origin, float volume, bool looping) = 0;
    /** Sets a source's volume, 0 to 1; an unknown index is ignored. */
    virtual void SetSourceVolume(int32_t index, float volume) = 0;
    /** Sets a source's frequency in Hz: the sample plays at frequency / its own sample rate; an unknown
     *  index is ignored. */
    virtual void SetSourceFrequency(int32_t index, float hertz) = 0;
    /** Returns the number of sources added since the last ClearSources. */
    virtual int32_t SourceCount() const = 0;
    /** Brings the sources and the listener up to date with their scene objects and releases finished
     *  one-shot sources. */
    virtual void UpdateSources() = 0;
};

/** Makes the program's manager: OpenAL playing the sounds of `soundFolder`, read once each. */
std::unique_ptr<TSoundManager> MakeSoundManager(const QString &soundFolder);
/** Makes a manager that never activates. */
std::unique_ptr<TSoundManager> MakeNullSoundManager();

/** One call a recording manager received. */
struct TSoundCall {
    QString Name;      ///< the operation: "Activate", "AddSource", "SetSourceVolume", …
    QString Sound = {}; ///< AddSource: the sound name
    int32_t Index = -1; ///< the source addressed (AddSource: the index it got)
    float Value = 0;   ///< volume, frequency or master volume
    bool Looping = false;
};

/** A manager for tests: it keeps every call, activates unless told not to, and plays nothing. */
class TRecordingSoundManager final : public TSoundManager {
public:
    bool ActivationFails = false;     ///< Activate returns false
    std::vector<TSoundCall> Calls;    ///< every call in order
    std::vector<float> Volumes;       ///< the present volume of each source
    std::vector<float> Frequencies;   ///< the present frequency of each source (0 when not set)

    bool Activate() override;
    void Deactivate() override;
    bool Active() const override { return IsActive; }
    void SetMasterVolume(float volume) override;
    void SetListener(const TSceneObject *listener) override;
    void ClearSources() override;
    int32_t AddSource(const QString &soundName, const TSceneObject *origin, float volume, bool looping) override;
    void SetSourceVolume(int32_t index, float volume) override;
    void SetSourceFrequency(int32_t index, float hertz) override;
    int32_t SourceCount() const override { return int32_t(Volumes.size()); }
    void UpdateSources() override;
    /** Returns the sound names of every AddSource call, in order. */
    std::vector<QString> SoundsStarted() const;

private:
    bool IsActive = false;
};

#pragma once
/** @file sound_loopback.h The OpenAL sound manager mixing into memory instead of a device, so that a test
 *  hears what the program would play. */
#include <memory>
#include <vector>

#include "platform/sound.h"

/** An OpenAL manager whose device is a loopback device: nothing is played, Render mixes on demand. */
class TLoopbackSoundManager : public TSoundManager {
public:
    /** Mixes the next frames of every playing source. @return mono samples (−1 to 1) at the mix rate,
     *  empty while inactive */
    virtual std::vector<float> Render(int32_t frames) = 0;
    /** Returns the number of sources that hold a device source now (released one-shots do not). */
    virtual int32_t HeldSources() const = 0;
};

/** Makes a loopback manager playing the sounds of `soundFolder`, mixing mono at `mixRate` frames per
 *  second. Its Activate fails where the OpenAL library has no loopback devices. */
std::unique_ptr<TLoopbackSoundManager> MakeLoopbackSoundManager(const QString &soundFolder, int32_t mixRate);

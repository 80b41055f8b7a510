#pragma once
/** @file sound_file.h Reading and writing sound files (libsndfile): 16-bit samples with their channel
 *  count and sample rate, bounds-checked on reading. */
#include <cstdint>
#include <vector>

#include <QString>

/** The samples of one sound, 16-bit, interleaved by channel. */
struct TSoundSamples {
    std::vector<int16_t> Samples; ///< Frames × Channels values
    int32_t Channels = 0;         ///< 1 or 2
    int32_t SampleRate = 0;       ///< frames per second

    int64_t Frames() const { return Channels > 0 ? int64_t(Samples.size()) / Channels : 0; }
};

/** The longest sound read, in seconds: anything longer is not a sound this program plays. */
constexpr int32_t MaxSoundSeconds = 60;

/** Reads a sound file of any format libsndfile knows, mono or stereo, 1 to 192000 frames per second and at
 *  most MaxSoundSeconds long. @return the samples, or no samples when the file cannot be read or is out of
 *  those bounds */
TSoundSamples ReadSoundFile(const QString &path);

/** Writes mono samples (−1 to 1, clipped) as a 16-bit PCM WAV file. @return false when it cannot be
 *  written */
bool WriteSoundFile(const QString &path, const std::vector<float> &samples, int32_t sampleRate);

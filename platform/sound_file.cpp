/** @file sound_file.cpp Sound files through libsndfile. */
#include "platform/sound_file.h"

#include <algorithm>
#include <cmath>

#include <QFile>

#include <sndfile.h>

#include "platform/file_names.h"

namespace SoundFileImpl {

constexpr int32_t MaxSampleRate = 192000;

/** Closes the file it holds. */
struct TSndFile {
    // Null when opening failed or the file was already closed by hand; the destructor then does
    // nothing.
    SNDFILE *File = nullptr;
    ~TSndFile()
    {
        if (File)
            sf_close(File);
    }
};

} // namespace SoundFileImpl

TSoundSamples ReadSoundFile(const QString &path)
{
    using namespace SoundFileImpl;
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    TSndFile file{sf_open(FileNameBytes(path).constData(), SFM_READ, &info)};
    if (!file.File)
        return {};
    // Checked before the buffer is sized from the header's numbers. The product is taken in 64
    // bits so that rate times seconds cannot overflow 32.
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1 || info.samplerate > MaxSampleRate ||
        info.frames < 1 || info.frames > int64_t(info.samplerate) * MaxSoundSeconds)
        return {};
    TSoundSamples sound;
    sound.Channels = info.channels;
    sound.SampleRate = info.samplerate;
    // A frame holds one sample per channel: 1000 stereo frames take 2000 samples. The read below
    // counts in frames.
    sound.Samples.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_short(file.File, sound.Samples.data(), info.frames);
    if (read < 1)
        return {};
    // A file shorter than its header says keeps what was there.
    sound.Samples.resize(size_t(read) * size_t(info.channels));
    return sound;
}

bool WriteSoundFile(const QString &path, const std::vector<float> &samples, int32_t sampleRate)
{
    using namespace SoundFileImpl;
    if (sampleRate < 1 || sampleRate > MaxSampleRate)
        return false;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    TSndFile file{sf_open(FileNameBytes(path).constData(), SFM_WRITE, &info)};
    if (!file.File)
        return false;
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float value) {
        // Values that are not finite become silence. Clamping keeps the product within 16 bits:
        // 1.5 would give 49151, but is written as 32767.
        const float clipped = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
        return int16_t(std::lround(clipped * 32767.0f));
    });
    // With one channel a frame is one sample, so the sample count serves as the frame count.
    const bool written = sf_writef_short(file.File, pcm.data(), sf_count_t(pcm.size())) == sf_count_t(pcm.size());
    // Closing writes the header's sizes: its failure is a failed write too.
    const bool closed = sf_close(file.File) == 0;
    // Keeps the destructor from closing the file a second time.
    file.File = nullptr;
    return written && closed;
}

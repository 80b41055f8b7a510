/** @file sound_generator.cpp Synthesises the shipped sounds at build time and writes them as 16-bit PCM WAV
 *  files through the program's sound writer: kavro_soundgen <sound folder>. The engine hum is a seamless
 *  loop; the turnout and the two crashes are struck resonances and noise. Everything is computed from fixed
 *  seeds, so every build makes the same files. */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

#include <QDir>
#include <QString>

#include "platform/sound_file.h"

namespace sound_generator {

/** Every shipped sound's rate; the engine's is the frequency its pitch formula takes as the sample's own. */
constexpr int32_t Rate = 22050;
constexpr double TwoPi = 2 * std::numbers::pi;

using TSamples = std::vector<float>;

/** A small deterministic noise source (xorshift), the same on every machine. */
class TNoise {
public:
    explicit TNoise(uint32_t seed) : State(seed ? seed : 1) {}
    /** Returns the next value, −1 to 1. */
    float Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return float(State) / float(UINT32_MAX) * 2.0f - 1.0f;
    }
    /** Returns the next value between low and high. */
    double Between(double low, double high) { return low + (high - low) * (Next() + 1.0) / 2.0; }

private:
    uint32_t State;
};

/** A decaying resonance of a struck part. */
struct TMode {
    double Hertz;
    double Decay; ///< seconds to fall to 1/e
    double Amplitude;
};

/** Adds a strike at `start` seconds: the modes ringing out and a burst of noise, dull (`brightness` near 0)
 *  or sharp (near 1). */
void Strike(TSamples &out, double start, const std::vector<TMode> &modes, double noiseAmplitude, double noiseDecay,
            double brightness, TNoise &noise)
{
    const size_t first = size_t(start * Rate);
    float smooth = 0;
    for (size_t i = first; i < out.size(); ++i) {
        const double t = double(i - first) / Rate;
        double value = 0;
        for (const TMode &mode : modes)
            value += mode.Amplitude * std::exp(-t / mode.Decay) * std::sin(TwoPi * mode.Hertz * t);
        smooth += float(brightness) * (noise.Next() - smooth);
        value += noiseAmplitude * std::exp(-t / noiseDecay) * smooth;
        // A few milliseconds of attack keep the strike from clicking on its first sample.
        out[i] += float(value * std::min(1.0, t / 0.0015));
    }
}

/** Scales the samples so that the loudest has the given level. */
void Normalise(TSamples &samples, float peak)
{
    float loudest = 0;
    for (float value : samples)
        loudest = std::max(loudest, std::abs(value));
    if (loudest > 0)
        for (float &value : samples)
            value *= peak / loudest;
}

/** Fades the last `seconds` out, so a one-shot sound ends in silence. */
void FadeOut(TSamples &samples, double seconds)
{
    const size_t length = std::min(samples.size(), size_t(seconds * Rate));
    for (size_t i = 0; i < length; ++i)
        samples[samples.size() - 1 - i] *= float(i) / float(length);
}

/** The engine: the hum of an electric motor, fundamental 60 Hz with falling harmonics, the whine of its gears,
 *  the ripple of its commutator and a little air noise. One second long, and every part repeats a whole
 *  number of times in it, so the last sample runs on into the first. */
TSamples Motor()
{
    TSamples out(Rate, 0.0f);
    TNoise noise(0x4d6f746f);
    std::vector<double> phases;
    for (int harmonic = 1; harmonic <= 12; ++harmonic)
        phases.push_back(noise.Between(0, TwoPi));
    // One second of noise filtered around the loop twice: the second time round the filter starts from the
    // end of the same noise, so the start of the result follows on from its end.
    TSamples white(Rate, 0.0f), air(Rate, 0.0f);
    for (float &value : white)
        value = noise.Next();
    float low = 0, lower = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < white.size(); ++i) {
            low += 0.25f * (white[i] - low);
            lower += 0.25f * (low - lower);
            air[i] = lower;
        }
    for (int32_t i = 0; i < Rate; ++i) {
        const double t = double(i) / Rate;
        double hum = 0;
        for (int harmonic = 1; harmonic <= 12; ++harmonic)
            hum += std::sin(TwoPi * 60 * harmonic * t + phases[size_t(harmonic - 1)]) / std::pow(harmonic, 1.2);
        const double whine = 0.12 * (1 + 0.5 * std::sin(TwoPi * 3 * t)) * std::sin(TwoPi * 900 * t);
        const double ripple = 1 + 0.15 * std::sin(TwoPi * 6 * t);
        out[size_t(i)] = float(ripple * hum + whine + 0.6 * air[size_t(i)]);
    }
    Normalise(out, 0.7f);
    return out;
}

/** A turnout being thrown: the click of the drive, the thump of its coil and the clack of the blades
 *  reaching the stock rail. */
TSamples Turnout()
{
    TSamples out(size_t(0.4 * Rate), 0.0f);
    TNoise noise(0x54726e);
    Strike(out, 0.01, {{2300, 0.012, 0.6}, {3700, 0.008, 0.4}, {1100, 0.02, 0.5}}, 0.8, 0.003, 0.9, noise);
    Strike(out, 0.012, {{140, 0.03, 0.5}}, 0, 1, 0, noise);
    Strike(out, 0.16, {{1700, 0.015, 0.6}, {2900, 0.01, 0.45}, {800, 0.03, 0.5}}, 1.0, 0.004, 0.8, noise);
    Normalise(out, 0.8f);
    FadeOut(out, 0.02);
    return out;
}

/** Adds small strikes of bright, short ringing between two moments: bits flying about after a crash. */
void Debris(TSamples &out, int count, double from, double to, double loudness, TNoise &noise)
{
    for (int i = 0; i < count; ++i) {
        const double start = noise.Between(from, to);
        const double amplitude = loudness * noise.Between(0.3, 1);
        Strike(out, start,
               {{noise.Between(1500, 4500), noise.Between(0.02, 0.05), amplitude},
                {noise.Between(900, 2000), noise.Between(0.03, 0.06), amplitude * 0.6}},
               amplitude, 0.01, 0.7, noise);
    }
}

/** A metal crash: one hard bang with the inharmonic ringing of struck sheet metal, a low thud, then debris. */
TSamples CrashOne()
{
    TSamples out(size_t(1.4 * Rate), 0.0f);
    TNoise noise(0x43726131);
    Strike(out, 0.02,
           {{187, 0.5, 0.35}, {431, 0.35, 0.4}, {742, 0.3, 0.35}, {1129, 0.25, 0.3}, {1583, 0.2, 0.25},
            {2210, 0.15, 0.2}, {3170, 0.1, 0.15}},
           1.2, 0.06, 0.6, noise);
    Strike(out, 0.02, {{55, 0.12, 0.6}}, 0, 1, 0, noise);
    Debris(out, 7, 0.15, 1.0, 0.25, noise);
    Normalise(out, 0.9f);
    FadeOut(out, 0.1);
    return out;
}

/** A train running into cars: four bumps of buffers, each duller and softer than the one before, under the
 *  scraping of wheels pushed along the rails. */
TSamples CrashTwo()
{
    TSamples out(size_t(1.6 * Rate), 0.0f);
    TNoise noise(0x43726132);
    const double bumps[] = {0.02, 0.2, 0.35, 0.47};
    double loudness = 1;
    for (double start : bumps) {
        const double shift = noise.Between(0.92, 1.08);
        Strike(out, start,
               {{noise.Between(70, 90), 0.08, 0.8 * loudness},
                {310 * shift, 0.25, 0.3 * loudness},
                {655 * shift, 0.2, 0.25 * loudness},
                {1290 * shift, 0.12, 0.15 * loudness}},
               0.9 * loudness, 0.05, 0.3, noise);
        loudness *= 0.7;
    }
    // The scrape: band-limited noise rising quickly and dying away over a second.
    float low = 0, band = 0;
    for (size_t i = size_t(0.05 * Rate); i < out.size(); ++i) {
        const double t = double(i) / Rate - 0.05;
        low += 0.5f * (noise.Next() - low);
        band += 0.2f * (low - band);
        out[i] += float(0.25 * (low - band) * std::min(1.0, t / 0.05) * std::exp(-t / 0.4));
    }
    Debris(out, 4, 0.5, 1.1, 0.12, noise);
    Normalise(out, 0.9f);
    FadeOut(out, 0.1);
    return out;
}

} // namespace sound_generator

int main(int argc, char **argv)
{
    using namespace sound_generator;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavro_soundgen <sound folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char *Name;
        TSamples (*Make)();
    } sounds[] = {{"el-motor-loud.wav", Motor}, {"turnout-1.wav", Turnout}, {"crash-1.wav", CrashOne}, {"crash-2.wav", CrashTwo}};
    for (const auto &sound : sounds) {
        const QString path = folder.filePath(QString::fromLatin1(sound.Name));
        if (!WriteSoundFile(path, sound.Make(), Rate)) {
            std::fprintf(stderr, "kavro_soundgen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

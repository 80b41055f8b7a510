#include "platform/sound.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/scene3d/scene_object.h"
#include "platform/sound_file.h"
#include "platform/sound_loopback.h"
#include "tests/platform/scoped_env.h"

namespace SoundTest {

constexpr int32_t MixRate = 44100;
constexpr int32_t ToneRate = 22050;
constexpr double ToneHertz = 441; // 50 samples a period: a seamless one-second loop at 22050 Hz

/** Returns a sine tone at 22050 Hz. */
std::vector<float> Tone(double hertz, double seconds, float level = 0.5f)
{
    std::vector<float> samples(size_t(seconds * ToneRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = level * float(std::sin(2 * std::numbers::pi * hertz * double(i) / ToneRate));
    return samples;
}

/** Returns the frequency with the most energy between low and high, found to a tenth of a hertz. */
double DominantFrequency(const std::vector<float> &samples, double low, double high)
{
    const auto power = [&](double hertz) {
        double re = 0, im = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const double angle = 2 * std::numbers::pi * hertz * double(i) / MixRate;
            re += samples[i] * std::cos(angle);
            im += samples[i] * std::sin(angle);
        }
        return re * re + im * im;
    };
    double best = low;
    for (double step : {10.0, 1.0, 0.1}) {
        double top = -1;
        const double from = std::max(low, best - 10 * step), to = std::min(high, best + 10 * step);
        for (double hertz = step == 10.0 ? low : from; hertz <= (step == 10.0 ? high : to); hertz += step)
            if (const double p = power(hertz); p > top) {
                top = p;
                best = hertz;
            }
    }
    return best;
}

double Rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (float value : samples)
        sum += double(value) * value;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

float Peak(const std::vector<float> &samples)
{
    float peak = 0;
    for (float value : samples)
        peak = std::max(peak, std::abs(value));
    return peak;
}

/** A sound folder with a one-second looping tone, a short blip and a file that is no sound, and a loopback
 *  manager playing from it. */
class LoopbackSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(WriteSoundFile(Path("tone.wav"), Tone(ToneHertz, 1.0), ToneRate));
        ASSERT_TRUE(WriteSoundFile(Path("blip.wav"), Tone(1000, 0.1), ToneRate));
        QFile broken(Path("broken.wav"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("RIFF\x10\0\0\0WAVEfmt garbage that ends early");
        broken.close();
        Sound = MakeLoopbackSoundManager(Folder.path(), MixRate);
    }

    QString Path(const char *name) const { return QDir(Folder.path()).filePath(QString::fromLatin1(name)); }

    /** Mixes the given time. */
    std::vector<float> Render(double seconds) { return Sound->Render(int32_t(seconds * MixRate)); }

    QTemporaryDir Folder;
    std::unique_ptr<TLoopbackSoundManager> Sound;
};

/** Tells what a manager does where no device opens, on standard error, and ends the process. */
[[noreturn]] void ReportWithoutDevice(const QString &folder)
{
    const std::unique_ptr<TSoundManager> sound = MakeSoundManager(folder);
    const bool activated = sound->Activate();
    sound->SetMasterVolume(1);
    const int32_t first = sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, true);
    const int32_t second = sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, false);
    sound->SetSourceFrequency(first, 54550);
    sound->SetSourceVolume(second, 1);
    sound->UpdateSources();
    std::fprintf(stderr, "activated=%d active=%d indexes=%d,%d count=%d\n", int(activated), int(sound->Active()),
                 int(first), int(second), int(sound->SourceCount()));
    std::exit(0);
}

} // namespace SoundTest

using namespace SoundTest;

// A looping source plays at its frequency setting divided by the sample's own rate: a 441 Hz tone sampled at
// 22050 Hz is heard at 441 × f / 22050. The engine's formula gives 54550 Hz for a 120 km/h locomotive at half
// throttle.
TEST_F(LoopbackSound, LoopingSourcePlaysAtItsFrequency)
{
    ASSERT_TRUE(Sound->Activate());
    const int32_t index = Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, true);
    ASSERT_EQ(index, 0);
    struct Case {
        float Setting; ///< Hz; 0: not set
        double Heard;  ///< Hz
    };
    const Case cases[] = {{0, ToneHertz}, {22050, ToneHertz}, {54550, ToneHertz * 54550 / 22050}, {11025, ToneHertz / 2},
                          {92050, ToneHertz * 92050 / 22050}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Setting);
        if (c.Setting > 0)
            Sound->SetSourceFrequency(index, c.Setting);
        Render(0.05); // the mixer takes the new pitch
        const std::vector<float> heard = Render(0.5);
        EXPECT_GT(Rms(heard), 0.1) << "a looping source goes on playing";
        EXPECT_NEAR(DominantFrequency(heard, 100, 3000), c.Heard, c.Heard * 0.02);
    }
    // Settings that are no frequency leave the last one.
    Sound->SetSourceFrequency(index, 0);
    Sound->SetSourceFrequency(index, -5);
    Sound->SetSourceFrequency(index, NAN);
    Render(0.05);
    EXPECT_NEAR(DominantFrequency(Render(0.5), 100, 3000), ToneHertz * 92050 / 22050, ToneHertz * 0.1);
}

// A one-shot source plays its sound once; when finished, the next update releases it, and the sources
// before it keep their indexes.
TEST_F(LoopbackSound, OneShotPlaysOnceAndIsReleased)
{
    ASSERT_TRUE(Sound->Activate());
    const int32_t engine = Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 0, true);
    const int32_t blip = Sound->AddSource(QStringLiteral("blip.wav"), nullptr, 1, false);
    EXPECT_EQ(engine, 0);
    EXPECT_EQ(blip, 1);
    EXPECT_EQ(Sound->HeldSources(), 2);

    const std::vector<float> first = Render(0.1);
    EXPECT_GT(Rms(first), 0.1) << "the blip sounds at once";
    EXPECT_NEAR(DominantFrequency(first, 100, 3000), 1000, 20);
    Render(0.05);
    EXPECT_LT(Peak(Render(0.5)), 1e-4) << "a one-shot does not start again";
    EXPECT_EQ(Sound->HeldSources(), 2) << "released by the update, not before";

    Sound->UpdateSources();
    EXPECT_EQ(Sound->HeldSources(), 1);
    EXPECT_EQ(Sound->SourceCount(), 2) << "the count goes on";
    Sound->SetSourceVolume(blip, 1); // released: ignored
    Sound->SetSourceFrequency(blip, 44100);
    Sound->SetSourceVolume(engine, 1);
    Render(0.05);
    EXPECT_NEAR(DominantFrequency(Render(0.5), 100, 3000), ToneHertz, ToneHertz * 0.02)
        << "the engine's index still reaches it";
    EXPECT_EQ(Sound->AddSource(QStringLiteral("blip.wav"), nullptr, 1, false), 2) << "indexes are never reused";
    EXPECT_EQ(Sound->HeldSources(), 2);

    Sound->UpdateSources();
    EXPECT_EQ(Sound->HeldSources(), 2) << "a playing one-shot is kept";
    Sound->ClearSources();
    EXPECT_EQ(Sound->SourceCount(), 0);
    EXPECT_EQ(Sound->HeldSources(), 0);
    EXPECT_LT(Peak(Render(0.1)), 1e-4);
    EXPECT_EQ(Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, true), 0) << "counting starts again";
}

// The master volume scales everything, set before or after activation; 0 is silence.
TEST_F(LoopbackSound, MasterVolumeScalesEverySource)
{
    Sound->SetMasterVolume(0);
    ASSERT_TRUE(Sound->Activate());
    Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, true);
    Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 0.5f, true);
    Render(0.05);
    EXPECT_EQ(Peak(Render(0.3)), 0.0f) << "set before activation";

    Sound->SetMasterVolume(1);
    Render(0.05);
    const double full = Rms(Render(0.3));
    EXPECT_GT(full, 0.1);
    struct Case {
        float Master;
        double Ratio;
    };
    for (const Case &c : {Case{0.5f, 0.5}, Case{0.25f, 0.25}, Case{2, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.Master);
        Sound->SetMasterVolume(c.Master);
        Render(0.05);
        const std::vector<float> heard = Render(0.3);
        EXPECT_NEAR(Rms(heard), full * c.Ratio, full * 0.03);
        if (c.Master == 0) {
            EXPECT_EQ(Peak(heard), 0.0f);
        }
    }
}

// Sources added before activation (the engines of a run) start with it, with their settings; one-shot sounds
// while inactive are never heard; deactivation stops everything and a new activation plays the engines again
// from the sounds already read.
TEST_F(LoopbackSound, SourcesAcrossActivations)
{
    EXPECT_TRUE(Sound->Render(100).empty());
    const int32_t engine = Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, true);
    Sound->SetSourceFrequency(engine, 44100);
    EXPECT_EQ(Sound->AddSource(QStringLiteral("blip.wav"), nullptr, 1, false), 1);
    Sound->UpdateSources();
    EXPECT_EQ(Sound->SourceCount(), 2);
    EXPECT_FALSE(Sound->Active());

    ASSERT_TRUE(Sound->Activate());
    EXPECT_TRUE(Sound->Activate()) << "activating twice keeps the device";
    EXPECT_EQ(Sound->HeldSources(), 1) << "the blip was not kept";
    Render(0.05);
    EXPECT_NEAR(DominantFrequency(Render(0.5), 100, 3000), 2 * ToneHertz, ToneHertz * 0.04);

    // Every sound was read at its first use: the files may go now.
    ASSERT_TRUE(QFile::remove(Path("tone.wav")));
    ASSERT_TRUE(QFile::remove(Path("blip.wav")));
    Sound->SetSourceVolume(engine, 0.5f);
    Sound->AddSource(QStringLiteral("blip.wav"), nullptr, 1, false);
    Sound->Deactivate();
    EXPECT_FALSE(Sound->Active());
    EXPECT_TRUE(Sound->Render(100).empty());
    EXPECT_EQ(Sound->SourceCount(), 3);

    ASSERT_TRUE(Sound->Activate());
    EXPECT_EQ(Sound->HeldSources(), 1) << "one-shots end with the device";
    Render(0.05);
    const std::vector<float> again = Render(0.5);
    EXPECT_NEAR(DominantFrequency(again, 100, 3000), 2 * ToneHertz, ToneHertz * 0.04);
    const double halfVolume = Rms(again);
    Sound->SetSourceVolume(engine, 1);
    Render(0.05);
    EXPECT_NEAR(Rms(Render(0.5)), 2 * halfVolume, halfVolume * 0.1) << "the volume set while active was kept";
}

// A sound that cannot be read gives a silent source with an index of its own; a one-shot of it is released
// at the next update.
TEST_F(LoopbackSound, UnreadableSoundsAreSilent)
{
    ASSERT_TRUE(WriteSoundFile(QDir(Folder.path()).filePath(QStringLiteral("../outside.wav")), Tone(500, 1), ToneRate));
    ASSERT_TRUE(Sound->Activate());
    const char *names[] = {"missing.wav", "broken.wav", "", "../outside.wav", "/etc/passwd", "."};
    int32_t expected = 0;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sound->AddSource(QString::fromLatin1(name), nullptr, 1, true), expected++);
        EXPECT_EQ(Sound->AddSource(QString::fromLatin1(name), nullptr, 1, false), expected++);
        Sound->SetSourceFrequency(expected - 2, 44100);
        Sound->SetSourceVolume(expected - 1, 1);
        EXPECT_EQ(Peak(Render(0.1)), 0.0f);
    }
    QFile::remove(QDir(Folder.path()).filePath(QStringLiteral("../outside.wav")));
    Sound->UpdateSources();
    EXPECT_EQ(Sound->HeldSources(), 0);
    EXPECT_EQ(Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 1, true), expected);
    Render(0.05);
    EXPECT_GT(Rms(Render(0.2)), 0.1) << "a good sound after the bad ones plays";
}

// A source placed at a scene object fades with its distance from the listener, and both follow their objects
// at each update; a source of no place is heard at full volume wherever the listener is.
TEST_F(LoopbackSound, SourcesAndListenerFollowTheirSceneObjects)
{
    TSceneDummyCube root;
    auto *engineCar = root.AddNewChild<TSceneDummyCube>();
    auto *body = engineCar->AddNewChild<TSceneDummyCube>();
    auto *camera = root.AddNewChild<TSceneDummyCube>();
    engineCar->Position = QVector3D(200, 0, 0);

    ASSERT_TRUE(Sound->Activate());
    const int32_t placed = Sound->AddSource(QStringLiteral("tone.wav"), body, 1, true);
    const int32_t everywhere = Sound->AddSource(QStringLiteral("tone.wav"), nullptr, 0, true);
    Render(0.05);
    const double far = Rms(Render(0.3));

    Sound->SetSourceVolume(placed, 0);
    Sound->SetSourceVolume(everywhere, 1);
    Render(0.05);
    const double near = Rms(Render(0.3));
    EXPECT_GT(near, 0.1);
    EXPECT_NEAR(far, near / 20, near * 0.01) << "200 units away fades to a twentieth";

    Sound->SetSourceVolume(placed, 1);
    Sound->SetSourceVolume(everywhere, 0);
    Sound->SetListener(camera);
    camera->Position = QVector3D(190, 0, 0);
    Sound->UpdateSources();
    Render(0.05);
    EXPECT_NEAR(Rms(Render(0.3)), near, near * 0.05) << "the listener came near";

    engineCar->Position = QVector3D(-200, 0, 0);
    Sound->UpdateSources();
    Render(0.05);
    EXPECT_NEAR(Rms(Render(0.3)), near / 39, near * 0.01) << "the source's parent moved it away";

    Sound->SetListener(nullptr);
    Sound->SetSourceVolume(placed, 0);
    Sound->SetSourceVolume(everywhere, 1);
    Render(0.05);
    EXPECT_NEAR(Rms(Render(0.3)), near, near * 0.05);
}

// Each shipped sound is read by name from the program's sound folder and is heard.
TEST(ShippedSounds, PlayByName)
{
    const QString folder = QStringLiteral(KAVRO_PROGRAM_DIR "/Sounds");
    const std::unique_ptr<TLoopbackSoundManager> sound = MakeLoopbackSoundManager(folder, MixRate);
    ASSERT_TRUE(sound->Activate());
    for (const char *name : {"el-motor-loud.wav", "turnout-1.wav", "crash-1.wav", "crash-2.wav"}) {
        SCOPED_TRACE(name);
        const TSoundSamples samples = ReadSoundFile(folder + QLatin1Char('/') + QLatin1String(name));
        EXPECT_EQ(samples.Channels, 1);
        EXPECT_EQ(samples.SampleRate, 22050);
        EXPECT_LE(samples.Frames(), 2 * 22050) << "short and small";
        sound->ClearSources();
        sound->AddSource(QLatin1String(name), nullptr, 1, false);
        EXPECT_GT(Rms(sound->Render(MixRate / 4)), 0.02);
    }
}

// The shipped sounds are 16-bit PCM WAV files; the engine's loop runs on from its end into its start without
// a jump larger than any inside it, and the one-shot sounds end in silence.
TEST(ShippedSounds, FormatAndLoop)
{
    const QString folder = QStringLiteral(KAVRO_PROGRAM_DIR "/Sounds/");
    for (const char *name : {"el-motor-loud.wav", "turnout-1.wav", "crash-1.wav", "crash-2.wav"}) {
        SCOPED_TRACE(name);
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(36);
        ASSERT_EQ(header.size(), 36);
        EXPECT_EQ(header.left(4), "RIFF");
        EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(uint8_t(header[20]) | uint8_t(header[21]) << 8, 1) << "PCM";
        EXPECT_EQ(uint8_t(header[34]) | uint8_t(header[35]) << 8, 16) << "bits per sample";
    }
    const TSoundSamples motor = ReadSoundFile(folder + QLatin1String("el-motor-loud.wav"));
    ASSERT_GT(motor.Frames(), 1000);
    int largestStep = 0;
    for (size_t i = 1; i < motor.Samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(motor.Samples[i]) - int(motor.Samples[i - 1])));
    EXPECT_LE(std::abs(int(motor.Samples.front()) - int(motor.Samples.back())), largestStep);
    EXPECT_GT(largestStep, 0);
    for (const char *name : {"turnout-1.wav", "crash-1.wav", "crash-2.wav"}) {
        SCOPED_TRACE(name);
        const TSoundSamples oneShot = ReadSoundFile(folder + QLatin1String(name));
        ASSERT_FALSE(oneShot.Samples.empty());
        EXPECT_LE(std::abs(int(oneShot.Samples.back())), 1);
    }
    EXPECT_NE(ReadSoundFile(folder + QLatin1String("crash-1.wav")).Samples,
              ReadSoundFile(folder + QLatin1String("crash-2.wav")).Samples);
}

// Under the null driver the program's manager activates and plays (to nothing).
TEST(DeviceSound, ActivatesOnTheNullDriver)
{
    ASSERT_EQ(qgetenv("ALSOFT_DRIVERS"), "null");
    const std::unique_ptr<TSoundManager> sound = MakeSoundManager(QStringLiteral(KAVRO_PROGRAM_DIR "/Sounds"));
    EXPECT_FALSE(sound->Active());
    const int32_t engine = sound->AddSource(QStringLiteral("el-motor-loud.wav"), nullptr, 0, true);
    ASSERT_TRUE(sound->Activate());
    EXPECT_TRUE(sound->Active());
    sound->SetSourceFrequency(engine, 54550);
    sound->SetSourceVolume(engine, 0.5545f);
    EXPECT_EQ(sound->AddSource(QStringLiteral("turnout-1.wav"), nullptr, 1, false), 1);
    sound->UpdateSources();
    sound->Deactivate();
    EXPECT_FALSE(sound->Active());
    EXPECT_TRUE(sound->Activate()) << "the device opens again";
}

// Where no driver opens a device, activation fails, the manager stays inactive and its calls change nothing.
// Drivers are chosen once per process, so the check runs in a fresh process of its own.
TEST(DeviceSound, WithoutADeviceActivationFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlatformTest::TScopedEnv env;
    env.Set("ALSOFT_DRIVERS", "no-such-driver");
    EXPECT_EXIT(ReportWithoutDevice(QStringLiteral(KAVRO_PROGRAM_DIR "/Sounds")), ::testing::ExitedWithCode(0),
                "activated=0 active=0 indexes=0,1 count=2");
    EXPECT_FALSE(MakeNullSoundManager()->Activate());
}

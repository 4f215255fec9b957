/*
 * Checks that audio clips come out right from files, from encoded bytes in memory and from raw
 * samples, and that bad input is refused with a useful message. The sound files are generated
 * sines written to a temporary folder by each test, so the expected format, samples, pitch and
 * level are known exactly. Lossless formats are compared sample by sample, while the lossy one is
 * judged by its frequency and loudness.
 */
#include "engine/audio/audio_clip.h"

#include "tests/engine/audio/audio_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using audio_test::Sine;
using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioError;

// Frequency of channel 0 from rising zero crossings, over the whole clip.
double clipFrequency(const AudioClip& clip) {
    // Samples are interleaved, so sample i * ch is channel 0 of frame i.
    const auto s = clip.samples();
    const int ch = clip.channels();
    int crossings = 0;
    std::int64_t first = 0, last = 0;
    // Starts at 1 because each frame is compared with the one before it.
    for (std::int64_t i = 1; i < clip.frames(); ++i) {
        if (s[(i - 1) * ch] < 0 && s[i * ch] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
        }
    }
    // n crossings enclose n - 1 periods. Crossings at frames 50, 150 and 250 of a 44100 Hz clip
    // give 2 * 44100 / 200 = 441. With fewer than two there is no period to measure, and the
    // result is 0 instead of a division by zero.
    return crossings < 2 ? 0 : (crossings - 1) * double(clip.frequency()) / double(last - first);
}

TEST(AudioClip, LoadsWavFileWithItsFormatAndSamples) {
    vestro::testing::TempFolder dir{"audio"};
    // 11025 frames at 22050 Hz last exactly 0.5 s, which allows the exact length check below.
    const Sine sine{.frequency = 441, .amplitude = 0.5, .rate = 22050, .channels = 2, .frames = 11025};
    audio_test::writeSound(dir.path() / "beep.wav", sine, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const AudioClipPtr clip = AudioClip::load((dir.path() / "beep.wav").string());
    EXPECT_EQ(clip->name(), "beep");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->frames(), 11025);
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    const std::vector<float> written = audio_test::sineSamples(sine);
    ASSERT_EQ(clip->samples().size(), written.size());
    // The tolerance of 1/16384 is two steps of a 16-bit sample, enough for rounding on writing and
    // reading.
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_NEAR(clip->samples()[i], written[i], 1.0 / 16384) << i;
}

TEST(AudioClip, ReadsOggVorbisFromFileAndMemory) {
    vestro::testing::TempFolder dir{"audio"};
    const Sine sine{.frequency = 440, .amplitude = 0.5, .rate = 44100, .channels = 1, .frames = 44100};
    const auto path = dir.path() / "tone.ogg";
    audio_test::writeSound(path, sine, SF_FORMAT_OGG | SF_FORMAT_VORBIS);

    const AudioClipPtr fromFile = AudioClip::load(path.string());
    const std::vector<std::uint8_t> bytes = audio_test::readBytes(path);
    const AudioClipPtr fromMemory = AudioClip::fromMemory("tone-in-memory", bytes);
    for (const AudioClipPtr& clip : {fromFile, fromMemory}) {
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_NEAR(clip->length(), 1.0, 0.01);
        // Lossy, but still the same tone at about the same level.
        EXPECT_NEAR(clipFrequency(*clip), 440, 1);
        double sum = 0;
        for (float v : clip->samples())
            sum += double(v) * v;
        // The rms of a sine is its amplitude divided by the square root of 2, here about 0.354.
        EXPECT_NEAR(std::sqrt(sum / clip->samples().size()), 0.5 / std::sqrt(2.0), 0.02);
    }
    EXPECT_EQ(fromFile->name(), "tone");
    EXPECT_EQ(fromMemory->name(), "tone-in-memory");
    // The same bytes loaded twice still make two clips with different ids.
    EXPECT_NE(fromFile->id(), fromMemory->id());
}

TEST(AudioClip, ReadsWavFromMemory) {
    vestro::testing::TempFolder dir{"audio"};
    const auto path = dir.path() / "click.wav";
    // Written as float, so the samples survive without 16-bit rounding and can be compared far
    // more tightly than in the PCM test.
    audio_test::writeSound(path, Sine{.frames = 1000}, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const AudioClipPtr clip = AudioClip::fromMemory("click", audio_test::readBytes(path));
    EXPECT_EQ(clip->frames(), 1000);
    EXPECT_FLOAT_EQ(clip->samples()[100], audio_test::sineSamples(Sine{.frames = 1000})[100]);
}

TEST(AudioClip, BadDataIsAClearError) {
    vestro::testing::TempFolder dir{"audio"};
    audio_test::writeSound(dir.path() / "three.wav", Sine{.channels = 3, .frames = 100},
                           SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    audio_test::writeSound(dir.path() / "empty.wav", Sine{.frames = 0}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<std::uint8_t> truncatedHeader = audio_test::readBytes(dir.path() / "three.wav");
    // 20 bytes end inside the WAV header, before any sample data.
    truncatedHeader.resize(20);
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i',
                                               'o', 0,   1,   2,   3,   4,   5,   6};

    struct Case {
        // Every entry of messageParts must occur in the error text, so that a message names the
        // clip or file at fault.
        const char* what;
        std::function<void()> load;
        std::vector<std::string> messageParts;
    };
    // The lambda below captures this by reference, so it has to outlive the table.
    const std::string missing = (dir.path() / "missing.wav").string();
    const std::vector<Case> cases = {
        {"missing file", [&] { AudioClip::load(missing); }, {missing}},
        {"three channels",
         [&] { AudioClip::load((dir.path() / "three.wav").string()); },
         {"three.wav", "3 channels"}},
        {"no frames",
         [&] { AudioClip::load((dir.path() / "empty.wav").string()); },
         {"empty.wav", "no audio"}},
        {"garbage in memory", [&] { AudioClip::fromMemory("jingle", garbage); }, {"'jingle'"}},
        {"cut header in memory", [&] { AudioClip::fromMemory("cut", truncatedHeader); }, {"'cut'"}},
        {"nothing in memory", [&] { AudioClip::fromMemory("nothing", {}); }, {"'nothing'"}},
        {"partial frame",
         [&] {
             // Three samples in two channels make one and a half frames.
             AudioClip::fromSamples("odd", 2, 44100, {0.1f, 0.2f, 0.3f});
         },
         {"'odd'", "frames"}},
        {"bad rate", [&] { AudioClip::fromSamples("slow", 1, 0, {0.1f}); }, {"'slow'", "rate"}},
    };
    // Only AudioError is caught; any other exception type escapes and fails the test. A case that
    // throws nothing is recorded without ending the loop, so the remaining cases still run.
    for (const Case& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const AudioError& e) {
            for (const std::string& part : c.messageParts)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

} // namespace

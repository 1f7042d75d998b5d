// Reading the scale/octave tuning SysEx: both universal kinds, both forms,
// the channel bitmap, and what is not one.
#include "voice/OctaveTuningMessage.h"
#include "voice/MidiChannels.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quenvar;

namespace
{
// Builds a tuning message with one byte per pitch class and the three given channel bytes. Every
// class byte is 64, which reads back as 0 cents, except class 0, which is 64 + cOffset, so cOffset
// comes back as that class's cents.
std::vector<uint8_t> oneByteTuning (uint8_t universal, uint8_t high, uint8_t middle, uint8_t low, int cOffset)
{
    std::vector<uint8_t> m { 0xf0, universal, 0x7f, 0x08, 0x08, high, middle, low };
    for (int i = 0; i < 12; ++i)
        m.push_back ((uint8_t) (64 + (i == 0 ? cOffset : 0)));
    m.push_back (0xf7);
    return m;
}

TEST (OctaveTuningMessage, ReadsBothFormsAndTheChannelBitmap)
{
    OctaveTuningMessage tuning;
    auto m = oneByteTuning (0x7e, 0x03, 0x7f, 0x7f, -30);
    ASSERT_TRUE (OctaveTuningMessage::read (m.data(), (int) m.size(), tuning));
    // The high, middle and low channel bytes 0x03, 0x7f, 0x7f fill all 16 bits. In the next
    // message, the low byte's bit 0 and the middle byte's bit 2 give bits 0 and 9, which are
    // channels 1 and 10.
    EXPECT_EQ (tuning.channels, 0xffff);
    EXPECT_FLOAT_EQ (tuning.cents[0], -30.0f);
    EXPECT_FLOAT_EQ (tuning.cents[11], 0.0f);

    // Real time, channels 1 and 10 only.
    m = oneByteTuning (0x7f, 0x00, 0x04, 0x01, 5);
    ASSERT_TRUE (OctaveTuningMessage::read (m.data(), (int) m.size(), tuning));
    EXPECT_EQ (tuning.channels, (1 << 0) | (1 << 9));

    // Two bytes a class: 8192 + 4096 is +50 cents, 0 is -100.
    std::vector<uint8_t> two { 0xf0, 0x7e, 0x7f, 0x08, 0x09, 0x00, 0x00, 0x01 };
    for (int i = 0; i < 12; ++i)
    {
        // Each value goes out as its high seven bits, then its low seven. 8192 is 0 cents and each
        // 8192 away from it is 100 cents, so 12288 reads as +50 and 0 reads as -100.
        const int value = i == 4 ? 8192 + 4096 : (i == 5 ? 0 : 8192);
        two.push_back ((uint8_t) (value >> 7));
        two.push_back ((uint8_t) (value & 0x7f));
    }
    two.push_back (0xf7);
    ASSERT_TRUE (OctaveTuningMessage::read (two.data(), (int) two.size(), tuning));
    EXPECT_FLOAT_EQ (tuning.cents[4], 50.0f);
    EXPECT_FLOAT_EQ (tuning.cents[5], -100.0f);
    EXPECT_EQ (tuning.channels, 1);
}

TEST (OctaveTuningMessage, RefusesWhatIsNotOne)
{
    const auto good = oneByteTuning (0x7e, 0x03, 0x7f, 0x7f, 10);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Drops the last class byte and the terminator, then puts the terminator back, leaving a
    // well-ended message with only eleven classes.
    std::vector<uint8_t> shortened (good.begin(), good.end() - 2);
    shortened.push_back (0xf7);
    auto otherSubId = good;
    otherSubId[4] = 0x02; // a single-note tuning change
    auto notUniversal = good;
    notUniversal[1] = 0x41; // a Roland message
    auto unterminated = good;
    unterminated.back() = 0x40;
    const Case cases[] = {
        { "a class missing", shortened },
        { "another tuning message", otherSubId },
        { "not universal", notUniversal },
        { "no end", unterminated },
        { "a GM reset", { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 } },
        { "nothing", {} },
    };
    for (const auto& c : cases)
    {
        OctaveTuningMessage tuning;
        EXPECT_FALSE (OctaveTuningMessage::read (c.bytes.data(), (int) c.bytes.size(), tuning)) << c.name;
    }
}

// The channels the bitmap names take the tuning; the others keep theirs, and
// a power-on reset clears it.
TEST (OctaveTuningMessage, TunesTheChannelsItNames)
{
    MidiChannels channels;
    // Low channel byte 0x02 is bit 1, which channel (2) reads. Keys 60 and 72 share pitch class 0,
    // so both take +12; key 61, and channel 1, stay at 0.
    const auto m = oneByteTuning (0x7f, 0x00, 0x00, 0x02, 12); // channel 2, C +12 cents
    channels.handle (m.data(), (int) m.size());
    EXPECT_FLOAT_EQ (channels.channel (2).octaveTuningCents (60), 12.0f);
    EXPECT_FLOAT_EQ (channels.channel (2).octaveTuningCents (72), 12.0f);
    EXPECT_FLOAT_EQ (channels.channel (2).octaveTuningCents (61), 0.0f);
    EXPECT_FLOAT_EQ (channels.channel (1).octaveTuningCents (60), 0.0f);
    channels.resetToPowerOn();
    EXPECT_FLOAT_EQ (channels.channel (2).octaveTuningCents (60), 0.0f);
}
} // namespace

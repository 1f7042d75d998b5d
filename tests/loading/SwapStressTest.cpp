#include "LoadingRig.h"
#include "support/BankErrorNames.h"
#include "support/SfzFixture.h"
#include "measure/SoundMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
// Plays on its own thread as an audio device would: blocks back to back,
// notes starting and ending all the time, program changes now and then.
class RenderThread
{
public:
    explicit RenderThread (WrapperRig& rigToDrive) :
        rig (rigToDrive), thread ([this]
                                  { run(); }) {}

    ~RenderThread()
    {
        stop();
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocksRendered { 0 };
    std::atomic<int> badBlocks { 0 };
    std::atomic<int> loudBlocks { 0 };

private:
    void run()
    {
        using M = juce::MidiMessage;
        std::minstd_rand random (7);
        juce::AudioBuffer<float> buffer (2, WrapperRig::blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        while (running)
        {
            midi.clear();
            const int block = blocksRendered.load();
            for (int i = 0; i < 6; ++i)
                midi.addEvent (M::noteOn (1 + i % 3, 36 + (int) (random() % 60), (juce::uint8) (30 + random() % 97)), (int) (random() % 500));
            for (int i = 0; i < 4; ++i)
                midi.addEvent (M::noteOff (1 + i % 3, 36 + (int) (random() % 60)), (int) (random() % 500));
            if (block % 16 == 5)
                midi.addEvent (M::programChange (1, (int) (random() % 4)), 300);
            if (block % 64 == 0)
                midi.addEvent (M::allNotesOff (1), 0);

            rig.render (buffer, midi);

            if (! allFinite (buffer))
                ++badBlocks;
            else if (peak (buffer.getReadPointer (0), buffer.getNumSamples()) > 0.0f)
                ++loudBlocks;
            ++blocksRendered;
        }
    }

    WrapperRig& rig;
    std::atomic<bool> running { true };
    std::thread thread;
};
} // namespace

// One thread renders without pause while the message thread swaps a
// SoundFont and two SFZ folders in and out and picks instruments; the SFZ
// loader builds whatever is selected meanwhile. Run under the address and
// thread sanitizers, this is the check that no sample memory is freed under
// a sounding voice and that the swap is free of data races.
TEST (SwapStress, RenderingGoesOnWhileBanksAreSwappedAndInstrumentsChosen)
{
    SfzFixture fixture;
    const auto soundFont = writeSineSoundFont (fixture.folder().getChildFile ("Sines.sf2"), { "A", "B", "C", "D" });

    const auto strings = fixture.folder().getChildFile ("Strings");
    for (int i = 0; i < 4; ++i)
        writeSineInstrument (strings.getChildFile ("Section " + juce::String (i) + ".sfz"), 441.0 * (i + 1), i % 2 == 1);

    const auto brass = fixture.folder().getChildFile ("Brass");
    writeSineInstrument (brass.getChildFile ("Horn.sfz"), 330.0);
    writeSineInstrument (brass.getChildFile ("Low/Tuba.sfz"), 110.0, true);
    brass.getChildFile ("mapa.json").replaceWithText ("{ \"porDefecto\": \"Low/Tuba\" }");

    WrapperRig rig;
    RenderThread audio (rig);

    std::minstd_rand random (11);
    auto error = BankError::none;
    juce::String lastBank;
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round)
    {
        bool loaded = false;
        switch (round % 3)
        {
            case 0:
                loaded = rig.processor.loadBank (soundFont, error);
                break;
            case 1:
                loaded = rig.processor.loadBank (strings, error);
                break;
            case 2:
                loaded = rig.processor.loadFile (brass.getChildFile ("Horn.sfz"), error);
                break;
        }
        ASSERT_TRUE (loaded) << error;
        lastBank = rig.processor.getCurrentBank()->path;

        for (int pick = 0; pick < 3; ++pick)
        {
            rig.processor.selectPreset ((int) (random() % 5));
            juce::Thread::sleep ((int) (random() % 12));
        }

        if (round % 10 == 9)
        {
            juce::MemoryBlock state;
            rig.processor.getStateInformation (state);
            rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        }
        rig.processor.dispatchPendingMessages();
    }

    // Let the last selection be built and heard.
    juce::Thread::sleep (300);
    audio.stop();

    EXPECT_EQ (audio.badBlocks.load(), 0);
    EXPECT_GT (audio.blocksRendered.load(), 100);
    EXPECT_GT (audio.loudBlocks.load(), 0);

    const auto bank = rig.processor.getCurrentBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->path, lastBank) << "the last load won";
    EXPECT_EQ (savedBankPath (rig.processor), lastBank);
    EXPECT_EQ (rig.processor.getVoicePool().currentBank(), bank) << "the voices play the last bank loaded";
}

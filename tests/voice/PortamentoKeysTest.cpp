// Which key a note glides from, from the order of notes and controllers.
#include "voice/PortamentoKeys.h"
#include "voice/ChannelState.h"
#include "voice/PortamentoGlide.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;

namespace
{
// One step of a case: a note on or off, a controller, or a reset, with the
// key the note-on must glide from (noKey: none).
struct Step
{
    enum Kind
    {
        on,
        off,
        controller,
        reset
    } kind;
    // The meaning of a and b depends on the kind: a is the key for on and off, the controller
    // number (with b its value) for controller, and the channel for reset. Only on steps check
    // expectedFrom; its default, noKey, means no glide.
    int a = 0, b = 0;
    int expectedFrom = PortamentoKeys::noKey;
};

struct KeysCase
{
    const char* name;
    std::vector<Step> steps;
};

constexpr int none = PortamentoKeys::noKey;

TEST (PortamentoKeys, GlidesFromTheRightKey)
{
    // Controller 65 at 127 turns the switch on in these cases. Controller 84 names the key to
    // glide from by its value, and only for the next note-on, as the later detached note shows.
    const KeysCase cases[] = {
        { "switch off: never", { { Step::on, 60 }, { Step::on, 64, 0, none } } },
        { "switch on, legato", { { Step::controller, 65, 127 }, { Step::on, 60 }, { Step::on, 64, 0, 60 }, { Step::on, 67, 0, 64 } } },
        { "switch on, detached", { { Step::controller, 65, 127 }, { Step::on, 60 }, { Step::off, 60 }, { Step::on, 64, 0, none } } },
        // Only the most recent key counts: an older one still held does not.
        { "most recent key up", { { Step::controller, 65, 127 }, { Step::on, 60 }, { Step::on, 64, 0, 60 }, { Step::off, 64 }, { Step::on, 67, 0, none } } },
        { "same key again", { { Step::controller, 65, 127 }, { Step::on, 60 }, { Step::on, 60, 0, none } } },
        { "control key, once", { { Step::controller, 84, 50 }, { Step::on, 62, 0, 50 }, { Step::off, 62 }, { Step::on, 64, 0, none } } },
        { "control key wins over legato", { { Step::controller, 65, 127 }, { Step::on, 60 }, { Step::controller, 84, 40 }, { Step::on, 64, 0, 40 } } },
        { "reset forgets the control key", { { Step::controller, 84, 50 }, { Step::reset, 1 }, { Step::on, 64, 0, none } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PortamentoKeys keys;
        ChannelState state;
        for (const auto& step : c.steps)
        {
            switch (step.kind)
            {
                case Step::on:
                    EXPECT_EQ (keys.noteOn (1, step.a, &state), step.expectedFrom) << "key " << step.a;
                    break;
                case Step::off:
                    keys.noteOff (1, step.a);
                    break;
                case Step::controller:
                    // Every controller goes to the channel state, but PortamentoKeys learns of
                    // controller 84 only through controlKey, so the control-key cases need both
                    // calls.
                    state.controllerChanged (step.a, step.b);
                    if (step.a == 84)
                        keys.controlKey (1, step.b);
                    break;
                case Step::reset:
                    keys.reset (step.a);
                    break;
            }
        }
    }
}

TEST (PortamentoKeys, ChannelsKeepTheirOwnKeys)
{
    PortamentoKeys keys;
    ChannelState state;
    state.controllerChanged (65, 127);
    keys.noteOn (1, 60, &state);
    // The switch state is shared, but channel 2 has no earlier key of its own, so it gets none,
    // while channel 1 still glides from its 60.
    EXPECT_EQ (keys.noteOn (2, 64, &state), none);
    EXPECT_EQ (keys.noteOn (1, 67, &state), 60);
}

TEST (PortamentoKeys, TimeIsTheTwoControllersAsMilliseconds)
{
    ChannelState state;
    state.controllerChanged (5, 2);
    state.controllerChanged (37, 60);
    // Controller 5 at 2 and controller 37 at 60 combine as 2 x 128 + 60 = 316 ms, or 0.316
    // seconds.
    EXPECT_DOUBLE_EQ (PortamentoKeys::glideSeconds (state), 0.316);
}

// The glide moves in a straight line in cents and lands exactly on pitch.
TEST (PortamentoGlide, StraightInCentsAndArrives)
{
    PortamentoGlide glide;
    glide.start (-1200.0, 640.0);
    std::vector<double> cents;
    // Each next (64) gives a pitch ratio, turned back into cents here. Ten runs of 64 cover the
    // 640, stepping 1200 / 10 = 120 cents up from -1200, and the cap of 20 bounds the loop.
    while (glide.isGliding() && cents.size() < 20)
        cents.push_back (1200.0 * std::log2 (glide.next (64)));
    ASSERT_EQ (cents.size(), 10u);
    for (size_t i = 0; i < cents.size(); ++i)
        EXPECT_NEAR (cents[i], -1200.0 + 120.0 * (double) i, 1.0e-6);
    EXPECT_EQ (glide.next (64), 1.0);

    // A length of zero leaves nothing to glide through, so the glide is over at once.
    glide.start (300.0, 0.0);
    EXPECT_FALSE (glide.isGliding());
}
} // namespace

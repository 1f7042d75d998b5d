/*
 * Checks the synthesis data each read region carries beside its playback fields: generator sums
 * for filter, modulation envelope and LFOs, the modulator list built from defaults and the bank's
 * own modulators, and 24-bit low bytes. Levels writes one preset zone over one instrument zone
 * over one sample, each with an optional global zone, then attaches modulators to zones by index
 * once the zones exist. Its region() reads the bank into a caller's ReadOutcome that keeps the
 * bank alive. listOf copies a region's modulator run into a vector and find looks one up with
 * sameAs, so tests compare lists with defaultModulators() and read single amounts.
 */
#include "Sf2TestSupport.h"
#include "banks/sf2/Sf2Generators.h"
#include "banks/sf2/Sf2Modulators.h"

#include <cmath>
#include <functional>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
using Zone = Sf2Writer::Zone;
using G = Sf2Writer;

// One preset zone over one instrument zone over one sample, each level with
// an optional global zone (written first when it holds something).
struct Levels
{
    Zone instrumentGlobal, instrumentZone, presetGlobal, presetZone;
    // Modulators for each zone place; a non-empty list alone is enough to have that global zone
    // written.
    std::vector<Modulator> instrumentGlobalMods, instrumentZoneMods, presetGlobalMods, presetZoneMods;

    Sf2Writer writer() const
    {
        Sf2Writer sf2;
        const int s = sf2.addSample (countingFrames (200), 44100, 60);

        // A global zone is written when it has generators or modulators; with modulators only, it
        // gets a generator at its default value so the zone exists to hold them.
        const bool instGlobal = ! instrumentGlobal.empty() || ! instrumentGlobalMods.empty();
        std::vector<Zone> instZones;
        if (instGlobal)
            instZones.push_back (instrumentGlobal.empty() ? Zone { G::gen (sf2::exclusiveClass, 0) } : instrumentGlobal);
        instZones.push_back (instrumentZone);
        instZones.back().push_back (G::sample (s));
        const int inst = sf2.addInstrument ("I", instZones);

        const bool presetGlobalZone = ! presetGlobal.empty() || ! presetGlobalMods.empty();
        std::vector<Zone> presetZones;
        if (presetGlobalZone)
            presetZones.push_back (presetGlobal.empty() ? Zone { G::gen (sf2::fineTune, 0) } : presetGlobal);
        presetZones.push_back (presetZone);
        presetZones.back().push_back (G::instrument (inst));
        const int preset = sf2.addPreset ("P", 0, 0, presetZones);

        // Runs the given add call for each modulator of one place.
        auto add = [] (const std::vector<Modulator>& mods, std::function<void (const Modulator&)> to)
        {
            for (const auto& m : mods)
                to (m);
        };
        // Modulators are attached by zone index, and the local zone moves from 0 to 1 when a
        // global zone is written before it.
        const int instZone = instGlobal ? 1 : 0;
        const int presZone = presetGlobalZone ? 1 : 0;
        add (instrumentGlobalMods, [&] (const Modulator& m)
             { sf2.addInstrumentModulator (inst, 0, m); });
        add (instrumentZoneMods, [&] (const Modulator& m)
             { sf2.addInstrumentModulator (inst, instZone, m); });
        add (presetGlobalMods, [&] (const Modulator& m)
             { sf2.addPresetModulator (preset, 0, m); });
        add (presetZoneMods, [&] (const Modulator& m)
             { sf2.addPresetModulator (preset, presZone, m); });
        return sf2;
    }

    // The one region, read; the outcome keeps the bank alive.
    const Region& region (ReadOutcome& outcome) const
    {
        outcome = readWritten (writer());
        EXPECT_TRUE (outcome.ok) << outcome.error;
        static const Region none;
        const auto& regions = outcome.bank->regionsForPreset (0);
        return regions.size() == 1 ? regions[0] : none;
    }

    // Returns the synthesis by value, since the local outcome and its bank end with this call.
    RegionSynthesis synthesis() const
    {
        ReadOutcome outcome;
        return region (outcome).synthesis;
    }
};

// Copies the region's modulator run from begin to end so it can be compared as a whole with
// defaultModulators().
std::vector<Modulator> listOf (const Region& r)
{
    return { r.synthesis.modulators.begin(), r.synthesis.modulators.end() };
}

// Returns the first entry matching by sameAs, or nullptr. The tests find entries whose amount and
// transform differ from the pattern given, so neither takes part in the match.
const Modulator* find (const std::vector<Modulator>& list, const Modulator& like)
{
    for (const auto& m : list)
        if (m.sameAs (like))
            return &m;
    return nullptr;
}

// A CC 74 (brightness) to filter cutoff modulator, the kind banks add.
const Modulator brightness { 0x00ca, sf2::initialFilterFc, 2400, 0, 0 };
} // namespace

TEST (SoundFontSynthesis, GeneratorsSumOverTheLevelsWithinTheirRanges)
{
    struct Case
    {
        const char* what;
        Zone instrumentGlobal, instrumentZone, presetGlobal, presetZone;
        // std::function lets each case carry its own lambda that picks one field from the
        // synthesis data.
        std::function<float (const RegionSynthesis&)> field;
        float expected;
    };

    const auto cutoff = [] (const RegionSynthesis& s)
    { return s.filterCutoffCents; };
    const auto gen = [] (int n, int v)
    { return G::gen (n, v); };

    // Worked: 6000 - 1000 = 5000; 13000 + 2000 = 15000 is cut to 13500 and 1500 - 1000 = 500 is
    // raised to 1500; Q 1100 is cut to 960; mod attack 1200 + 1200 = 2400 timecents = 4 s; sustain
    // 250 gives 1 - 250/1000 = 0.75; LFO -1200 cents is half of 8.176 Hz, 4.088 Hz; a fixed key of
    // -1 means none.
    const Case cases[] = {
        { "cutoff default: fully open", {}, {}, {}, {}, cutoff, 13500.0f },
        { "cutoff of the zone", {}, { gen (sf2::initialFilterFc, 6000) }, {}, {}, cutoff, 6000.0f },
        { "cutoff of the instrument global", { gen (sf2::initialFilterFc, 7000) }, {}, {}, {}, cutoff, 7000.0f },
        { "zone over instrument global", { gen (sf2::initialFilterFc, 7000) }, { gen (sf2::initialFilterFc, 6000) }, {}, {}, cutoff, 6000.0f },
        { "preset zone adds", {}, { gen (sf2::initialFilterFc, 6000) }, {}, { gen (sf2::initialFilterFc, -1000) }, cutoff, 5000.0f },
        { "preset global adds", {}, { gen (sf2::initialFilterFc, 6000) }, { gen (sf2::initialFilterFc, 500) }, {}, cutoff, 6500.0f },
        { "preset zone over preset global", {}, { gen (sf2::initialFilterFc, 6000) }, { gen (sf2::initialFilterFc, 500) }, { gen (sf2::initialFilterFc, -200) }, cutoff, 5800.0f },
        { "preset adds to the default", {}, {}, {}, { gen (sf2::initialFilterFc, -3000) }, cutoff, 10500.0f },
        { "sum clamped high", {}, { gen (sf2::initialFilterFc, 13000) }, {}, { gen (sf2::initialFilterFc, 2000) }, cutoff, 13500.0f },
        { "sum clamped low", {}, { gen (sf2::initialFilterFc, 1500) }, {}, { gen (sf2::initialFilterFc, -1000) }, cutoff, 1500.0f },
        { "resonance clamped", {}, { gen (sf2::initialFilterQ, 900) }, {}, { gen (sf2::initialFilterQ, 200) }, [] (const RegionSynthesis& s)
          { return s.filterResonanceCb; },
          960.0f },
        { "mod envelope attack in seconds, preset adds", {}, { gen (sf2::attackModEnv, 1200) }, {}, { gen (sf2::attackModEnv, 1200) }, [] (const RegionSynthesis& s)
          { return s.modEnvelope.attack; },
          4.0f },
        { "mod envelope stages default to about a millisecond", {}, {}, {}, {}, [] (const RegionSynthesis& s)
          { return s.modEnvelope.decay; },
          0.0009766f },
        { "mod envelope sustain as a level", {}, { gen (sf2::sustainModEnv, 250) }, {}, {}, [] (const RegionSynthesis& s)
          { return s.modEnvelope.sustainLevel; },
          0.75f },
        { "mod envelope key scaling", {}, { gen (sf2::keynumToModEnvDecay, 50) }, {}, { gen (sf2::keynumToModEnvDecay, 25) }, [] (const RegionSynthesis& s)
          { return s.modEnvelope.keynumToDecay; },
          75.0f },
        { "mod envelope to pitch", {}, { gen (sf2::modEnvToPitch, -1200) }, {}, {}, [] (const RegionSynthesis& s)
          { return s.modEnvToPitch; },
          -1200.0f },
        { "volume envelope key scaling", { gen (sf2::keynumToVolEnvHold, 100) }, {}, {}, {}, [] (const RegionSynthesis& s)
          { return s.keynumToVolEnvHold; },
          100.0f },
        { "mod LFO frequency in hertz", {}, { gen (sf2::freqModLFO, -1200) }, {}, {}, [] (const RegionSynthesis& s)
          { return s.modLfo.frequency; },
          4.088f },
        { "vibrato LFO delay in seconds", {}, { gen (sf2::delayVibLFO, -1200) }, {}, {}, [] (const RegionSynthesis& s)
          { return s.vibLfo.delay; },
          0.5f },
        { "mod LFO to volume clamped", {}, { gen (sf2::modLfoToVolume, 900) }, {}, { gen (sf2::modLfoToVolume, 100) }, [] (const RegionSynthesis& s)
          { return s.modLfoToVolume; },
          960.0f },
        { "fixed key from the instrument", {}, { gen (sf2::keynum, 60) }, {}, {}, [] (const RegionSynthesis& s)
          { return (float) s.fixedKey; },
          60.0f },
        { "fixed key not from the preset", {}, {}, {}, { gen (sf2::keynum, 60) }, [] (const RegionSynthesis& s)
          { return (float) s.fixedKey; },
          -1.0f },
        { "fixed velocity", { gen (sf2::velocity, 100) }, {}, {}, {}, [] (const RegionSynthesis& s)
          { return (float) s.fixedVelocity; },
          100.0f },
    };

    for (const auto& c : cases)
    {
        Levels levels;
        levels.instrumentGlobal = c.instrumentGlobal;
        levels.instrumentZone = c.instrumentZone;
        levels.presetGlobal = c.presetGlobal;
        levels.presetZone = c.presetZone;
        // The tolerance is partly absolute, so the -1 and near-zero expectations still get some
        // slack.
        EXPECT_NEAR (c.field (levels.synthesis()), c.expected, std::abs (c.expected) * 1e-4 + 1e-6) << c.what;
    }
}

TEST (SoundFontSynthesis, ExistingRegionFieldsKeepTheirMeaning)
{
    // A preset-level filter generator changes the synthesis data only.
    Levels plain, filtered;
    filtered.presetZone = { G::gen (sf2::initialFilterFc, -2000), G::gen (sf2::modLfoToPitch, 50) };
    ReadOutcome a, b;
    const auto& r1 = plain.region (a);
    const auto& r2 = filtered.region (b);
    EXPECT_EQ (r1.attenuation, r2.attenuation);
    EXPECT_EQ (r1.keytrack, r2.keytrack);
    EXPECT_EQ (r1.length, r2.length);
    // Only the synthesis data moves: 13500 - 2000 = 11500, and modLfoToPitch takes the preset's 50
    // alone.
    EXPECT_EQ (r2.synthesis.filterCutoffCents, 11500.0f);
    EXPECT_EQ (r2.synthesis.modLfoToPitch, 50.0f);
}

TEST (SoundFontSynthesis, WithoutBankModulatorsARegionHasTheDefaults)
{
    ReadOutcome outcome;
    const auto list = listOf (Levels {}.region (outcome));
    // With no bank modulators the list is exactly the default list, in the same order.
    EXPECT_EQ (list, defaultModulators());

    // Velocity to attenuation is not among them: the velocity curve plays it.
    // Nor velocity to cutoff: banks voice soft notes' brightness themselves.
    EXPECT_EQ (find (list, { 0x0502, sf2::initialAttenuation, 960, 0, 0 }), nullptr);
    EXPECT_EQ (find (list, { 0x0102, sf2::initialFilterFc, 0, 0, 0 }), nullptr);
    // The mod wheel to vibrato modulator is among the defaults; find ignores the 0 amount given
    // here.
    EXPECT_NE (find (list, { 0x0081, sf2::vibLfoToPitch, 0, 0, 0 }), nullptr);
}

TEST (SoundFontSynthesis, ModulatorLevelsCombineAsTheStandardSays)
{
    const Modulator modWheelVibrato { 0x0081, sf2::vibLfoToPitch, 50, 0, 0 };

    {
        // An instrument modulator the same as a default one replaces it.
        Levels levels;
        levels.instrumentZoneMods = { { 0x0081, sf2::vibLfoToPitch, 120, 0, 0 } };
        ReadOutcome outcome;
        const auto list = listOf (levels.region (outcome));
        // Replacing leaves the count as it was: the default's 50 becomes 120.
        EXPECT_EQ (list.size(), defaultModulators().size());
        ASSERT_NE (find (list, modWheelVibrato), nullptr);
        EXPECT_EQ (find (list, modWheelVibrato)->amount, 120);
    }
    {
        // The zone's own replaces its global zone's; a new one is added.
        Levels levels;
        levels.instrumentGlobalMods = { { brightness.source, brightness.destination, 1000, 0, 0 } };
        levels.instrumentZoneMods = { brightness };
        ReadOutcome outcome;
        const auto list = listOf (levels.region (outcome));
        // The global's 1000 is dropped for the zone's 2400, and brightness adds one entry to the
        // defaults.
        EXPECT_EQ (list.size(), defaultModulators().size() + 1);
        ASSERT_NE (find (list, brightness), nullptr);
        EXPECT_EQ (find (list, brightness)->amount, 2400);
    }
    {
        // Preset modulators add their amounts to the same ones, and append others.
        Levels levels;
        levels.instrumentZoneMods = { brightness };
        levels.presetGlobalMods = { { 0x0081, sf2::vibLfoToPitch, 10, 0, 0 } };
        levels.presetZoneMods = { { brightness.source, brightness.destination, -400, 0, 0 }, { 0x0002, sf2::initialFilterQ, 100, 0, 2 } };
        ReadOutcome outcome;
        const auto list = listOf (levels.region (outcome));
        // Two more than the defaults, brightness and the Q modulator: brightness 2400 - 400 =
        // 2000, mod wheel vibrato 50 + 10 = 60, and the Q modulator, which matches nothing, is
        // appended with its transform 2 kept.
        EXPECT_EQ (list.size(), defaultModulators().size() + 2);
        EXPECT_EQ (find (list, brightness)->amount, 2000);
        EXPECT_EQ (find (list, modWheelVibrato)->amount, 60);
        ASSERT_NE (find (list, { 0x0002, sf2::initialFilterQ, 0, 0, 0 }), nullptr);
        EXPECT_EQ (find (list, { 0x0002, sf2::initialFilterQ, 0, 0, 0 })->transform, 2);
    }
}

TEST (SoundFontSynthesis, UnplayableModulatorsAreLeftOut)
{
    Levels levels;
    levels.instrumentZoneMods = {
        { 0x0081, 0x8000, 100, 0, 0 }, // linked to another modulator
        { 0x0086, sf2::initialFilterFc, 100, 0, 0 }, // data entry is no continuous controller
        { 0x007f, sf2::initialFilterFc, 100, 0, 0 }, // link source
        { 0x00ca, sf2::initialFilterFc, 100, 0, 1 }, // unknown transform
        { 0x00ca, 70, 100, 0, 0 }, // no such generator
        { 0x0011, sf2::initialFilterFc, 100, 0, 0 }, // undefined general controller
    };
    ReadOutcome outcome;
    // Each of these is dropped on its own, so the list is the defaults and nothing more.
    EXPECT_EQ (listOf (levels.region (outcome)), defaultModulators());
}

// Velocity to cutoff in its older form, switched on from velocity 64, plays
// nothing at any level whatever its amount; the standard's newer form and
// other curves play as the bank writes them.
TEST (SoundFontSynthesis, SwitchedVelocityToCutoffIsLeftOutAtEveryLevel)
{
    const Modulator switched { 0x0102, sf2::initialFilterFc, -4800, 0x0c02, 0 };
    const Modulator plain { 0x0102, sf2::initialFilterFc, -2400, 0, 0 };
    const Modulator switchedFalling { 0x0102, sf2::initialFilterFc, -2400, 0x0d02, 0 };
    struct Case
    {
        const char* what;
        Levels levels;
        std::vector<Modulator> played; // beside the defaults
    };
    // The four places a zone's modulators may sit, by number.
    std::vector<Modulator> Levels::*const places[] = { &Levels::instrumentZoneMods, &Levels::instrumentGlobalMods, &Levels::presetZoneMods, &Levels::presetGlobalMods };
    // Builds a Levels with the given modulators in one numbered place, leaving the other three
    // empty.
    auto at = [&places] (int place, std::vector<Modulator> mods)
    {
        Levels levels;
        levels.*places[place] = std::move (mods);
        return levels;
    };
    // The switched form is dropped whatever its transform; beside it the plain form stays, and the
    // falling switch (0x0d02 in place of 0x0c02) is kept as written.
    const Case cases[] = {
        { "instrument zone", at (0, { switched }), {} },
        { "instrument global zone", at (1, { switched }), {} },
        { "preset zone", at (2, { switched }), {} },
        { "preset global zone", at (3, { switched }), {} },
        { "transform set", at (0, { { 0x0102, sf2::initialFilterFc, -4800, 0x0c02, 2 } }), {} },
        { "newer form beside it", at (0, { switched, plain }), { plain } },
        { "switch falling", at (0, { switchedFalling }), { switchedFalling } },
    };

    for (const auto& c : cases)
    {
        ReadOutcome outcome;
        const auto list = listOf (c.levels.region (outcome));
        // Only the modulators in played are added to the defaults, and the switched one is found
        // nowhere.
        EXPECT_EQ (list.size(), defaultModulators().size() + c.played.size()) << c.what;
        EXPECT_EQ (find (list, switched), nullptr) << c.what;
        for (const auto& m : c.played)
            EXPECT_NE (find (list, m), nullptr) << c.what;
    }
}

// The bank's pan and pitch wheel modulators the same as the defaults (pan
// controller to pan; wheel times its sensitivity to fine tune) take their
// place; preset levels add to them.
TEST (SoundFontSynthesis, BanksPanAndWheelModulatorsReplaceTheDefaults)
{
    const Modulator pan { 0x028a, sf2::pan, 0, 0, 0 };
    const Modulator wheel { 0x020e, sf2::fineTune, 0, 0x0010, 0 };
    // The default amounts these replace: 500 for pan and 12700 for the wheel.
    EXPECT_EQ (find (defaultModulators(), pan)->amount, 500);
    EXPECT_EQ (find (defaultModulators(), wheel)->amount, 12700);

    Levels levels;
    levels.instrumentZoneMods = { pan, { 0x020e, sf2::fineTune, -12700, 0x0010, 0 } };
    levels.presetZoneMods = { { 0x028a, sf2::pan, 250, 0, 0 } };
    ReadOutcome outcome;
    const auto list = listOf (levels.region (outcome));
    // Replacing keeps the count; pan becomes the instrument's 0 plus the preset's 250, and the
    // wheel takes the instrument's -12700.
    EXPECT_EQ (list.size(), defaultModulators().size());
    EXPECT_EQ (find (list, pan)->amount, 250);
    EXPECT_EQ (find (list, wheel)->amount, -12700);
}

TEST (SoundFontSynthesis, RegionsWithTheSameModulatorsShareThem)
{
    Sf2Writer sf2;
    const int s = sf2.addSample (countingFrames (200), 44100, 60);
    const int inst = sf2.addInstrument ("I", { { G::keyRange (0, 59), G::sample (s) }, { G::keyRange (60, 127), G::sample (s) } });
    sf2.addInstrumentModulator (inst, 0, brightness);
    sf2.addInstrumentModulator (inst, 1, brightness);
    sf2.addPreset ("A", 0, 0, { { G::instrument (inst) } });
    sf2.addPreset ("B", 0, 1, { { G::instrument (inst) } });

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok);
    const auto& a = outcome.bank->regionsForPreset (0);
    const auto& b = outcome.bank->regionsForPreset (1);
    ASSERT_EQ (a.size(), 2u);
    ASSERT_EQ (b.size(), 2u);
    // Regions from different zones and presets whose lists are equal point at the same run start.
    EXPECT_EQ (a[0].synthesis.modulators.first, b[1].synthesis.modulators.first);
    // The bank stores the defaults plus brightness once, one entry more than the defaults, not one
    // run per region.
    EXPECT_EQ (outcome.bank->modulators.size(), defaultModulators().size() + 1);

    // The runs lie inside the bank's own modulator memory.
    const auto* begin = outcome.bank->modulators.data();
    // The run's bounds fall within the bank's modulator vector, so a region's list lasts as long
    // as the bank.
    EXPECT_GE (a[0].synthesis.modulators.begin(), begin);
    EXPECT_LE (a[0].synthesis.modulators.end(), begin + outcome.bank->modulators.size());
}

TEST (SoundFontSynthesis, EachRegionCombinesItsOwnLevelsWhereverItStands)
{
    // One instrument (a zone with a brightness modulator, a zone without)
    // under three presets: plain, with a preset global modulator, and with a
    // preset zone modulator. Regions that share their instrument zone must
    // still get their own preset level.
    const Modulator modWheelVibrato { 0x0081, sf2::vibLfoToPitch, 10, 0, 0 };
    Sf2Writer sf2;
    const int s = sf2.addSample (countingFrames (200), 44100, 60);
    const int inst = sf2.addInstrument ("I", { { G::keyRange (0, 59), G::sample (s) }, { G::keyRange (60, 127), G::sample (s) } });
    sf2.addInstrumentModulator (inst, 0, brightness);
    sf2.addPreset ("Plain", 0, 0, { { G::instrument (inst) } });
    const int withGlobal = sf2.addPreset ("Global", 0, 1, { { G::gen (sf2::fineTune, 0) }, { G::instrument (inst) } });
    sf2.addPresetModulator (withGlobal, 0, modWheelVibrato);
    const int withZone = sf2.addPreset ("Zone", 0, 2, { { G::instrument (inst) } });
    sf2.addPresetModulator (withZone, 0, { brightness.source, brightness.destination, -400, 0, 0 });

    struct Case
    {
        int preset;
        size_t region;
        int brightnessAmount; // 0: none in the list
        int vibratoAmount;
    };
    // Worked: brightness 2400 comes from zone 0 only, and the preset zone's -400 makes it 2000
    // there but stands alone in zone 1; the vibrato default 50 becomes 60 only under the preset
    // with the global modulator.
    const Case cases[] = {
        { 0, 0, 2400, 50 }, { 0, 1, 0, 50 }, // the instrument level alone
        { 1, 0, 2400, 60 },
        { 1, 1, 0, 60 }, // the preset global adds to the default
        { 2, 0, 2000, 50 },
        { 2, 1, -400, 50 }, // the preset zone adds, or is appended
    };

    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    for (const auto& c : cases)
    {
        const auto& regions = outcome.bank->regionsForPreset (c.preset);
        ASSERT_EQ (regions.size(), 2u);
        const auto list = listOf (regions[c.region]);
        const auto* bright = find (list, brightness);
        EXPECT_EQ (bright != nullptr ? bright->amount : 0, c.brightnessAmount) << "preset " << c.preset << " region " << c.region;
        ASSERT_NE (find (list, modWheelVibrato), nullptr);
        EXPECT_EQ (find (list, modWheelVibrato)->amount, c.vibratoAmount) << "preset " << c.preset << " region " << c.region;
        // The list grows by one exactly where a brightness entry is present.
        EXPECT_EQ (list.size(), defaultModulators().size() + (c.brightnessAmount != 0 ? 1u : 0u));
    }
}

TEST (SoundFontSynthesis, PowersOfCentsMatchExp2Everywhere)
{
    // Whole octaves take a shortcut; every amount a generator can hold must
    // still give exactly what exp2 gives.
    for (int cents = -32768; cents <= 32767; ++cents)
        ASSERT_EQ (twoToTheCents (cents), std::exp2 (cents / 1200.0)) << cents << " cents";
}

TEST (SoundFontSynthesis, BadModulatorIndicesCostOnlyTheModulators)
{
    Levels levels;
    levels.instrumentZoneMods = { brightness };
    auto sf2 = levels.writer();
    auto ibag = sf2.buildChunk ("ibag");
    ibag[6] = (char) 0x50; // the terminal bag's modulator index, far past imod
    sf2.replacedChunks["ibag"] = ibag;

    // The read still succeeds and the region is kept; only the bank's modulators are lost, so the
    // list is the defaults.
    const auto outcome = readWritten (sf2);
    ASSERT_TRUE (outcome.ok) << outcome.error;
    ASSERT_EQ (outcome.bank->regionsForPreset (0).size(), 1u);
    EXPECT_EQ (listOf (outcome.bank->regionsForPreset (0)[0]), defaultModulators());
}

TEST (SoundFontSynthesis, TwentyFourBitSamplesKeepTheirLowBytes)
{
    Sf2Writer sf2;
    // The bank is written as minor version 4; a 50-frame sample without low bytes goes first, so
    // the region's low bytes must be found at the tested sample's own offset.
    sf2.versionMinor = 4;
    Sf2Writer::Sample plain;
    plain.frames = countingFrames (50);
    Sf2Writer::Sample deep;
    deep.frames = countingFrames (100);
    for (int i = 0; i < 100; ++i)
        deep.lowBytes.push_back ((uint8_t) (i * 3));
    sf2.addSample (plain);
    const int s = sf2.addSample (deep);
    const int inst = sf2.addInstrument ("I", { { G::gen (sf2::startAddrsOffset, 10), G::sample (s) } });
    sf2.addPreset ("P", 0, 0, { { G::instrument (inst) } });

    {
        const auto outcome = readWritten (sf2);
        ASSERT_TRUE (outcome.ok) << outcome.error;
        const auto& r = outcome.bank->regionsForPreset (0).at (0);
        ASSERT_NE (r.synthesis.lowBytes, nullptr);
        // The window starts 10 frames in; so do its low bytes.
        EXPECT_EQ (r.samples[0], 11);
        // Frame 10's low byte is 10 * 3 = 30, matching samples[0] = 11 from the counting frames.
        EXPECT_EQ (r.synthesis.lowBytes[0], 30);
        // The window is 90 frames, so its last low byte is frame 99's.
        EXPECT_EQ (r.synthesis.lowBytes[r.length - 1], (uint8_t) (99 * 3));
    }
    {
        // A low-byte chunk too short for the sample chunk is not used.
        auto sm24 = sf2.buildChunk ("sm24");
        // Halving the chunk leaves it shorter than the sample chunk; the read still succeeds, but
        // the region's lowBytes is null.
        sm24.setSize (sm24.getSize() / 2);
        sf2.replacedChunks["sm24"] = sm24;
        const auto outcome = readWritten (sf2);
        ASSERT_TRUE (outcome.ok);
        EXPECT_EQ (outcome.bank->regionsForPreset (0).at (0).synthesis.lowBytes, nullptr);
    }
    {
        // 16-bit banks have none.
        ReadOutcome outcome;
        EXPECT_EQ (Levels {}.region (outcome).synthesis.lowBytes, nullptr);
    }
}

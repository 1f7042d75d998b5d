/*
 * Window tests: searching and grouping in the instrument browser, scaling and the remembered
 * scale, settings parsing, the desktop scale factor, dropping files, the interpolation choice,
 * keyboard shading, the output meter and the sixteen-part view. Banks are written into the
 * temporary home as SoundFonts built with Sf2Writer, or as an SFZ with a generated WAV. The
 * fixture opens the editor on a processor made with English texts. Typing into the search field is
 * followed by a short message-loop run, because the field reports its change asynchronously.
 */
#include "EditorInspector.h"
#include "editor/DesktopScale.h"
#include "editor/keyboard/PlayableKeys.h"
#include "language/Language.h"
#include "language/UserSettings.h"
#include "support/BankErrorNames.h"
#include "support/MessageLoop.h"
#include "support/Sf2Writer.h"
#include "support/TemporaryHome.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// A SoundFont whose presets (name, bank, program) each play one sample over
// keys 48..72.
juce::File writeSoundFont (const juce::File& file, const std::vector<PresetEntry>& presets)
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (std::vector<int16_t> (400, 1000), 44100, 60, 100, 300);
    // A single instrument limited to keys 48..72, shared by every preset, so the presets differ
    // only in name, bank and program.
    const int inst = sf2.addInstrument ("Inst", { { Sf2Writer::keyRange (48, 72), Sf2Writer::sample (sample) } });
    for (const auto& preset : presets)
        sf2.addPreset (preset.name, preset.bank, preset.program, { { Sf2Writer::instrument (inst) } });
    const auto bytes = sf2.toMemory();
    // Created first so nested paths such as "Project/..." can be written.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// An SFZ instrument with two articulations chosen by keyswitches 24 and 25
// (25 by default), playing keys 60..71.
juce::File writeKeyswitchSfz (const juce::File& folder)
{
    WavWriter wav;
    // One channel of a short sine, saved under the relative path that both regions name.
    wav.channels = { sineWave (4410, 440.0, 44100.0) };
    folder.getChildFile ("Samples").createDirectory();
    wav.writeTo (folder.getChildFile ("Samples/a.wav"));
    const auto file = folder.getChildFile ("Switched.sfz");
    // The global header declares keyswitches 24..25 with 25 as the default. The two regions are
    // identical except for sw_last, so the struck switch decides which region sounds.
    file.replaceWithText ("<global> sw_lokey=24 sw_hikey=25 sw_default=25\n"
                          "<region> sw_last=24 sample=Samples/a.wav lokey=60 hikey=71 pitch_keycenter=69\n"
                          "<region> sw_last=25 sample=Samples/a.wav lokey=60 hikey=71 pitch_keycenter=69\n");
    return file;
}

struct EditorWindow : ::testing::Test
{
    TemporaryHome home;
    bool savedFlag = englishUi.load();
    std::unique_ptr<QuenvarAudioProcessor> processor;
    std::unique_ptr<QuenvarAudioProcessorEditor> editor;

    EditorWindow()
    {
        writeLanguageSetting ("en");
        processor = std::make_unique<QuenvarAudioProcessor>();
    }

    ~EditorWindow() override
    {
        editor.reset();
        processor.reset();
        englishUi.store (savedFlag);
    }

    void open() { editor = std::make_unique<QuenvarAudioProcessorEditor> (*processor); }
    EditorInspector inspect() { return { *editor }; }

    void loadGeneralMidiLike()
    {
        std::vector<PresetEntry> presets;
        // Programs 0, 8, ..., 120 give sixteen presets, "Family 0" to "Family 15". Family n is
        // preset index n, because Strings and Kit are appended after them, for 18 presets in all.
        for (int program = 0; program < 128; program += 8)
            presets.push_back ({ "Family " + juce::String (program / 8), 0, program });
        presets.push_back ({ "Strings", 0, 49 });
        presets.push_back ({ "Kit", 128, 0 });
        auto error = BankError::none;
        ASSERT_TRUE (processor->loadBank (writeSoundFont (home.home().getChildFile ("gm.sf2"), presets), error)) << error;
    }

    void type (const juce::String& text)
    {
        auto& field = inspect().browser().getSearchField();
        // true asks the editor to send the change message that typing would send.
        field.setText (text, true);
        // The field reports a change through the message loop, as typing does.
        runMessageLoop (20);
    }

    bool pressInSearch (int keyCode)
    {
        // Returns whether the field consumed the key.
        return inspect().browser().getSearchField().keyPressed (juce::KeyPress (keyCode));
    }
};

// Everything shown lies inside the window: every child of the content,
// mapped through the scaling, against the editor's own bounds.
void expectEverythingInside (QuenvarAudioProcessorEditor& editor, juce::Component& content)
{
    const auto window = editor.getLocalBounds();
    for (auto* child : content.getChildren())
    {
        if (! child->isVisible())
            continue;
        // getLocalArea maps the child's area through the content's scaling into the editor's
        // coordinates, so a scaled layout is judged by where it appears.
        const auto shown = editor.getLocalArea (child, child->getLocalBounds());
        EXPECT_TRUE (window.contains (shown)) << shown.toString() << " outside " << window.toString();
    }
}
} // namespace

TEST_F (EditorWindow, TheListShowsBankAndProgramAndTheSearchNarrowsIt)
{
    loadGeneralMidiLike();
    open();
    auto ui = inspect();
    auto& browser = ui.browser();
    ASSERT_EQ (browser.getRows().size(), 18u);
    // Rows keep the bank's preset order, so Strings and Kit come last even though program 49 is
    // lower than the last families.
    EXPECT_EQ (browser.rowText (16), "000:049 Strings");
    EXPECT_EQ (browser.rowText (17), "128:000 Kit");

    struct Case
    {
        const char* query;
        std::vector<juce::String> shown;
    };
    // Queries can match the name, the program number, the "bank:program" text or the bank number.
    // "zzz" leaves an empty list.
    const Case cases[] = {
        { "str", { "000:049 Strings" } },
        { "48", { "000:048 Family 6" } },
        { "000:048", { "000:048 Family 6" } },
        { "128", { "128:000 Kit" } },
        { "zzz", {} },
    };
    for (const auto& c : cases)
    {
        type (c.query);
        std::vector<juce::String> shown;
        for (int row = 0; row < (int) browser.getRows().size(); ++row)
            shown.push_back (browser.rowText (row));
        EXPECT_EQ (shown, c.shown) << c.query;
    }
}

TEST_F (EditorWindow, EnterChoosesTheBestMatchAndArrowsMoveThroughTheList)
{
    loadGeneralMidiLike();
    open();
    auto ui = inspect();

    type ("48");
    EXPECT_TRUE (pressInSearch (juce::KeyPress::returnKey));
    // "48" matches only Family 6, preset index 6. After the refresh, the box shows item id 7.
    EXPECT_EQ (processor->getSelectedPreset(), 6);
    editor->changeListenerCallback (processor.get());
    EXPECT_EQ (ui.instrumentBox().getSelectedId(), 7);

    type ("family 1");
    // The count fits each word of the query being found anywhere in the row: "1" appears in the
    // names Family 1 and Family 10..15 and in the program "016" of Family 2, giving 1 + 6 + 1 = 8.
    EXPECT_EQ (ui.browser().getRows().size(), 8u) << "Family 1, 000:016 Family 2 and Family 10..15";
    EXPECT_TRUE (pressInSearch (juce::KeyPress::downKey));
    EXPECT_TRUE (pressInSearch (juce::KeyPress::downKey));
    EXPECT_TRUE (pressInSearch (juce::KeyPress::upKey));
    EXPECT_TRUE (pressInSearch (juce::KeyPress::returnKey));
    // The rows keep bank order, so the second match is 000:016 Family 2, which is preset index 2.
    EXPECT_EQ (processor->getSelectedPreset(), 2) << "the second match";

    // Escape gives up: nothing else is chosen.
    type ("kit");
    EXPECT_TRUE (pressInSearch (juce::KeyPress::escapeKey));
    EXPECT_EQ (processor->getSelectedPreset(), 2);
}

TEST_F (EditorWindow, WhileTheSearchHasTheKeysLettersTypeAndDoNotPlay)
{
    loadGeneralMidiLike();
    open();
    auto ui = inspect();
    auto& field = ui.browser().getSearchField();
    // The field consumes the letter, so it never reaches the editor's key handling and no key is
    // counted as held.
    EXPECT_TRUE (field.keyPressed (juce::KeyPress ('a', {}, 'a')));
    EXPECT_EQ (field.getText(), "a");
    EXPECT_EQ (ui.heldCount(), 0);
}

TEST_F (EditorWindow, GroupingShowsFamiliesOnlyForAGeneralMidiBank)
{
    loadGeneralMidiLike();
    open();
    auto ui = inspect();
    auto& browser = ui.browser();
    EXPECT_TRUE (browser.getGroupToggle().isEnabled());
    browser.getGroupToggle().setToggleState (true, juce::sendNotificationSync);

    // Each of the sixteen programme families gets a heading followed by its presets, and one more
    // heading groups the other banks. Family k's heading sits at row 2k, so "Ensemble" is row 12,
    // followed by Family 6 and Strings, both in programs 48..55. Families 7..15 then fill rows
    // 15..32, "Other banks" is row 33 and Kit is row 34.
    ASSERT_EQ (browser.getRows().size(), 18u + 16u + 1u) << "a heading per family and one for the other banks";
    EXPECT_EQ (browser.rowText (0), "Piano");
    EXPECT_EQ (browser.rowText (1), "000:000 Family 0");
    EXPECT_EQ (browser.rowText (12), "Ensemble") << "programs 48..55";
    EXPECT_EQ (browser.rowText (13), "000:048 Family 6");
    EXPECT_EQ (browser.rowText (14), "000:049 Strings");
    EXPECT_EQ (browser.rowText (33), "Other banks");
    EXPECT_EQ (browser.rowText (34), "128:000 Kit");
    // Grouping changes only the browser's rows, not the program list reported to hosts.
    EXPECT_EQ (processor->getNumPrograms(), 18) << "the programs hosts see stay as they are";
    EXPECT_EQ (processor->getProgramName (16), "Strings");

    auto error = BankError::none;
    ASSERT_TRUE (processor->loadBank (writeSoundFont (home.home().getChildFile ("small.sf2"), { { "A", 0, 0 }, { "B", 0, 1 } }), error));
    editor->changeListenerCallback (processor.get());
    // Two presets in bank 0 are not enough for grouping, so the toggle is disabled and the list
    // goes back to flat rows.
    EXPECT_FALSE (browser.getGroupToggle().isEnabled());
    EXPECT_EQ (browser.getRows().size(), 2u);
}

TEST_F (EditorWindow, AtOneAndAHalfTheWindowKeepsItsShapeAndEverythingInside)
{
    open();
    auto ui = inspect();
    expectEverythingInside (*editor, ui.content());

    ui.sizeBox().setSelectedId (150, juce::sendNotificationSync);
    // 960 × 1.5 = 1440 and 580 × 1.5 = 870.
    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (editor->getHeight(), 870);
    EXPECT_EQ (ui.content().getBounds(), juce::Rectangle<int> (0, 0, 960, 580)) << "laid out once, scaled as a whole";
    expectEverythingInside (*editor, ui.content());
    // The keyboard's designed bounds (16, 468, 928, 96) times 1.5 give (24, 702, 1392, 144).
    EXPECT_EQ (editor->getLocalArea (&ui.keyboard(), ui.keyboard().getLocalBounds()), juce::Rectangle<int> (24, 702, 1392, 144));

    // A dragged corner goes through the constrainer: the shape stays and the
    // size stays within 75 % .. 200 %.
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // Three requests: far too flat, far too big, and far too small. Each must come back with the
    // 960:580 shape and a width between 720 and 1920, which is 75 % and 200 % of 960.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 1200, 300), juce::Rectangle<int> (0, 0, 5000, 5000), juce::Rectangle<int> (0, 0, 100, 100) })
    {
        auto bounds = asked;
        // When no primary display is reported, a 4000 × 4000 area is used as the screen.
        limits->checkBounds (bounds, editor->getBounds(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea : juce::Rectangle<int> (0, 0, 4000, 4000), false, false, true, true);
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 960.0 / 580.0, 0.01) << asked.toString();
        EXPECT_GE (bounds.getWidth(), 720) << asked.toString();
        EXPECT_LE (bounds.getWidth(), 1920) << asked.toString();
    }
}

TEST_F (EditorWindow, TheChosenSizeIsRememberedForTheNextWindow)
{
    open();
    inspect().sizeBox().setSelectedId (125, juce::sendNotificationSync);
    editor.reset();
    EXPECT_DOUBLE_EQ (UserSettings().getWindowScale(), 1.25);
    // The settings file lies inside the temporary home, next to the language file idioma.txt.
    EXPECT_TRUE (UserSettings::settingsFile().isAChildOf (home.home()));
    EXPECT_EQ (UserSettings::settingsFile().getSiblingFile ("idioma.txt"), languageFile());

    open();
    // 960 × 1.25 = 1200.
    EXPECT_EQ (editor->getWidth(), 1200);
    EXPECT_EQ (inspect().sizeBox().getSelectedId(), 125);

    // A size reached by dragging is kept when the window closes.
    editor->setSize (1152, 696);
    editor.reset();
    EXPECT_NEAR (UserSettings().getWindowScale(), 1.2, 0.001);
}

TEST (UserSettings, UnreadableOrOutOfRangeValuesReadAsTheDefault)
{
    TemporaryHome home;
    // An empty, unparsable or non-object file, or a non-number value, reads as 1.0. Numbers are
    // clamped to 0.75..2.0, so 9 gives 2.0 and 0.1 gives 0.75.
    const std::pair<const char*, double> cases[] = {
        { "", 1.0 },
        { "not json", 1.0 },
        { "[1, 2]", 1.0 },
        { "{ \"windowScale\": \"big\" }", 1.0 },
        { "{ \"windowScale\": 1.5 }", 1.5 },
        { "{ \"windowScale\": 2 }", 2.0 },
        { "{ \"windowScale\": 9 }", 2.0 },
        { "{ \"windowScale\": 0.1 }", 0.75 },
    };
    for (const auto& [text, scale] : cases)
    {
        UserSettings::settingsFile().getParentDirectory().createDirectory();
        UserSettings::settingsFile().replaceWithText (text);
        EXPECT_DOUBLE_EQ (UserSettings().getWindowScale(), scale) << text;
    }

    // Another feature's key survives a write of the scale.
    UserSettings::settingsFile().replaceWithText ("{ \"other\": 7 }");
    // A write of the scale keeps the other keys already in the file.
    UserSettings().setWindowScale (1.5);
    EXPECT_EQ ((int) UserSettings().get ("other"), 7);
    EXPECT_DOUBLE_EQ (UserSettings().getWindowScale(), 1.5);
}

TEST (DesktopScale, AStandaloneWindowOnADenseUnscaledScreenGrowsWithItsDpi)
{
    struct Case
    {
        double displayScale, dpi;
        bool standalone;
        double expected;
    };
    // Going by the cases: 120 dpi gives 1.25 and 144 gives 1.5; 98 dpi is treated as 96; dpi below
    // 96 or a dpi of 0 gives 1.0; 600 dpi is capped at 3.0. The factor stays 1.0 when the display
    // already scales or when running as a plug-in.
    const Case cases[] = {
        { 1.0, 96.0, true, 1.0 },
        { 1.0, 144.0, true, 1.5 },
        { 1.0, 120.0, true, 1.25 },
        { 1.0, 98.0, true, 1.0 }, // noise
        { 1.0, 72.0, true, 1.0 }, // never smaller than designed
        { 1.0, 600.0, true, 3.0 },
        { 2.0, 192.0, true, 1.0 }, // the framework scales already
        { 1.0, 144.0, false, 1.0 }, // a plug-in: the host scales
        { 1.0, 0.0, true, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (desktopScaleFactor (c.displayScale, c.dpi, c.standalone), c.expected) << c.displayScale << " " << c.dpi << " " << c.standalone;
}

TEST_F (EditorWindow, ADroppedBankLoadsAsTheLoadButtonWould)
{
    open();
    auto ui = inspect();
    const auto sf2 = writeSoundFont (home.home().getChildFile ("Dropped.sf2"), { { "Dropped", 0, 5 } });
    const auto sfz = writeKeyswitchSfz (home.home().getChildFile ("SfzBank"));
    const auto text = home.home().getChildFile ("notes.txt");
    text.replaceWithText ("x");

    // Acceptance goes by extension, case-insensitive, or by being a folder. x.SF3 is accepted
    // without existing, a .txt file is refused, and so is any drop of more than one file.
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ sf2.getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ sfz.getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ sfz.getParentDirectory().getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ home.home().getChildFile ("x.SF3").getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ sf2.getFullPathName(), sf2.getFullPathName() }));

    editor->filesDropped ({ sf2.getFullPathName() }, 10, 10);
    ASSERT_NE (processor->getCurrentBank(), nullptr);
    EXPECT_EQ (processor->getCurrentBank()->path, sf2.getFullPathName());
    EXPECT_EQ (ui.instrumentBox().getItemText (0), "000:005 Dropped");
    // The dropped path is stored in the parameter state, as a bank chosen with the load button is.
    EXPECT_EQ (processor->getParameterState().state.getProperty ("sf2Path").toString(), sf2.getFullPathName());

    editor->filesDropped ({ sfz.getParentDirectory().getFullPathName() }, 10, 10);
    EXPECT_EQ (processor->getCurrentBank()->path, sfz.getParentDirectory().getFullPathName());

    // A damaged file says why on the status line, as a chosen one does.
    const auto damaged = home.home().getChildFile ("Damaged.sf2");
    damaged.replaceWithText ("RIFF nonsense");
    // The damaged file fails to load, so the status turns to the warning colour and the previous
    // bank stays loaded.
    editor->filesDropped ({ damaged.getFullPathName() }, 10, 10);
    EXPECT_EQ (ui.status().findColour (juce::Label::textColourId), juce::Colour (0xFFEB6E5A));
    EXPECT_EQ (processor->getCurrentBank()->path, sfz.getParentDirectory().getFullPathName());
}

TEST_F (EditorWindow, TheInterpolationIsChosenInTheWindowAndSavedWithTheState)
{
    open();
    auto ui = inspect();
    EXPECT_EQ (ui.interpolationBox().getSelectedId(), 1);
    EXPECT_EQ (ui.interpolationBox().getText(), "Interpolation: linear");

    juce::MemoryBlock untouched;
    processor->getStateInformation (untouched);
    // A state saved before any interpolation choice must not contain the key at all.
    EXPECT_FALSE (juce::String (static_cast<const char*> (untouched.getData()) + 8, untouched.getSize() - 8).contains ("interpolation"))
        << "a state never set keeps its keys as they were";

    // Box ids 1, 2 and 3 stand for linear, cubic and sinc. Linear comes last so the loop ends back
    // on the default.
    const std::pair<int, Interpolation> cases[] = { { 2, Interpolation::cubic }, { 3, Interpolation::sinc }, { 1, Interpolation::linear } };
    for (const auto& [id, interpolation] : cases)
    {
        ui.interpolationBox().setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (processor->getInterpolation(), interpolation);

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        // A fresh processor and a fresh window both read the choice back from the saved bytes.
        QuenvarAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (restored.getInterpolation(), interpolation) << id;
        QuenvarAudioProcessorEditor reopened (restored);
        EXPECT_EQ (EditorInspector { reopened }.interpolationBox().getSelectedId(), id);
    }

    // A state without the property plays linear.
    ui.interpolationBox().setSelectedId (3, juce::sendNotificationSync);
    processor->setStateInformation (untouched.getData(), (int) untouched.getSize());
    EXPECT_EQ (processor->getInterpolation(), Interpolation::linear);
}

TEST (PlayableKeys, RegionsAndKeyswitchesDecideWhatIsDimmedAndLit)
{
    RegionList regions (2);
    regions[0].loKey = 60;
    regions[0].hiKey = 64;
    regions[1].loKey = 70;
    regions[1].hiKey = 71;
    SfzRegionExtras extras;
    extras.swLoKey = 24;
    extras.swHiKey = 26;
    extras.swLast = 24;
    extras.swDefault = 25;
    // Only the second region carries keyswitch data. The switch range 24..26 comes from it, and
    // the ranges 60..64 and 70..71 mark the sounding keys.
    regions[1].setSfz (extras);

    const auto keys = PlayableKeys::of (regions);
    EXPECT_TRUE (keys.known);
    for (int key = 0; key < 128; ++key)
    {
        const bool sounds = (key >= 60 && key <= 64) || key == 70 || key == 71;
        const bool switches = key >= 24 && key <= 26;
        EXPECT_EQ (keys.sounding[(size_t) key], sounds) << key;
        EXPECT_EQ (keys.switches[(size_t) key], switches) << key;
    }

    // Each list gives how often keys 24, 25 and 26 were struck. The switch with the largest count
    // is active ({3, 0, 9} picks 26 and {3, 5, 1} picks 25), and when all counts are zero the
    // default, 25, is active. Key 60's count of 99 is ignored because key 60 is not a switch.
    const std::vector<std::pair<std::vector<uint32_t>, int>> cases = {
        { { 0, 0, 0 }, 25 }, // none struck: the default
        { { 3, 0, 0 }, 24 },
        { { 3, 0, 9 }, 26 },
        { { 3, 5, 1 }, 25 },
    };
    for (const auto& [strikes, active] : cases)
        EXPECT_EQ (keys.activeSwitch ([&strikes = strikes] (int key) -> uint32_t
                                      { return key >= 24 && key <= 26 ? strikes[(size_t) key - 24] : (key == 60 ? 99u : 0u); }),
                   active);

    EXPECT_FALSE (PlayableKeys::of ({}).known) << "an instrument not built yet dims nothing";
}

TEST_F (EditorWindow, TheKeyboardDimsWhatTheInstrumentDoesNotPlayAndLightsTheKeyswitch)
{
    auto error = BankError::none;
    ASSERT_TRUE (processor->loadFile (writeKeyswitchSfz (home.home().getChildFile ("Switched")), error)) << error;
    processor->getInstrument().buildSelectedInstrument();
    open();
    auto ui = inspect();
    // The keyboard learns the built instrument's keys only on a timer tick.
    editor->timerCallback();

    const auto& keys = ui.shadedKeyboard().getKeys();
    ASSERT_TRUE (keys.known);
    EXPECT_TRUE (keys.sounding[60] && keys.sounding[71]);
    // Key 24 is a keyswitch, so it is marked as a switch, not as a sounding key.
    EXPECT_FALSE (keys.sounding[59] || keys.sounding[72] || keys.sounding[24]);
    EXPECT_TRUE (keys.switches[24] && keys.switches[25]);
    EXPECT_EQ (ui.shadedKeyboard().getActiveSwitch(), 25) << "the default before any is struck";

    processor->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Switch 24 is struck at sample 0, before note 69 at sample 10 in the same block, so the note
    // plays under the new articulation and one voice sounds.
    midi.addEvent (juce::MidiMessage::noteOn (1, 24, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 10);
    processor->processBlock (buffer, midi);
    editor->timerCallback();
    EXPECT_EQ (ui.shadedKeyboard().getActiveSwitch(), 24);

    // The same block's sound reaches the meter.
    EXPECT_GT (ui.meter().getShownLevel(), 0.0f);
    EXPECT_EQ (ui.meter().getVoicesText(), "Voices: 1");
    EXPECT_EQ (ui.meter().getLateText(), "Late: 0");
    EXPECT_FALSE (ui.meter().isClipLit());
}

TEST (OutputMeter, TheClipLightHoldsUntilClicked)
{
    OutputMeter meter;
    meter.setBounds (0, 0, 240, 32);
    meter.update (0.5f, 3, 0);
    EXPECT_FALSE (meter.isClipLit());
    // A level of 1.0 lights the clip light, while 0.5 does not.
    meter.update (1.0f, 3, 0);
    EXPECT_TRUE (meter.isClipLit());
    meter.update (0.0f, 0, 0);
    EXPECT_TRUE (meter.isClipLit()) << "held after the peak has passed";
    EXPECT_GT (meter.getShownLevel(), 0.0f) << "the bar falls back gradually";

    // A single click on the meter itself, built by hand so mouseDown can be called directly.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &meter, &meter, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    meter.mouseDown (click);
    EXPECT_FALSE (meter.isClipLit());
}

TEST_F (EditorWindow, ThePartsViewListsSixteenPartsThatSetTheProcessor)
{
    auto error = BankError::none;
    ASSERT_TRUE (processor->loadBank (writeSoundFont (home.home().getChildFile ("three.sf2"), { { "Piano", 0, 0 }, { "Strings", 0, 48 }, { "Kit", 128, 0 } }), error)) << error;
    open();
    auto ui = inspect();
    EXPECT_FALSE (ui.partsToggle().getToggleState()) << "one instrument is the default";
    EXPECT_FALSE (ui.partsView().isVisible());
    EXPECT_TRUE (ui.browser().isVisible());

    ui.partsToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->isPartsMode());
    // The parts view appears only on the next timer tick after the toggle.
    editor->timerCallback();
    ASSERT_TRUE (ui.partsView().isVisible());
    EXPECT_FALSE (ui.browser().isVisible());
    EXPECT_FALSE (ui.controls()[0]->slider.isVisible());
    expectEverythingInside (*editor, ui.content());

    // Sixteen rows, inside the view and apart, each offering the bank's list.
    for (int i = 0; i < PartsView::numParts; ++i)
    {
        auto& row = ui.partsView().row (i);
        EXPECT_TRUE (row.isVisible());
        EXPECT_TRUE (ui.partsView().getLocalBounds().contains (row.getBounds())) << i;
        if (i > 0)
            EXPECT_FALSE (row.getBounds().intersects (ui.partsView().row (i - 1).getBounds())) << i;
        ASSERT_EQ (row.getInstrumentBox().getNumItems(), 3) << i;
        EXPECT_EQ (row.getInstrumentBox().getItemText (1), "000:048 Strings");
    }

    auto& third = ui.partsView().row (2);
    // Rows count from zero and parts from one: row 2 is part 3. Item id 2 is preset index 1
    // (Strings).
    third.getInstrumentBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor->getPartPreset (3), 1);

    third.getMute().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->isPartMuted (3));
    third.getSolo().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->isPartSolo (3));

    // Volume and pan reach the channel with the next block, and the row
    // shows what the channel holds.
    third.getVolume().setValue (64.0, juce::sendNotificationSync);
    third.getPan().setValue (20.0, juce::sendNotificationSync);
    processor->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // A volume controller on MIDI channel 4, which belongs to row 3, not to the row the sliders
    // were moved on.
    midi.addEvent (juce::MidiMessage::controllerEvent (4, 7, 33), 0);
    processor->processBlock (buffer, midi);
    // channel(3) holds part 3's controllers: 7 is volume and 10 is pan, set from row 2's sliders
    // when the block runs.
    EXPECT_EQ (processor->getChannelStates().channel (3).controller (7), 64);
    EXPECT_EQ (processor->getChannelStates().channel (3).controller (10), 20);
    editor->timerCallback();
    // After a timer tick, row 3 shows the 33 that arrived on its channel, and row 2 keeps its own
    // 64.
    EXPECT_EQ (ui.partsView().row (3).getVolume().getValue(), 33.0) << "a controller from the MIDI input shows too";
    EXPECT_EQ (third.getVolume().getValue(), 64.0);

    ui.partsToggle().setToggleState (false, juce::sendNotificationSync);
    editor->timerCallback();
    // Switching the toggle off leaves parts mode and brings the browser back after a tick.
    EXPECT_FALSE (processor->isPartsMode());
    EXPECT_FALSE (ui.partsView().isVisible());
    EXPECT_TRUE (ui.browser().isVisible());
}

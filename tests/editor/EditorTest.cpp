/*
 * Editor tests covering layout, texts in each language, the status line with no bank, and notes
 * played from the computer keyboard. Key state is faked: press() records the key in keysDown and
 * sends keyPressed, release() removes it and calls keyStateChanged, and the editor asks
 * fakeKeyState, installed in SetUp, which keys are still down. NoteRecorder listens to the
 * processor's keyboard state so a test can check the exact order of note-ons and note-offs. open()
 * closes any earlier window first, so a test can reopen it with a new language or a fresh octave.
 */
#include "EditorInspector.h"
#include "language/Language.h"
#include "platform/KeyState.h"
#include "support/Sf2Writer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <set>


using namespace quenvar;
using quenvar::test::TemporaryHome;

namespace
{
// Keys the test holds down; the editor asks the platform layer about them.
std::set<int>& keysDown()
{
    // A function-local static, because fakeKeyState is installed as a plain function and cannot
    // capture fixture state. TearDown and the octave cases clear it.
    static std::set<int> keys;
    return keys;
}

bool fakeKeyState (int keyCode)
{
    return keysDown().count (keyCode) > 0;
}

// Remembers every note-on and note-off that reaches the keyboard state.
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    std::vector<std::pair<bool, int>> events; // (on, note)
    void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override { events.push_back ({ true, note }); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { events.push_back ({ false, note }); }
};

struct EditorFixture : ::testing::Test
{
    TemporaryHome home;
    bool savedFlag = englishUi.load();
    std::unique_ptr<QuenvarAudioProcessor> processor;
    std::unique_ptr<QuenvarAudioProcessorEditor> editor;
    NoteRecorder notes;

    void open (const char* language = "en")
    {
        close();
        writeLanguageSetting (language);
        processor = std::make_unique<QuenvarAudioProcessor>();
        processor->getKeyboardState().addListener (&notes);
        editor = std::make_unique<QuenvarAudioProcessorEditor> (*processor);
    }

    EditorInspector inspect() { return { *editor }; }

    void press (juce::juce_wchar character)
    {
        // Stored upper-cased so that 'a' and 'A' share one entry: pressing Shift+A while 'a' is
        // held adds nothing, and release('a') clears the key either way.
        keysDown().insert ((int) juce::CharacterFunctions::toUpperCase (character));
        editor->keyPressed (juce::KeyPress ((int) character, {}, character));
    }

    void release (juce::juce_wchar character)
    {
        keysDown().erase ((int) juce::CharacterFunctions::toUpperCase (character));
        // false marks a key going up. The editor then queries fakeKeyState to learn which held
        // keys are gone.
        editor->keyStateChanged (false);
    }

    void SetUp() override { platform::setKeyStateQueryForTesting (fakeKeyState); }

    void close()
    {
        // The editor is destroyed while the recorder is still attached, so the note-offs sent on
        // closing are recorded (see ClosingTheWindowEndsHeldNotes). The listener is removed before
        // the processor that owns the keyboard state goes.
        editor.reset();
        if (processor != nullptr)
            processor->getKeyboardState().removeListener (&notes);
        processor.reset();
        notes.events.clear();
    }

    void TearDown() override
    {
        close();
        // Unhooks the fake query so later tests see the real key state.
        platform::setKeyStateQueryForTesting (nullptr);
        keysDown().clear();
        englishUi.store (savedFlag);
    }
};
} // namespace

TEST_F (EditorFixture, LayoutMatchesTheDesignedBounds)
{
    open();
    auto ui = inspect();
    // At the user's default scale (100 %) the window is the designed size.
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 580);
    EXPECT_TRUE (editor->isResizable());
    ASSERT_TRUE (ui.downloadButton().isVisible());

    using R = juce::Rectangle<int>;
    EXPECT_EQ (ui.content().getBounds(), R (0, 0, 960, 580));
    EXPECT_EQ (ui.title().getBounds(), R (16, 16, 402, 34));
    EXPECT_EQ (ui.languageBox().getBounds(), R (418, 20, 160, 26));
    EXPECT_EQ (ui.downloadButton().getBounds(), R (586, 16, 190, 34));
    EXPECT_EQ (ui.loadButton().getBounds(), R (784, 16, 160, 34));
    EXPECT_EQ (ui.progressBar().getBounds(), R (704, 61, 240, 8));
    EXPECT_EQ (ui.instrumentLabel().getBounds(), R (16, 82, 90, 30));
    EXPECT_EQ (ui.instrumentBox().getBounds(), R (106, 82, 430, 30));
    EXPECT_EQ (ui.interpolationBox().getBounds(), R (552, 82, 170, 30));
    EXPECT_EQ (ui.sizeBox().getBounds(), R (730, 82, 80, 30));
    EXPECT_EQ (ui.partsToggle().getBounds(), R (818, 82, 126, 30));
    EXPECT_EQ (ui.browser().getBounds(), R (16, 120, 300, 300));
    EXPECT_EQ (ui.hint().getBounds(), R (16, 438, 672, 16));
    EXPECT_EQ (ui.meter().getBounds(), R (704, 430, 240, 32));
    EXPECT_EQ (ui.keyboard().getBounds(), R (16, 468, 928, 96));

    auto controls = ui.controls();
    for (size_t i = 0; i < 6; ++i)
    {
        // Six columns, 102 px apart, starting at x = 338. The last one starts at 338 + 510 = 848
        // and ends at 938, inside the 944 right margin.
        const int column = 338 + 102 * (int) i;
        EXPECT_EQ (controls[i]->label.getBounds(), R (column, 170, 90, 20)) << "column " << i;
        EXPECT_EQ (controls[i]->slider.getBounds(), R (column, 190, 90, 180)) << "column " << i;
    }

    // The status line gives room to the progress bar only while it shows.
    ASSERT_FALSE (ui.progressBar().isVisible());
    EXPECT_EQ (ui.status().getBounds(), R (16, 56, 928, 18));
    ui.progressBar().setVisible (true);
    editor->resized();
    // 16 + 676 = 692, which leaves 12 px before the bar at x = 704.
    EXPECT_EQ (ui.status().getBounds(), R (16, 56, 676, 18));
}

// What the bounds above stand for: every visible part lies inside the window
// and no two overlap, in either language and with or without the progress
// bar.
TEST_F (EditorFixture, VisiblePartsStayInsideTheWindowAndApart)
{
    // Four layouts in total: two languages, each with and without the progress bar.
    for (const char* language : { "en", "es" })
    {
        for (const bool downloading : { false, true })
        {
            open (language);
            auto ui = inspect();
            ui.progressBar().setVisible (downloading);
            editor->resized();

            std::vector<const juce::Component*> parts;
            for (auto* child : ui.content().getChildren())
                if (child->isVisible())
                    parts.push_back (child);
            for (auto* control : ui.controls())
                EXPECT_TRUE (control->slider.isVisible() && control->label.isVisible());
            // A floor on the number of visible children, so the containment and overlap loops
            // cannot pass by checking almost nothing.
            ASSERT_GE (parts.size(), 20u);

            const auto window = editor->getLocalBounds();
            for (size_t i = 0; i < parts.size(); ++i)
            {
                const auto bounds = parts[i]->getBounds();
                EXPECT_FALSE (bounds.isEmpty()) << language << " " << parts[i]->getName();
                EXPECT_TRUE (window.contains (bounds)) << language << " " << bounds.toString();
                // Starting j after i checks each pair once.
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE (bounds.intersects (parts[j]->getBounds()))
                        << language << (downloading ? " downloading: " : ": ") << bounds.toString() << " and " << parts[j]->getBounds().toString();
            }
        }
    }
}

TEST_F (EditorFixture, TextsFollowTheLanguageAtOpening)
{
    struct Case
    {
        const char* code;
        const char* load;
        const char* download;
        const char* volume;
        const char* hint;
        int languageItem;
    };
    // languageItem is the language box's item id: 2 for Spanish, 3 for English.
    const Case cases[] = {
        { "en", "Load SoundFont...", "Download sounds", "Volume", "Computer keyboard: A..L = notes, Z/X = octave", 3 },
        { "es", "Cargar SoundFont...", "Descargar sonidos", "Volumen", "Teclado del ordenador: A..L = notas, Z/X = octava", 2 },
    };
    for (const auto& c : cases)
    {
        open (c.code);
        auto ui = inspect();
        EXPECT_EQ (ui.title().getText(), "Velmora Orchestra");
        EXPECT_EQ (ui.loadButton().getButtonText(), c.load);
        EXPECT_EQ (ui.downloadButton().getButtonText(), c.download);
        EXPECT_EQ (ui.controls()[0]->label.getText(), c.volume);
        EXPECT_EQ (ui.hint().getText(), c.hint);
        EXPECT_EQ (ui.languageBox().getSelectedId(), c.languageItem);
    }
}

TEST_F (EditorFixture, WithoutABankTheStatusAsksForSounds)
{
    open();
    auto ui = inspect();
    EXPECT_EQ (ui.status().getText(), "No sounds: press \"Download sounds\" (or load your own .sf2 or .sfz)");
    EXPECT_EQ (ui.status().findColour (juce::Label::textColourId), juce::Colour (0xFFEB6E5A));
    EXPECT_FALSE (ui.instrumentBox().isEnabled());
    ASSERT_EQ (ui.instrumentBox().getNumItems(), 1);
    EXPECT_EQ (ui.instrumentBox().getItemText (0), "Preset 0");
    EXPECT_EQ (ui.instrumentBox().getItemId (0), 1);
}

TEST_F (EditorFixture, ChoosingALanguageWritesTheSettingAndShowsANoteInThatLanguage)
{
    open ("es");
    auto ui = inspect();
    // Id 3 chooses English in a window opened in Spanish. The setting is written now, but the open
    // window keeps its texts.
    ui.languageBox().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (languageFile().loadFileAsString(), "en");
    EXPECT_EQ (ui.status().getText(), "Close and reopen the window (or restart the app) to apply the language.");
    EXPECT_EQ (ui.status().findColour (juce::Label::textColourId), juce::Colour (0xFFEB6E5A));
    EXPECT_EQ (ui.loadButton().getButtonText(), "Cargar SoundFont...") << "the open window keeps its language";

    // The note lasts until the next refresh.
    editor->refreshStatus();
    EXPECT_NE (ui.status().getText(), "Close and reopen the window (or restart the app) to apply the language.");
}

TEST_F (EditorFixture, ComputerKeyboardPlaysOverAMovableOctave)
{
    open();
    struct Case
    {
        const char* octaveKeys;
        juce::juce_wchar key;
        int note;
    };
    // The octave starts at 4, where 'a' plays 60 and 'p' plays 75 (60 + 15). Each 'z' lowers the
    // octave by 12 and each 'x' raises it by 12, within limits: seven 'z' would reach -24 but 'a'
    // plays 24, and five 'x' would reach 120 but 'a' plays 96, so 'p' gives 96 + 15 = 111.
    // Upper-case letters act like lower-case ones.
    const Case cases[] = {
        { "", 'a', 60 }, { "", 'w', 61 }, { "", 'k', 72 }, { "", 'p', 75 },
        { "zz", 'a', 36 }, { "zzzzzzz", 'a', 24 }, { "xxxxx", 'a', 96 }, { "xxxxx", 'p', 111 },
        { "Z", 'A', 48 },
    };
    for (const auto& c : cases)
    {
        // A fresh window per case, so each starts at octave 4.
        open();
        for (const char* k = c.octaveKeys; *k != 0; ++k)
            EXPECT_TRUE (editor->keyPressed (juce::KeyPress (*k, {}, (juce::juce_wchar) *k)));
        notes.events.clear();
        press (c.key);
        release (c.key);
        ASSERT_EQ (notes.events.size(), 2u) << "octave keys '" << c.octaveKeys << "' then " << (char) c.key;
        EXPECT_EQ (notes.events[0], std::make_pair (true, c.note));
        EXPECT_EQ (notes.events[1], std::make_pair (false, c.note));
        // release() removes only the note key, so the octave letters would otherwise stay down in
        // the fake state.
        keysDown().clear();
    }
}

TEST_F (EditorFixture, HeldKeysStartOneNoteAndEndTheNoteTheyStarted)
{
    open();
    press ('a');
    press ('a'); // automatic repeat
    press ('A'); // the same letter with Shift
    // The auto-repeat and the Shift variant of a held key start no second note.
    EXPECT_EQ (notes.events.size(), 1u);

    // Moving the octave while 'a' is held does not retune it: its note-off is for 60, and only the
    // next press plays 72.
    editor->keyPressed (juce::KeyPress ('x', {}, 'x'));
    release ('a');
    press ('a');
    release ('a');

    const std::vector<std::pair<bool, int>> expected { { true, 60 }, { false, 60 }, { true, 72 }, { false, 72 } };
    EXPECT_EQ (notes.events, expected);
}

TEST_F (EditorFixture, KeysOutsideTheLayoutPlayNothing)
{
    open();
    for (auto c : { '1', 'q', 'b', ';', 'r', 'i', ' ' })
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c))) << c;
    EXPECT_TRUE (notes.events.empty());
    EXPECT_EQ (inspect().octave(), 4);
}

TEST_F (EditorFixture, ClosingTheWindowEndsHeldNotes)
{
    open();
    press ('a');
    press ('g');
    editor.reset();
    // Destroying the window ends every held note, in the order the notes were started.
    const std::vector<std::pair<bool, int>> expected { { true, 60 }, { true, 67 }, { false, 60 }, { false, 67 } };
    EXPECT_EQ (notes.events, expected);
}

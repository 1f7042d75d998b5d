#pragma once

#include "browser/InstrumentBrowser.h"
#include "instrument/ParameterTable.h"
#include "keyboard/ShadedKeyboard.h"
#include "language/UserSettings.h"
#include "meter/OutputMeter.h"
#include "parts/PartsView.h"
#include "processor/QuenvarAudioProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace quenvar
{
// The instrument's window: title row with language box, download and load
// buttons; status line with the download's progress; instrument row with the
// sound-quality, size and parts choices; the instrument browser beside six
// knobs (or, in parts mode, the sixteen parts); keyboard hint and output
// meter; on-screen piano. Plays from the computer keyboard. Everything is
// laid out once at the designed size inside one content component, which
// is scaled as a whole to the window's size. A bank dropped on it loads.
class QuenvarAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::ChangeListener,
                                    public juce::Timer,
                                    public juce::FileDragAndDropTarget
{
public:
    explicit QuenvarAudioProcessorEditor (QuenvarAudioProcessor&);
    ~QuenvarAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The size everything is laid out at; the window is this times the
    // user's scale (75 % .. 200 %), and the host's own factor on top.
    static constexpr int designedWidth = 960;
    static constexpr int designedHeight = 580;
    void setUserScale (double scale);
    double getUserScale() const;

    void refreshStatus();
    void refreshInstrumentBox();
    juce::String downloadStatusText() const;

    static constexpr juce::uint32 accentColour = 0xFFD4AF37;

    // One parameter's knob, caption and the attachment that keeps the knob
    // and the parameter in step.
    struct ParameterControl
    {
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    // A computer key that holds a note: its upper-case character and the note
    // its press started, so the release ends that same note.
    struct HeldKey
    {
        int keyCode = 0;
        int note = 0;
    };

private:
    friend struct EditorInspector;

    void setUpTitle();
    void setUpLanguageBox();
    void setUpParameterControl (ParameterControl& control, const ParameterDefinition& definition);
    void setUpKeyboardAndHint();
    void setUpDownloadControls();

    void languageChosen();
    void loadButtonClicked();
    void fileChosen (const juce::FileChooser& chooser);
    void loadChosen (const juce::File& fileOrFolder);
    void instrumentChosen();
    void setUpOptionBoxes();
    void setUpBrowserAndMeter();
    void layOutContent();
    void refreshKeyboardShading();
    void giveKeysBackToPlaying();
    void showPartsMode (bool partsMode);
    void downloadButtonClicked();
    void reactToDownloadState (int newState);
    void layOutControls (juce::Rectangle<int> controlArea);
    std::array<ParameterControl*, numParameters> parameterControls();

    QuenvarAudioProcessor& audioProcessor;
    UserSettings settings;
    // What the desktop adds under the user's scale (DesktopScale.h).
    const double desktopScale;
    // Holds every control at the designed size and is scaled to the window.
    juce::Component content;
    juce::ComponentBoundsConstrainer sizeLimits;
    juce::Label titleLabel;
    juce::TextButton loadButton;
    juce::TextButton downloadButton;
    double downloadProgress = 0.0;
    juce::ProgressBar progressBar { downloadProgress };
    int lastDownloadState = 0;
    juce::ComboBox languageBox;
    juce::Label statusLabel;
    juce::Label instrumentLabel;
    juce::ComboBox instrumentBox;
    juce::ComboBox interpolationBox;
    juce::ComboBox sizeBox;
    juce::ToggleButton partsToggle;
    PartsView partsView;
    InstrumentBrowser browser;
    OutputMeter meter;
    ShadedKeyboard keyboard;
    // The instrument whose keys the piano shows, and what they are.
    std::shared_ptr<SF2File> shadedBank;
    const RegionList* shadedRegions = nullptr;
    size_t shadedRegionCount = 0;
    PlayableKeys shadedKeys;
    // One knob per parameter, in the parameter table's order.
    std::array<ParameterControl, numParameters> knobs;
    juce::Label hintLabel;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::String notice;
    int keyboardOctave = 4;
    juce::Array<HeldKey> heldKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenvarAudioProcessorEditor)
};
} // namespace quenvar

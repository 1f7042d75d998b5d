/*
 * Builds the plug-in's window. Every control lives in one content component that keeps the
 * designed size and is stretched to the window by a transform, so resizing never re-lays out
 * pixels by hand. A 25 Hz timer polls the downloader, the playing watch and the parts mode, while
 * the processor's change messages refresh the instrument list and the status line. The status line
 * shows, in priority order, a pending notice, a downloaded bank's error, a missing project bank,
 * the current bank, or a prompt to download. Typed letters play notes through the processor's
 * keyboard state, and held keys are tracked so each one gets its note-off.
 */
#include "QuenvarAudioProcessorEditor.h"

#include "DesktopScale.h"
#include "KeyLayout.h"
#include "download/DownloadStatusText.h"
#include "language/Language.h"
#include "platform/KeyState.h"
#include "platform/UserFolders.h"
#include "processor/BankErrorText.h"

namespace quenvar
{
namespace
{
const juce::Colour backgroundColour (0xFF181A1E);
const juce::Colour accent (QuenvarAudioProcessorEditor::accentColour);
const juce::Colour separatorColour (0x80D4AF37);
const juce::Colour dimText (0xFF96969B);
const juce::Colour lightText (0xFFDEDEDE);
const juce::Colour warningText (0xFFEB6E5A);

// The window's sizes in the size menu, in percent of the designed size.
constexpr int sizeChoices[] = { 75, 100, 125, 150, 200 };

// The interpolation menu's items, in the order of their ids (1, 2, 3).
constexpr Interpolation interpolationChoices[] = { Interpolation::linear, Interpolation::cubic, Interpolation::sinc };

// Asks desktopScaleFactor for the extra factor of the primary display, passing whether the
// processor runs as the standalone app. With no primary display, the factor is 1.
double desktopScaleFor (const QuenvarAudioProcessor& processor)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return 1.0;
    return desktopScaleFactor (display->scale, display->dpi, processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
}

// The piano's 88 keys (21..108) have 52 white keys, all shown at once.
constexpr int whiteKeysShown = 52;

// Any folder is accepted, as is a file whose extension is sf2, sf3 or sfz; hasFileExtension takes
// the semicolon-separated list.
bool isBankFile (const juce::File& file)
{
    return file.isDirectory() || file.hasFileExtension ("sf2;sf3;sfz");
}

// The language is read before any member makes its text, so the reading has
// to happen while the first base class is being built.
QuenvarAudioProcessor& withLanguageRefreshed (QuenvarAudioProcessor& processor)
{
    refreshLanguage();
    return processor;
}

juce::String languageChangeNote (const juce::String& code)
{
    // Both texts are fixed rather than passed through tr(), so the note appears in the language
    // just chosen, not the one the window was built in.
    return resolvesToEnglish (code)
               ? juce::String ("Close and reopen the window (or restart the app) to apply the language.")
               : juce::String::fromUTF8 ("Cierra y vuelve a abrir la ventana (o reinicia la aplicaci\xc3\xb3n) para aplicar el idioma.");
}
} // namespace

QuenvarAudioProcessorEditor::QuenvarAudioProcessorEditor (QuenvarAudioProcessor& p) :
    juce::AudioProcessorEditor (withLanguageRefreshed (p)),
    audioProcessor (p),
    desktopScale (desktopScaleFor (p)),
    loadButton (tr ("Cargar SoundFont...")),
    downloadButton (tr ("Descargar sonidos")),
    instrumentLabel ({}, tr ("Instrumento:")),
    partsView (p),
    keyboard (p.getKeyboardState())
{
    // Clicks on the content's background reach the window, which takes the
    // computer keyboard back for playing.
    content.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (content);

    setUpTitle();
    content.addAndMakeVisible (loadButton);
    setUpLanguageBox();
    loadButton.onClick = [this]
    { loadButtonClicked(); };

    statusLabel.setColour (juce::Label::textColourId, dimText);
    content.addAndMakeVisible (statusLabel);

    content.addAndMakeVisible (instrumentLabel);
    instrumentLabel.setColour (juce::Label::textColourId, lightText);

    instrumentBox.setTextWhenNothingSelected (tr ("Sin SoundFont cargado"));
    content.addAndMakeVisible (instrumentBox);
    instrumentBox.onChange = [this]
    { instrumentChosen(); };

    for (size_t i = 0; i < numParameters; ++i)
        setUpParameterControl (knobs[i], parameterTable[i]);

    setUpKeyboardAndHint();
    setUpDownloadControls();
    setUpOptionBoxes();
    setUpBrowserAndMeter();

    // The current state is recorded before the first timerCallback(), so opening the window does
    // not treat the downloader's existing state as a fresh change to react to.
    lastDownloadState = (int) audioProcessor.getDownloader().getState();
    // Registered only after every control exists; the destructor removes the listener again.
    audioProcessor.addChangeListener (this);
    // Fast enough for the meter to follow the music.
    startTimerHz (25);
    // Keyboard focus is what lets keyPressed() and keyStateChanged() play notes from the computer
    // keyboard.
    setWantsKeyboardFocus (true);

    // The content always keeps the designed size; only its transform, set in resized(), changes
    // with the window.
    content.setBounds (0, 0, designedWidth, designedHeight);
    sizeLimits.setFixedAspectRatio ((double) designedWidth / designedHeight);
    // The limits are in window pixels: the user's scale range multiplied by the desktop factor.
    // With a desktop factor of 1.5, the smallest allowed width is 1.5 times what the user range
    // alone would allow.
    const auto smallest = UserSettings::smallestWindowScale * desktopScale;
    const auto largest = UserSettings::largestWindowScale * desktopScale;
    sizeLimits.setSizeLimits (juce::roundToInt (designedWidth * smallest), juce::roundToInt (designedHeight * smallest), juce::roundToInt (designedWidth * largest), juce::roundToInt (designedHeight * largest));
    setConstrainer (&sizeLimits);
    setResizable (true, true);
    // Restores the remembered size; setUserScale() clamps it and applies the desktop factor.
    setUserScale (settings.getWindowScale());

    // Everything is laid out and filled once, then one timer tick runs at once, so the download
    // button, progress bar and meter are right before the first 40 ms tick.
    layOutContent();
    refreshInstrumentBox();
    refreshStatus();
    timerCallback();
}

QuenvarAudioProcessorEditor::~QuenvarAudioProcessorEditor()
{
    // A size dragged by the corner is remembered when the window closes.
    if (std::abs (getUserScale() - settings.getWindowScale()) > 0.001)
        settings.setWindowScale (getUserScale());
    // The constrainer is a member of this window, so the window lets go of it before it is
    // destroyed.
    setConstrainer (nullptr);
    audioProcessor.removeChangeListener (this);
    // Notes still sounding from the computer keyboard are released, because keyStateChanged() will
    // never see their keys come up once the window is gone.
    for (const auto& held : heldKeys)
        audioProcessor.getKeyboardState().noteOff (1, held.note, 0.0f);
    heldKeys.clear();
}

void QuenvarAudioProcessorEditor::setUpTitle()
{
    titleLabel.setText ("Velmora Orchestra", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, accent);
    content.addAndMakeVisible (titleLabel);
}

void QuenvarAudioProcessorEditor::setUpLanguageBox()
{
    // Ids 1, 2 and 3 map to the settings "auto", "es" and "en", both here and in languageChosen();
    // the two must stay in step.
    languageBox.addItem (tr ("Idioma: automático"), 1);
    languageBox.addItem (juce::String::fromUTF8 ("Idioma: Espa\xc3\xb1ol"), 2);
    languageBox.addItem ("Language: English", 3);

    const auto setting = readLanguageSetting();
    // Any stored value other than "es" or "en" selects automatic. No notification is sent, so
    // opening the window does not write the setting back.
    languageBox.setSelectedId (setting == "es" ? 2 : setting == "en" ? 3
                                                                     : 1,
                               juce::dontSendNotification);
    languageBox.setTooltip (tr ("El idioma del plugin. Se aplica al volver a abrir la ventana."));
    languageBox.onChange = [this]
    { languageChosen(); };
    content.addAndMakeVisible (languageBox);
}

void QuenvarAudioProcessorEditor::setUpOptionBoxes()
{
    interpolationBox.addItem (tr ("Interpolación: lineal"), 1);
    interpolationBox.addItem (tr ("Interpolación: cúbica"), 2);
    interpolationBox.addItem (tr ("Interpolación: sinc"), 3);
    interpolationBox.setTooltip (tr ("Cómo se leen las muestras al cambiar de tono: cúbica y sinc suenan más limpias y gastan más."));
    // Selects the item whose choice matches the processor's current interpolation; ids are the
    // index into interpolationChoices plus 1.
    for (int i = 0; i < 3; ++i)
        if (interpolationChoices[i] == audioProcessor.getInterpolation())
            interpolationBox.setSelectedId (i + 1, juce::dontSendNotification);
    interpolationBox.onChange = [this]
    {
        // Id 0 means nothing is selected, and then the processor is left as it is.
        if (const int id = interpolationBox.getSelectedId(); id > 0)
            audioProcessor.setInterpolation (interpolationChoices[id - 1]);
    };
    content.addAndMakeVisible (interpolationBox);

    // The size menu's ids are the percentages themselves, so resized() can select an item straight
    // from the current percent.
    for (const int percent : sizeChoices)
        sizeBox.addItem (juce::String (percent) + " %", percent);
    sizeBox.setTooltip (tr ("Tamaño de la ventana (también se puede arrastrar su esquina)."));
    sizeBox.onChange = [this]
    {
        // The selected id is 0 while resized() shows a percentage that is not in the menu as plain
        // text; nothing changes then.
        if (const int percent = sizeBox.getSelectedId(); percent > 0)
        {
            // A size chosen here is saved at once, whereas a corner drag is saved only by the
            // destructor.
            setUserScale (percent / 100.0);
            settings.setWindowScale (percent / 100.0);
        }
    };
    content.addAndMakeVisible (sizeBox);

    partsToggle.setButtonText (tr ("Vista de partes"));
    partsToggle.setColour (juce::ToggleButton::textColourId, lightText);
    partsToggle.setColour (juce::ToggleButton::tickColourId, accent);
    // The toggle only informs the processor. The panels switch when showPartsMode() reads the
    // processor's mode on the next tick or change message.
    partsToggle.onClick = [this]
    { audioProcessor.setPartsMode (partsToggle.getToggleState()); };
    content.addAndMakeVisible (partsToggle);
    // Added hidden; showPartsMode() decides whether it is visible.
    content.addChildComponent (partsView);
}

// Parts mode shows the sixteen parts where the browser and the knobs are.
void QuenvarAudioProcessorEditor::showPartsMode (bool partsMode)
{
    // The toggle is synchronised on every call without notification, so a mode changed through the
    // processor shows up without running onClick again.
    partsToggle.setToggleState (partsMode, juce::dontSendNotification);
    // Returns early when the view is already in the requested mode, so the timer's call on every
    // tick costs almost nothing.
    if (partsView.isVisible() == partsMode)
        return;
    partsView.setVisible (partsMode);
    browser.setVisible (! partsMode);
    for (auto* control : parameterControls())
    {
        control->slider.setVisible (! partsMode);
        control->label.setVisible (! partsMode);
    }
}

void QuenvarAudioProcessorEditor::setUpBrowserAndMeter()
{
    browser.onChoose = [this] (int position)
    { audioProcessor.selectPreset (position); };
    // When the browser calls onLeave, the window takes keyboard focus back so typed letters play
    // notes again.
    browser.onLeave = [this]
    { giveKeysBackToPlaying(); };
    content.addAndMakeVisible (browser);
    content.addAndMakeVisible (meter);
}

void QuenvarAudioProcessorEditor::setUpParameterControl (ParameterControl& control, const ParameterDefinition& definition)
{
    // The slider is bound to a parameter only when the state has one with that id; otherwise it is
    // shown but drives nothing.
    if (audioProcessor.getParameterState().getParameter (definition.id) != nullptr)
        control.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.getParameterState(), definition.id, control.slider);

    auto& slider = control.slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 18);
    // The suffix in the parameter table is UTF-8 text, so it is decoded with fromUTF8.
    slider.setTextValueSuffix (juce::String::fromUTF8 (definition.suffix));
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
    slider.setColour (juce::Slider::thumbColourId, accent);
    slider.setColour (juce::Slider::textBoxTextColourId, lightText);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    slider.setColour (juce::Label::textColourId, lightText);

    control.label.setText (tr (definition.caption), juce::dontSendNotification);
    control.label.setJustificationType (juce::Justification::centred);
    control.label.setColour (juce::Label::textColourId, dimText);

    content.addAndMakeVisible (slider);
    content.addAndMakeVisible (control.label);
}

void QuenvarAudioProcessorEditor::setUpKeyboardAndHint()
{
    // The range 21..108 covers the 88 piano keys. With the key width set in layOutContent(), all
    // of their white keys fit.
    keyboard.setAvailableRange (21, 108);
    keyboard.setLowestVisibleKey (21);
    content.addAndMakeVisible (keyboard);

    hintLabel.setText (tr ("Teclado del ordenador: A..L = notas, Z/X = octava"), juce::dontSendNotification);
    hintLabel.setJustificationType (juce::Justification::centredRight);
    hintLabel.setColour (juce::Label::textColourId, dimText);
    content.addAndMakeVisible (hintLabel);
}

void QuenvarAudioProcessorEditor::setUpDownloadControls()
{
    downloadButton.onClick = [this]
    { downloadButtonClicked(); };
    // Hidden at first. The first timer tick shows it and lays out again to make room for it.
    content.addChildComponent (downloadButton);

    progressBar.setColour (juce::ProgressBar::foregroundColourId, accent);
    progressBar.setPercentageDisplay (false);
    // Shown only while the downloader is busy; timerCallback() switches its visibility.
    content.addChildComponent (progressBar);
}

// Pointers to the knobs in table order, so loops can handle each control without indexing knobs.
std::array<QuenvarAudioProcessorEditor::ParameterControl*, numParameters> QuenvarAudioProcessorEditor::parameterControls()
{
    std::array<ParameterControl*, numParameters> controls {};
    for (size_t i = 0; i < numParameters; ++i)
        controls[i] = &knobs[i];
    return controls;
}

void QuenvarAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (separatorColour);
    // The rule under the status line, inside the margin of layOutContent(),
    // drawn at the content's scale; the instrument row starting just above
    // it covers it on the left.
    g.addTransform (content.getTransform());
    // The line is drawn in designed coordinates. The instrument row runs from y 82 (16 + 34 + 6 +
    // 18 + 8) to 112, so a line at 84 lies under its left-hand controls.
    g.drawLine (16.0f, 84.0f, (float) designedWidth - 16.0f, 84.0f, 1.0f);
}

void QuenvarAudioProcessorEditor::setUserScale (double scale)
{
    // The scale is clamped to the user range first, then multiplied by the desktop factor. For
    // example, with a desktop factor of 1.5, a scale of 1 gives a window 1.5 times the designed
    // size.
    scale = juce::jlimit (UserSettings::smallestWindowScale, UserSettings::largestWindowScale, scale);
    setSize (juce::roundToInt (designedWidth * scale * desktopScale), juce::roundToInt (designedHeight * scale * desktopScale));
}

double QuenvarAudioProcessorEditor::getUserScale() const
{
    // The inverse of setUserScale(): at a desktop factor of 1.5, a window 1.5 × designedWidth wide
    // reads as 1.0. Only the width is consulted.
    return (double) getWidth() / (designedWidth * desktopScale);
}

// The content keeps its designed layout and is stretched to the window: a
// fixed-aspect frame scales it evenly, and a host that forces another shape
// still gets every pixel painted, never a blank strip.
void QuenvarAudioProcessorEditor::resized()
{
    // Separate x and y factors: with the fixed aspect ratio they are equal, and under a
    // host-forced shape the content is stretched unevenly instead of leaving blank space.
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / designedWidth,
                                                        (float) getHeight() / designedHeight));
    layOutContent();

    // The box follows the actual size. A menu percentage is selected; any other value, such as 137
    // after a corner drag, is shown as text with no item selected.
    const int percent = juce::roundToInt (getUserScale() * 100.0);
    if (sizeBox.getSelectedId() != percent)
    {
        if (std::find (std::begin (sizeChoices), std::end (sizeChoices), percent) != std::end (sizeChoices))
            sizeBox.setSelectedId (percent, juce::dontSendNotification);
        else
            sizeBox.setText (juce::String (percent) + " %", juce::dontSendNotification);
    }
}

void QuenvarAudioProcessorEditor::layOutContent()
{
    // A 16-pixel margin all round; rows are separated by small gaps.
    auto area = content.getLocalBounds().reduced (16);

    // Title row: 34 pixels hold the 24-point title. The button widths fit
    // their longest caption in either language ("Volver a descargar
    // sonidos"); the language box is a standard 26-pixel box centred in it.
    auto top = area.removeFromTop (34);
    loadButton.setBounds (top.removeFromRight (160));
    top.removeFromRight (8);
    // The download button takes room only once it is visible; timerCallback() lays out again when
    // it first appears.
    if (downloadButton.isVisible())
    {
        downloadButton.setBounds (top.removeFromRight (190));
        top.removeFromRight (8);
    }
    languageBox.setBounds (top.removeFromRight (160).withSizeKeepingCentre (160, 26));
    // The title takes whatever width the buttons and the language box leave.
    titleLabel.setBounds (top);

    // Status row: one line of the default font; while a download runs, a
    // thin bar on the right shows its progress and the text makes room.
    area.removeFromTop (6);
    auto row = area.removeFromTop (18);
    const auto fullStatusRow = row;
    // The bar is placed even while hidden, so it is ready when shown. The text gives up 240 + 12
    // pixels only while the bar is visible.
    progressBar.setBounds (row.removeFromRight (240).withSizeKeepingCentre (240, 8));
    if (progressBar.isVisible())
    {
        row.removeFromRight (12);
        statusLabel.setBounds (row);
    }
    else
    {
        statusLabel.setBounds (fullStatusRow);
    }

    // Instrument row: the caption's width, then a box wide enough for long
    // program names with their bank numbers.
    area.removeFromTop (8);
    row = area.removeFromTop (30);
    instrumentLabel.setBounds (row.removeFromLeft (90));
    instrumentBox.setBounds (row.removeFromLeft (430));
    row.removeFromLeft (16);
    interpolationBox.setBounds (row.removeFromLeft (170));
    row.removeFromLeft (8);
    sizeBox.setBounds (row.removeFromLeft (80));
    row.removeFromLeft (8);
    // The parts toggle takes the rest of the row.
    partsToggle.setBounds (row);

    // Middle: the browser on the left; the knobs, centred in the height
    // left of it, a 20-pixel caption over each knob and its value box.
    area.removeFromTop (8);
    auto middle = area.removeFromTop (300);
    // The parts view covers the whole middle band, browser and knobs together, since
    // showPartsMode() hides both of those while it is shown.
    partsView.setBounds (middle);
    browser.setBounds (middle.removeFromLeft (300));
    middle.removeFromLeft (16);
    // The knobs get a 200-pixel band centred vertically in the 300-pixel middle.
    layOutControls (middle.withSizeKeepingCentre (middle.getWidth(), 200));

    // The hint and, at its right, the meter.
    area.removeFromTop (8);
    row = area.removeFromTop (36);
    meter.setBounds (row.removeFromRight (240).withSizeKeepingCentre (240, 32));
    row.removeFromRight (16);
    // The hint is one 16-pixel line centred in the 36-pixel row, beside the 32-pixel meter.
    hintLabel.setBounds (row.withSizeKeepingCentre (row.getWidth(), 16));

    // The keyboard takes what remains: its keys scale to the height given.
    area.removeFromTop (4);
    keyboard.setBounds (area);
    // The key width follows the area's width, so the white keys of the full 88-key range fill it
    // at any window scale.
    keyboard.setKeyWidth ((float) area.getWidth() / whiteKeysShown);
}

void QuenvarAudioProcessorEditor::layOutControls (juce::Rectangle<int> controlArea)
{
    // Integer division: any remainder pixels are left unused at the right. Each column is then
    // narrowed by 6 pixels on each side, and the label takes the top 20 pixels.
    const int columnWidth = controlArea.getWidth() / (int) numParameters;
    for (auto* control : parameterControls())
    {
        auto column = controlArea.removeFromLeft (columnWidth).reduced (6, 0);
        control->label.setBounds (column.removeFromTop (20));
        control->slider.setBounds (column);
    }
}

void QuenvarAudioProcessorEditor::timerCallback()
{
    auto& downloader = audioProcessor.getDownloader();
    const int state = (int) downloader.getState();
    const bool busy = downloader.isBusy();
    const bool installed = audioProcessor.hasInstalledBank();

    // One button serves three purposes: cancelling while busy, re-downloading when a bank is
    // installed, and downloading otherwise.
    downloadButton.setButtonText (busy        ? tr ("Cancelar descarga")
                                  : installed ? tr ("Volver a descargar sonidos")
                                              : tr ("Descargar sonidos"));

    // Shown on the first tick, which the constructor runs at once, and laid out again because the
    // title row makes room for it only while it is visible.
    if (! downloadButton.isVisible())
    {
        downloadButton.setVisible (true);
        layOutContent();
    }
    // The layout is redone only when visibility changes, since the status text's width depends on
    // the bar.
    if (progressBar.isVisible() != busy)
    {
        progressBar.setVisible (busy);
        layOutContent();
    }

    if (busy)
    {
        // Searching and verifying have no fraction to show, so downloadProgress is set to -1 for
        // them.
        const bool indeterminate = state == (int) DownloadState::searching || state == (int) DownloadState::verifying;
        downloadProgress = indeterminate ? -1.0 : downloader.getProgress();
        // While busy, the status line shows the download's own text in the accent colour.
        statusLabel.setText (downloadStatusText(), juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, accent);
    }

    auto& watch = audioProcessor.getPlayingWatch();
    // The meter and the key shading are refreshed on every tick.
    meter.update (watch.takePeak(), watch.soundingVoices(), watch.lateBlocks());
    refreshKeyboardShading();
    // Parts mode is polled here as well as on change messages; showPartsMode() returns early when
    // nothing has changed.
    showPartsMode (audioProcessor.isPartsMode());
    if (partsView.isVisible())
        partsView.refresh();

    // Everything below runs only when the state changes, once per change.
    if (state == lastDownloadState)
        return;
    lastDownloadState = state;
    reactToDownloadState (state);
}

void QuenvarAudioProcessorEditor::reactToDownloadState (int newState)
{
    // The processor opens an installed bank itself and tells the window
    // with a change message; here the download's own notice ends.
    if (newState == (int) DownloadState::installed)
    {
        // The notice is cleared so that refreshStatus() falls through to the newly opened bank.
        notice.clear();
        refreshStatus();
        refreshInstrumentBox();
    }
    else if (newState == (int) DownloadState::failed || newState > (int) DownloadState::cancelled)
    {
        // A failure, or any state numbered after cancelled, stays in the line as a notice until a
        // load succeeds or a new download starts.
        notice = downloadStatusText();
        refreshStatus();
    }
    else if (newState == (int) DownloadState::cancelled)
    {
        // Said once, so that a press of Cancel visibly took effect; the next
        // refresh of the line shows the bank again.
        notice = downloadStatusText();
        refreshStatus();
        notice.clear();
    }
}

juce::String QuenvarAudioProcessorEditor::downloadStatusText() const
{
    const auto& downloader = audioProcessor.getDownloader();
    // Gathers the downloader's state, error, byte counts and progress for the shared text function
    // in DownloadStatusText.h.
    return quenvar::downloadStatusText (downloader.getState(),
                                        downloader.getError(),
                                        downloader.getDownloadedBytes(),
                                        downloader.getTotalBytes(),
                                        downloader.getProgress());
}

void QuenvarAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A change message may bring a new bank, preset or mode, so the list, the status and the parts
    // view are all brought up to date.
    refreshInstrumentBox();
    refreshStatus();
    showPartsMode (audioProcessor.isPartsMode());
}

void QuenvarAudioProcessorEditor::refreshStatus()
{
    // A notice, such as a failed load, a download failure or the language note, outranks
    // everything else and is shown in the warning colour.
    if (notice.isNotEmpty())
    {
        statusLabel.setText (notice, juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, warningText);
        return;
    }

    if (const auto error = audioProcessor.getDownloadedBankError(); error != BankError::none)
    {
        statusLabel.setText (bankErrorText (error), juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, warningText);
        return;
    }

    if (const auto missing = audioProcessor.getMissingBankName(); missing.isNotEmpty())
    {
        statusLabel.setText (tr ("No se encuentra el banco del proyecto:") + " " + missing, juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, warningText);
        return;
    }

    if (const auto bank = audioProcessor.getCurrentBank())
    {
        const auto name = juce::File (bank->path).getFileName();
        // The bank's file or folder name, a separator and the program count, shown in the dim
        // colour as the normal case.
        statusLabel.setText (name + tr ("  \xe2\x80\xa2  ") + juce::String (audioProcessor.getNumPrograms()) + tr (" instrumentos"),
                             juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, dimText);
        return;
    }

    // Reached only with no notice, no error, no missing bank and no bank loaded.
    statusLabel.setText (tr ("Sin sonidos: pulsa \"Descargar sonidos\" (o carga un .sf2 o .sfz tuyo)"), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, warningText);
}

void QuenvarAudioProcessorEditor::refreshInstrumentBox()
{
    // Cleared without notification, so rebuilding the list does not call instrumentChosen() and
    // reselect a preset.
    instrumentBox.clear (juce::dontSendNotification);

    // The window's own labels carry bank and program; the program names
    // hosts see stay as they are.
    const auto bank = audioProcessor.getCurrentBank();
    std::vector<PresetEntry> entries;
    if (bank != nullptr)
        entries = bank->presets;
    InstrumentIndex labels;
    labels.setEntries (entries);

    const int count = audioProcessor.getNumPrograms();
    for (int i = 0; i < count; ++i)
    {
        // Each item takes the bank's label from InstrumentIndex where one exists, otherwise the
        // processor's program name, and "Preset n" when both are empty. Ids are the index plus 1,
        // since id 0 means no selection.
        auto text = i < labels.size() ? labels.label (i) : audioProcessor.getProgramName (i);
        if (text.isEmpty())
            text = "Preset " + juce::String (i);
        instrumentBox.addItem (text, i + 1);
    }

    const int selected = audioProcessor.getSelectedPreset();
    instrumentBox.setSelectedId (selected + 1, juce::dontSendNotification);
    // With no bank the box stays visible but disabled, showing its "no SoundFont" text.
    instrumentBox.setEnabled (bank != nullptr);
    juce::StringArray partLabels;
    for (int i = 0; i < labels.size(); ++i)
        partLabels.add (labels.label (i));
    // The parts view receives only the labels InstrumentIndex provides, not the fallback names.
    partsView.setInstruments (partLabels);
    browser.setEntries (std::move (entries), selected);
    // Shading is refreshed here too, because a new bank or preset brings different regions.
    refreshKeyboardShading();
}

void QuenvarAudioProcessorEditor::refreshKeyboardShading()
{
    // The keys are read again only when the instrument's regions change (a
    // large SFZ instrument has thousands); the keyswitch in effect, on every
    // tick.
    const auto bank = audioProcessor.getCurrentBank();
    const auto* regions = bank != nullptr ? &bank->regionsForPreset (audioProcessor.getSelectedPreset()) : nullptr;
    // The cache key is the bank pointer, the regions' address and their count. A change in any of
    // them rebuilds the playable keys; otherwise the cached keys are reused.
    if (bank != shadedBank || regions != shadedRegions || (regions != nullptr && regions->size() != shadedRegionCount))
    {
        shadedBank = bank;
        shadedRegions = regions;
        shadedRegionCount = regions != nullptr ? regions->size() : 0;
        shadedKeys = regions != nullptr ? PlayableKeys::of (*regions) : PlayableKeys();
    }
    const auto& watch = audioProcessor.getPlayingWatch();
    // The keyswitch in effect is chosen from the time each key was last struck, as reported by the
    // playing watch.
    keyboard.show (shadedKeys, shadedKeys.activeSwitch ([&watch] (int key)
                                                        { return watch.lastStrike (key); }));
}

void QuenvarAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    giveKeysBackToPlaying();
}

void QuenvarAudioProcessorEditor::giveKeysBackToPlaying()
{
    // Focus goes to the window itself, whose keyPressed() turns letters into notes.
    grabKeyboardFocus();
}

void QuenvarAudioProcessorEditor::instrumentChosen()
{
    const int id = instrumentBox.getSelectedId();
    // Item ids are preset indices plus 1; id 0, meaning nothing is selected, is ignored.
    if (id > 0)
        audioProcessor.selectPreset (id - 1);
}

void QuenvarAudioProcessorEditor::languageChosen()
{
    const int item = languageBox.getSelectedId();
    // Item 1, and anything else that is not 2 or 3, becomes "auto".
    const juce::String code = item == 2 ? "es" : item == 3 ? "en"
                                                           : "auto";

    writeLanguageSetting (code);

    // The note is shown once and then cleared, so the next refresh of the status line shows the
    // bank again.
    notice = languageChangeNote (code);
    refreshStatus();
    notice.clear();
}

void QuenvarAudioProcessorEditor::loadButtonClicked()
{
    const auto profile = platform::profileFolder();
    const auto startFolder = profile == juce::File() ? juce::File ("/Documents") : profile.getChildFile ("Documents");

    // The chooser is kept in a member because launchAsync returns at once, and the chooser must
    // outlive the dialog until its callback runs.
    fileChooser = std::make_unique<juce::FileChooser> (tr ("Selecciona un banco de sonido (.sf2 o .sfz)"), startFolder, "*.sf2;*.sfz");
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              { fileChosen (chooser); });
}

void QuenvarAudioProcessorEditor::fileChosen (const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    // A cancelled chooser gives an empty path. A chosen folder is refused here, although a dropped
    // folder is accepted by isBankFile().
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    loadChosen (file);
}

bool QuenvarAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only a single dropped item is taken, and only one that isBankFile() accepts.
    return files.size() == 1 && isBankFile (juce::File (files[0]));
}

void QuenvarAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        loadChosen (juce::File (files[0]));
}

// What the load button's chooser and a drop both do with a bank.
void QuenvarAudioProcessorEditor::loadChosen (const juce::File& file)
{
    // A path that no longer exists is ignored without a notice.
    if (! file.exists())
        return;

    BankError error;
    // Success clears any earlier notice; a failure shows the error's text in its place.
    if (audioProcessor.loadFile (file, error))
        notice.clear();
    else
        notice = bankErrorText (error);

    refreshStatus();
    refreshInstrumentBox();
}

void QuenvarAudioProcessorEditor::downloadButtonClicked()
{
    auto& downloader = audioProcessor.getDownloader();
    // The same button starts and cancels, depending on isBusy().
    if (downloader.isBusy())
    {
        downloader.cancel();
    }
    else
    {
        // Starting a new download clears the previous failure notice.
        notice.clear();
        downloader.start();
    }
    // The tick runs at once, so the button text and bar change with the press rather than up to 40
    // ms later.
    timerCallback();
}

bool QuenvarAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();

    // Z and X step the octave within lowestKeyboardOctave..highestKeyboardOctave and are consumed
    // even when already at a limit.
    if (character == 'Z' || character == 'z')
    {
        keyboardOctave = std::max (keyboardOctave - 1, lowestKeyboardOctave);
        return true;
    }
    if (character == 'X' || character == 'x')
    {
        keyboardOctave = std::min (keyboardOctave + 1, highestKeyboardOctave);
        return true;
    }

    // Characters outside the layout return false, leaving the key for the host or other
    // components.
    const int offset = keyLayoutOffset (character);
    if (offset < 0)
        return false;

    // For example, at octave 4, "a" (offset 0) plays 0 + 48 + 12 = 60 and "k" (offset 12) plays
    // 72.
    const int note = keyLayoutNote (offset, keyboardOctave);
    // Held keys are matched by the upper-case character, the same code keyStateChanged() asks the
    // platform about, so "a" and "A" count as one key.
    const int keyCode = (int) juce::CharacterFunctions::toUpperCase (character);

    for (const auto& held : heldKeys)
        if (held.keyCode == keyCode)
            return true; // an automatic repeat of a key already sounding

    heldKeys.add ({ keyCode, note });
    // Notes go through the processor's keyboard state on MIDI channel 1 at full velocity. The note
    // stored with the key is the one later released, even if the octave changes while it is held.
    audioProcessor.getKeyboardState().noteOn (1, note, 1.0f);
    return true;
}

bool QuenvarAudioProcessorEditor::keyStateChanged (bool isKeyDown)
{
    // Only releases matter here; presses are handled by keyPressed().
    if (isKeyDown)
        return false;

    // Walks backwards so that removing an entry does not skip the next one.
    for (int i = heldKeys.size(); --i >= 0;)
    {
        const auto held = heldKeys.getReference (i);
        // A held key the platform still reports as down keeps sounding; the others get their
        // note-off and are forgotten.
        if (platform::isKeyCurrentlyDown (held.keyCode))
            continue;
        audioProcessor.getKeyboardState().noteOff (1, held.note, 0.0f);
        heldKeys.remove (i);
    }
    // Returns false so that other components still see the key change.
    return false;
}
} // namespace quenvar

/*
 * Checks the exact message bankErrorText gives, in Spanish and in English, for each way a chosen
 * file or folder can fail to load. The failures table pairs a builder for a broken input with its
 * two expected texts. Each builder either writes files through SfzFixture or writes the one-sine
 * SoundFont from Sf2Writer after a damage step. Each row is loaded through the processor in the
 * fixture's WrapperRig, and englishUi is set before each lookup; the fixture's destructor restores
 * the flag. Two further tests cover the empty and general texts, and check that every error code
 * has its own text with an English pair.
 */
#include "processor/BankErrorText.h"
#include "LoadingRig.h"
#include "language/Language.h"
#include "language/TextTable.h"
#include "support/Sf2Writer.h"
#include "support/SfzFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// The text the window shows, in the current language, when a chosen file
// will not load.
juce::String shownText (QuenvarAudioProcessor& processor, const juce::File& file)
{
    // Starts as none, so the text reflects only what this load reports.
    auto error = BankError::none;
    if (processor.loadFile (file, error))
        return "(loaded)";
    return bankErrorText (error);
}

Sf2Writer oneSineSoundFont()
{
    // The smallest complete bank: one sample, one instrument and one preset, from which every
    // damaged copy starts.
    Sf2Writer sf2;
    const int sample = sf2.addSample (std::vector<int16_t> (400, 1000), 44100, 60, 100, 300);
    const int instrument = sf2.addInstrument ("Sine", { { Sf2Writer::sample (sample) } });
    sf2.addPreset ("Sine", 0, 0, { { Sf2Writer::instrument (instrument) } });
    return sf2;
}

void putU16 (juce::MemoryBlock& block, size_t offset, int value)
{
    // Low byte first, then high byte, as SoundFont fields are stored: 5 becomes the bytes 5 and 0,
    // and 300 becomes 44 and 1.
    block[offset] = (char) (value & 0xff);
    block[offset + 1] = (char) ((value >> 8) & 0xff);
}

// Writes a damaged copy of the one-sine SoundFont.
std::function<juce::File (const SfzFixture&)> damagedSoundFont (const char* name, std::function<void (Sf2Writer&)> damage)
{
    // Captures name and damage by value so the builder can run after damagedSoundFont returns. The
    // damage is applied before writing, so each row writes its own freshly broken file.
    return [name, damage] (const SfzFixture& fixture)
    {
        auto sf2 = oneSineSoundFont();
        damage (sf2);
        const auto file = fixture.folder().getChildFile (name);
        sf2.writeTo (file);
        return file;
    };
}

// what labels the row in failure output; make builds the input inside the fixture's folder and
// returns its path.
struct Failure
{
    const char* what;
    std::function<juce::File (const SfzFixture&)> make;
    const char* spanish;
    const char* english;
};

// Shared texts, because several rows end in the same error.
const char* const cannotReadEs = "No se pudo leer el archivo.";
const char* const cannotReadEn = "The file could not be read.";
const char* const notSoundFontEs = "El archivo no es un SoundFont valido (.sf2).";
const char* const notSoundFontEn = "The file is not a valid SoundFont (.sf2).";
const char* const missingChunksEs = "SoundFont incompleto: faltan chunks obligatorios.";
const char* const missingChunksEn = "Incomplete SoundFont: required chunks are missing.";
const char* const corruptHeadersEs = "SoundFont invalido: registros de cabecera corruptos.";
const char* const corruptHeadersEn = "Invalid SoundFont: corrupt header records.";
const char* const corruptZonesEs = "SoundFont invalido: indices de zona corruptos.";
const char* const corruptZonesEn = "Invalid SoundFont: corrupt zone indices.";
const char* const noPresetsEs = "El SoundFont no contiene presets.";
const char* const noPresetsEn = "The SoundFont has no presets.";
const char* const noSfzEs = "La carpeta no tiene ningun .sfz.";
const char* const noSfzEn = "The folder has no .sfz files.";
const char* const noRegionEs = "El banco SFZ no tiene ninguna region que se pueda tocar.";
const char* const noRegionEn = "The SFZ bank has no playable region.";

// Every way a chosen file or folder fails to load, with the exact bytes the
// user reads in each language.
const std::vector<Failure>& failures()
{
    // Built once on the first call. The rows at 15 and 16 bytes mark the line between the two
    // errors: the 15-byte cut is expected to read as no SoundFont at all, and the 16-byte cut as a
    // SoundFont missing chunks. A missing .sf2 gives the read error, while an empty file or text
    // gives not-a-SoundFont.
    static const std::vector<Failure> table {
        { "a .sf2 that does not exist", [] (const SfzFixture& f)
          { return f.folder().getChildFile ("gone.sf2"); },
          cannotReadEs,
          cannotReadEn },
        { "an empty file", [] (const SfzFixture& f)
          { auto file = f.folder().getChildFile ("empty.sf2"); file.create(); return file; },
          notSoundFontEs,
          notSoundFontEn },
        { "plain text, not RIFF", [] (const SfzFixture& f)
          { return f.write ("notes.sf2", "just some words"); },
          notSoundFontEs,
          notSoundFontEn },
        { "cut inside the RIFF header", damagedSoundFont ("cut15.sf2", [] (Sf2Writer& w)
                                                          { w.truncateAt = 15; }),
          notSoundFontEs,
          notSoundFontEn },
        { "a RIFF form other than sfbk", damagedSoundFont ("form.sf2", [] (Sf2Writer& w)
                                                           { w.formType = "WAVE"; }),
          notSoundFontEs,
          notSoundFontEn },
        { "only the RIFF header", damagedSoundFont ("cut16.sf2", [] (Sf2Writer& w)
                                                    { w.truncateAt = 16; }),
          missingChunksEs,
          missingChunksEn },
        { "truncated inside pdta", damagedSoundFont ("cutpdta.sf2", [] (Sf2Writer& w)
                                                     { w.truncateAt = (int64_t) w.toMemory().getSize() - 30; }),
          missingChunksEs,
          missingChunksEn },
        { "no sample data", damagedSoundFont ("nosmpl.sf2", [] (Sf2Writer& w)
                                              { w.omittedChunks.insert ("smpl"); }),
          missingChunksEs,
          missingChunksEn },
        { "an empty preset table", damagedSoundFont ("phdr.sf2", [] (Sf2Writer& w)
                                                     {
                                                          auto phdr = w.buildChunk ("phdr");
                                                          // A zero-length preset table is expected to report
                                                          // corrupt header records, not an empty bank.
                                                          phdr.setSize (0);
                                                          w.replacedChunks["phdr"] = phdr; }),
          corruptHeadersEs,
          corruptHeadersEn },
        { "a preset bag past the generators", damagedSoundFont ("pbag.sf2", [] (Sf2Writer& w)
                                                                {
                                                                     auto pbag = w.buildChunk ("pbag");
                                                                     // Writes 3 into the 16-bit field at byte 4 of the
                                                                     // pbag chunk. The row expects that index to reach
                                                                     // past the generators and report corrupt zones.
                                                                     putU16 (pbag, 4, 3);
                                                                     w.replacedChunks["pbag"] = pbag; }),
          corruptZonesEs,
          corruptZonesEn },
        { "the only preset's bags past the bag table", damagedSoundFont ("bags.sf2", [] (Sf2Writer& w)
                                                                         {
                                                                              auto phdr = w.buildChunk ("phdr");
                                                                              // 38 + 24 is byte 62 of phdr. The row expects a 5
                                                                              // there to send the only preset's bags past the bag
                                                                              // table, which reads as no presets rather than
                                                                              // corrupt zones.
                                                                              putU16 (phdr, 38 + 24, 5);
                                                                              w.replacedChunks["phdr"] = phdr; }),
          noPresetsEs,
          noPresetsEn },
        { "an empty folder", [] (const SfzFixture& f)
          { auto folder = f.folder().getChildFile ("Empty"); folder.createDirectory(); return folder; },
          noSfzEs,
          noSfzEn },
        { "a folder with only a .sf2", [] (const SfzFixture& f)
          {
              // A folder holding only a SoundFont is still read as a folder without any .sfz, not
              // as that SoundFont.
              const auto folder = f.folder().getChildFile ("OnlySoundFont");
              folder.createDirectory();
              oneSineSoundFont().writeTo (folder.getChildFile ("bank.sf2"));
              return folder;
          },
          noSfzEs,
          noSfzEn },
        { "a folder whose .sfz has no sample", [] (const SfzFixture& f)
          { return f.write ("Mute/Nothing.sfz", "<region> lokey=60\n").getParentDirectory(); },
          noRegionEs,
          noRegionEn },
        { "an .sfz file whose folder has no playable region", [] (const SfzFixture& f)
          { return f.write ("Silent/Only.sfz", "<group> volume=-3\n"); },
          noRegionEs,
          noRegionEn },
    };
    return table;
}

struct BankErrorText : ::testing::Test
{
    // Saved before any test body changes the flag, and restored in the destructor.
    bool savedLanguage = englishUi.load();
    SfzFixture fixture;
    WrapperRig rig;

    ~BankErrorText() override { englishUi.store (savedLanguage); }
};
} // namespace

TEST_F (BankErrorText, EveryFailureShowsItsExactTextInBothLanguages)
{
    for (const auto& failure : failures())
    {
        const auto file = failure.make (fixture);

        // shownText calls loadFile again for each language, so every failure must give the same
        // error on a second attempt.
        englishUi.store (false);
        EXPECT_EQ (shownText (rig.processor, file), juce::String::fromUTF8 (failure.spanish)) << failure.what;
        englishUi.store (true);
        EXPECT_EQ (shownText (rig.processor, file), juce::String::fromUTF8 (failure.english)) << failure.what;
    }
    // After all those failed loads the processor still holds no bank.
    EXPECT_EQ (rig.processor.getCurrentBank(), nullptr) << "no failure loads anything";
}

TEST_F (BankErrorText, NoErrorHasNoTextAndAnUnknownOneTheGeneralText)
{
    for (const bool english : { false, true })
    {
        englishUi.store (english);
        EXPECT_EQ (bankErrorText (BankError::none), "");
        // 99 is expected to fall outside the named codes, so it gets the general text in each
        // language.
        EXPECT_EQ (bankErrorText ((BankError) 99), english ? "Could not load the SoundFont." : "Error al cargar el SoundFont.");
    }
}

// Every code is worded, and every Spanish wording has its English pair: a
// code added without its words fails here.
TEST_F (BankErrorText, EveryCodeHasItsOwnTranslatedText)
{
    englishUi.store (false);
    std::set<juce::String> seen;
    // Walks the codes from 1 up to noPlayableRegion, so that value must stay the last and the
    // codes contiguous. 0 is skipped because none has no text.
    for (int code = 1; code <= (int) BankError::noPlayableRegion; ++code)
    {
        const auto spanish = bankErrorText ((BankError) code);
        // The count must be exactly 1: the Spanish wording must be a key of the text table, which
        // is what gives it an English pair.
        EXPECT_EQ (textPairs().count (spanish.toStdString()), 1u) << code;
        EXPECT_NE (spanish, bankErrorText ((BankError) 99)) << code;
        // insert sets second to false when the wording was already seen, catching two codes that
        // share one text.
        EXPECT_TRUE (seen.insert (spanish).second) << "two codes share " << spanish;
    }
}

/*
 * Checks the ".instalado" marker a successful installation writes into the bank folder. It checks
 * the exact bytes (CR LF line ends, no byte order mark, field order and indent) and the local time
 * stamp with its offset. It also checks how id and version are copied from the catalogue entry,
 * and that the marker replaces both an earlier marker and one shipped in the archive.
 */
#include "InstallRun.h"
#include "download/InstallationMarker.h"

#include <gtest/gtest.h>

#include <regex>

namespace quenvar::test
{
namespace
{
juce::String markerBytes (const juce::File& bankFolder)
{
    juce::MemoryBlock data;
    bankFolder.getChildFile (".instalado").loadFileAsData (data);
    return data.toString();
}

TEST (InstallationMarker, IsWrittenAsCrLfJsonWithoutByteOrderMark)
{
    InstallSandbox box;
    ASSERT_EQ (installArchive (box, zipWithBuilder ({ { "a.sfz", "x" } })).result, InstallResult::ok);

    const auto text = markerBytes (box.paths().bankFolder);
    // A leading '{' also rules out a UTF-8 byte order mark before it.
    ASSERT_TRUE (text.startsWithChar ('{'));
    // Once every CR LF pair is removed, any CR or LF that remains is a bare line end.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";

    const juce::String lines[] = { "{", "  \"id\": \"norvane-orquesta\",", "  \"version\": \"2.1.0\",",
                                   "  \"sha256\": \"" + digest + "\",", "  \"instalado\": \"" };
    juce::String expectedStart;
    for (const auto& line : lines)
        expectedStart << line << (line.endsWith ("\"instalado\": \"") ? "" : "\r\n");
    EXPECT_TRUE (text.startsWith (expectedStart)) << text;
    EXPECT_TRUE (text.endsWith ("\"\r\n}")) << text;
}

TEST (InstallationMarker, StampsTheLocalTimeInIso8601WithItsOffset)
{
    InstallSandbox box;
    // One second of slack on each side, since the stamp is cut to milliseconds and may fall at
    // either edge.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);
    ASSERT_EQ (installArchive (box, zipWithBuilder ({ { "a.sfz", "x" } })).result, InstallResult::ok);
    const auto after = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1);

    const auto stamp = juce::JSON::parse (markerBytes (box.paths().bankFolder))["instalado"].toString();
    // Date, time with milliseconds, then either Z or a signed hh:mm offset.
    const std::regex iso (R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(Z|[+-]\d{2}:\d{2}))");
    EXPECT_TRUE (std::regex_match (stamp.toStdString(), iso)) << stamp;

    const auto when = juce::Time::fromISO8601 (stamp);
    EXPECT_TRUE (when >= before && when <= after) << stamp;
}

TEST (InstallationMarker, CopiesIdAndVersionOfAnyTypeAndWritesNullForMissingOnes)
{
    const auto marker = [] (const char* entryJson)
    {
        return juce::JSON::parse (installationMarkerText (juce::JSON::parse (entryJson), digest, juce::Time::getCurrentTime()));
    };

    const auto copied = marker (R"({ "id": 7, "version": { "mayor": 2, "menor": [1, "b"] } })");
    // Non-string ids and nested versions pass through unchanged as JSON, not as strings.
    EXPECT_EQ (juce::JSON::toString (copied["id"], true), "7");
    EXPECT_EQ (juce::JSON::toString (copied["version"], true), R"({"mayor": 2, "menor": [1, "b"]})");

    const auto text = installationMarkerText (juce::JSON::parse ("{}"), digest, juce::Time::getCurrentTime());
    EXPECT_TRUE (text.contains ("\"id\": null,")) << text;
    EXPECT_TRUE (text.contains ("\"version\": null,")) << text;
}

TEST (InstallationMarker, ReplacesAnEarlierMarker)
{
    InstallSandbox box;
    // Padded to well over the new marker's length, so a write that failed to truncate would leave
    // text behind and break the parse.
    writeFiles (box.paths().bankFolder, { { ".instalado", std::string (5000, ' ') + "{ \"id\": \"viejo\" }" } });

    // The archive ships its own ".instalado"; the installer's marker must end up in its place.
    ASSERT_EQ (installArchive (box, zipWithBuilder ({ { ".instalado", "from the archive" }, { "a.sfz", "x" } })).result, InstallResult::ok);

    EXPECT_EQ (juce::JSON::parse (markerBytes (box.paths().bankFolder))["id"].toString(), "norvane-orquesta");
}
} // namespace
} // namespace quenvar::test

/*
 * Locates one plug-in bundle through the framework's own format code and keeps its description for
 * instantiation. find picks the VST3 or LV2 lookup by the folder's extension, and that lookup
 * stores the first type its format reports. createInstance builds from that stored description, so
 * it needs a successful find first. formatName is set as soon as a lookup starts, so isVst3
 * follows the extension even when the lookup fails.
 */
#include "PluginUnderTest.h"

namespace quenvar::validate
{
PluginUnderTest::PluginUnderTest (const juce::File& bundleToLoad) :
    bundle (bundleToLoad)
{
    formats.addFormat (new juce::VST3PluginFormat());
#if JUCE_PLUGINHOST_LV2
    // Without the framework's LV2 hosting, no registered format is named LV2, so findLv2 ends with
    // its "finds no plug-in" error.
    formats.addFormat (new juce::LV2PluginFormat());
#endif
}

bool PluginUnderTest::find (juce::String& error)
{
    // Both formats ship as folders, so a plain file is rejected before its extension is looked at.
    if (! bundle.isDirectory())
    {
        error = "no plug-in bundle at " + bundle.getFullPathName();
        return false;
    }
    if (bundle.hasFileExtension (".vst3"))
        return findVst3 (error);
    if (bundle.hasFileExtension (".lv2"))
        return findLv2 (error);

    error = "not a .vst3 or .lv2 bundle: " + bundle.getFullPathName();
    return false;
}

bool PluginUnderTest::findVst3 (juce::String& error)
{
    formatName = "VST3";
    // On Windows the framework's VST3 host finds the plug-in through the
    // library inside the bundle (Contents/x86_64-win/<name>.vst3), not
    // through the bundle folder.
    auto path = bundle.getFullPathName();
#if JUCE_WINDOWS
    const auto inner = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
    // When the inner library is missing, the bundle folder's own path is passed on unchanged.
    if (inner.existsAsFile())
        path = inner.getFullPathName();
#endif
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->getName() == formatName)
            format->findAllTypesForFile (found, path);

    if (found.isEmpty())
    {
        error = "the VST3 format finds no plug-in in " + bundle.getFullPathName();
        return false;
    }
    // A bundle may report several types; only the first is kept.
    description = *found.getFirst();
    return true;
}

bool PluginUnderTest::findLv2 (juce::String& error)
{
    formatName = "LV2";
    const auto uri = readLv2PluginUri (bundle);
    if (uri.isEmpty())
    {
        error = "manifest.ttl declares no plug-in in " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;
        // LV2 plug-ins are looked up by URI among the bundles of a search
        // path, as hosts do; the bundle's own folder is that path here.
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        // The URI stands where a file name would, and is matched among the bundles that the search
        // above made known in the parent folder.
        format->findAllTypesForFile (found, uri);
    }

    if (found.isEmpty())
    {
        error = "the LV2 format finds no plug-in <" + uri + "> in " + bundle.getFullPathName();
        return false;
    }
    description = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginUnderTest::createInstance (double sampleRate, int blockSize, juce::String& error)
{
    // Built from the description that the last successful find stored.
    return formats.createPluginInstance (description, sampleRate, blockSize, error);
}

juce::String readLv2PluginUri (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto declaration = manifest.indexOf ("a lv2:Plugin");
    if (declaration < 0)
        return {};

    const auto before = manifest.substring (0, declaration);
    const auto open = before.lastIndexOfChar ('<');
    const auto close = before.lastIndexOfChar ('>');
    if (open < 0 || close < open)
        return {};
    // Example: for manifest text "<urn:ex:synth> a lv2:Plugin", before is "<urn:ex:synth> ", open
    // is 0 and close is 13, giving urn:ex:synth. The nearest brackets before the first declaration
    // are used.
    return before.substring (open + 1, close);
}
} // namespace quenvar::validate

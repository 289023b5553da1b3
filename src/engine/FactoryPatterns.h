#pragma once

#include "content/PackageContent.h"
#include "engine/PatternContent.h"

/** The factory patterns: the package source of the patterns kind over the plug-in's factory
    package of patterns, named "Factory". An item is named after its entry. The creator scans it. */
class FactoryPatterns : public PatternContent, public PackageContent
{
public:
    /** publicKey as the package takes it; empty for the embedded key. */
    FactoryPatterns (PatternContentHost& host, const juce::File& packageFile, const juce::String& publicKey = {});

    /** The package file the plug-in gives this source: "Sequencer Patterns.orvopkg" in the
        factory content folder. */
    static juce::File findPackageFile (BasePlugin& plugin);

    ContentItem readItemInfo (juce::InputStream& entry, const juce::String& itemName) override;
    /** False, with the current pattern untouched, when the entry holds no pattern document. */
    bool loadEntry (juce::InputStream& entry, const juce::String& itemName) override;
};

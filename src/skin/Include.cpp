/*
 * Embeds the main panel of another skin description: the constructor places the include, guards
 * the source against re-entry with beginBuildingSource and endBuildingSource, parses it and builds
 * its Panel child as the only child component. When anything fails, the include stays empty with a
 * 100 x 100 placeholder, and paint outlines only that empty case.
 */
#include "skin/Include.h"

#include "core/XmlDocumentReader.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

Include::Include (const juce::ValueTree& element, Skin& skin) : juce::Component (SkinValues::getText (element, "name"))
{
    if (element.isValid())
    {
        setTopLeftPosition (SkinValues::getPixels (element, "x"), SkinValues::getPixels (element, "y"));
        const auto entryName = getSourceEntryName (element);
        // A refused source skips parsing, and endBuildingSource is then not called, so only a
        // source that was begun gets ended.
        if (skin.beginBuildingSource (entryName))
        {
            if (const auto xml = XmlDocumentReader::parse (skin.getText (entryName)))
            {
                const auto panel = juce::ValueTree::fromXml (*xml).getChildWithName ("Panel");
                content.reset (skin.createComponent (panel));
            }
            skin.endBuildingSource (entryName);
        }
        if (content != nullptr)
        {
            addAndMakeVisible (*content);
            // The include takes the size of the built panel.
            setSize (content->getWidth(), content->getHeight());
        }
    }
    // Reached as well for an invalid element, text that does not parse or a panel that builds
    // nothing.
    if (content == nullptr)
        showPlaceholder (*this, PlaceholderIcons::include(), 100, 100);
}

juce::String Include::getSourceEntryName (const juce::ValueTree& element)
{
    return SkinValues::getText (element, "source") + ".orvogui";
}

Include::~Include()
{
    content.reset();
}

void Include::paint (juce::Graphics& g)
{
    // The embedded panel covers the include, so the outline only marks an empty include.
    if (content != nullptr)
        return;
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), 1);
}

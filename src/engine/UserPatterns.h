#pragma once

#include "content/DirectoryContent.h"
#include "engine/PatternContent.h"

/** The user's pattern files: the folder source of the patterns kind over the plug-in's user
    folder of that kind, named "User". It also takes in the older single-pattern files and the
    pattern files of the sibling drum machines, converted through the plug-in's import maps. */
class UserPatterns : public PatternContent, public DirectoryContent
{
public:
    explicit UserPatterns (PatternContentHost& host);

    /** The own pattern extension, the older single-pattern one and the siblings' ones. */
    juce::String getFileExtensionsText() override;

    ContentItem readItemInfo (const juce::File& file) override;
    /** The current pattern's document, with its name. */
    juce::String currentStateText() override;
    bool saveCurrentStateTo (const juce::File& file) override;
    /** Converts a pattern file of this product, its older single-pattern form or a sibling product
        into a pattern document at the target. Null, with nothing written, for a file of no known
        product, a pattern without any step and a failed write. */
    std::unique_ptr<ContentItem> importFileTo (const juce::File& source, const juce::File& target) override;
    /** False, with the current pattern untouched, when the file holds no pattern document. */
    bool loadFile (const juce::File& file) override;
    bool applyText (const juce::String& text) override;
    bool writeTagsToFile (const juce::File& file, const juce::StringArray& tags) override;
    bool writeAuthorToFile (const juce::File& file, const juce::String& author) override;
    bool writeDescriptionToFile (const juce::File& file, const juce::String& desc) override;

private:
    /** Rewrites the file's pattern with one field of its information changed; false, and the
        file untouched, when the file holds no pattern document or the write fails. The changed
        information becomes the current pattern's only when that is the file's pattern. */
    bool editInfo (const juce::File& file, const std::function<void (ContentItemInfo&)>& change);
};

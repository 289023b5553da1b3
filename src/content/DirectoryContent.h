#pragma once

#include "content/ContentSource.h"

#include <memory>

/** The writable content source whose items are the files with one extension directly inside one
    folder (the user's presets of a kind, scenes, patterns). It stores, renames, deletes, imports,
    exports and rewrites files; the file format belongs to the subclasses' nine hooks.

    On Linux names are case-sensitive: a listed item's file is the file its scan found (extension
    matched ignoring case), lookups try the exact name first, and a letter-case change of a name
    renames the file without ever deleting another one. Hidden files (a leftover of an interrupted
    write) are never listed, nor files longer than any document the plug-in reads. */
class DirectoryContent : public ContentSource
{
public:
    DirectoryContent (BasePlugin& owner, const juce::String& name, int kind, const juce::File& folder,
                      const juce::String& extension);
    ~DirectoryContent() override;

    //==============================================================================================
    // The format hooks.
    /** The list entry for a file: this source, the file name without extension, the information
        read from the file, flags false. Called for every file at a scan, on the message thread:
        read no more of the file than the information needs. */
    virtual ContentItem readItemInfo (const juce::File& file) = 0;
    /** The plug-in's current state of the kind, as the text a file of this source holds. */
    virtual juce::String currentStateText() = 0;
    /** Writes the current state of the kind into the file (use BasePlugin::writeXmlFile). */
    virtual bool saveCurrentStateTo (const juce::File& file) = 0;
    /** Converts a foreign file into the target file; the new list entry, or null on failure. */
    virtual std::unique_ptr<ContentItem> importFileTo (const juce::File& source, const juce::File& target) = 0;
    /** Applies the file to the plug-in. */
    virtual bool loadFile (const juce::File& file) = 0;
    /** Applies a text taken by currentStateText(). */
    virtual bool applyText (const juce::String& text) = 0;
    virtual bool writeTagsToFile (const juce::File& file, const juce::StringArray& tags) = 0;
    virtual bool writeAuthorToFile (const juce::File& file, const juce::String& author) = 0;
    virtual bool writeDescriptionToFile (const juce::File& file, const juce::String& desc) = 0;

    //==============================================================================================
    bool isFolderSource() override { return true; }
    juce::String getFileExtensionsText() override { return extension; }
    void scanItems (bool force) override;
    bool loadItem (const ContentItem& item) override;
    bool applyStateText (const juce::String& text) override;
    bool writeItemTags (const juce::String& name, const juce::StringArray& tags) override;
    bool writeItemAuthor (const juce::String& name, const juce::String& author) override;
    bool writeItemDescription (const juce::String& name, const juce::String& desc) override;
    bool renameItem (const juce::String& oldName, const juce::String& newName) override;
    bool deleteItem (const ContentItem& item) override;
    bool createItem (const juce::String& name) override;
    bool overwriteItem (const juce::String& name) override;
    bool importItemFile (const juce::File& file, const juce::String& name) override;
    juce::String getItemText (const juce::String& name) override;
    juce::String exportItemTo (const juce::String& name, const juce::File& folder) override;
    juce::String captureStateText() override;
    bool rewriteItem (const juce::String& name) override;

    const juce::File& getFolder() const noexcept { return folder; }
    const juce::String& getExtension() const noexcept { return extension; }

    /** The file of an item name: the listed item's own file (exact name first, then ignoring
        case), else the folder's child of the name and the extension. */
    juce::File getItemFile (const juce::String& name) const;

protected:
    /** The listed items' names and those of the folder's files of the extension, listed or not
        (too long to list, hidden, or written since the last scan). */
    juce::StringArray getNamesInUse() const override;

private:
    /** The file a new item of this name gets; none for a name that is not one legal file name. */
    juce::File newFileFor (const juce::String& name) const;
    /** Reads the entry of a file and makes it this source's. */
    ContentItem makeEntry (const juce::File& file);
    /** Renames without replacing anything: fails when the target exists as another file. */
    static bool renameFile (const juce::File& from, const juce::File& to);

    juce::File folder;
    juce::String extension;
    bool scanned = false;
};

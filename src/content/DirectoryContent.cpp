#include "content/DirectoryContent.h"

#include "core/BasePlugin.h"
#include "core/CheckedFileInputStream.h"
#include "core/SafeFileWriter.h"
#include "core/XmlDocumentReader.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0
           && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace

DirectoryContent::DirectoryContent (BasePlugin& ownerToUse, const juce::String& sourceName, int contentKind,
                                    const juce::File& folderToUse, const juce::String& extensionToUse)
    : ContentSource (ownerToUse, sourceName, contentKind, false, true, true),
      folder (folderToUse),
      extension (extensionToUse)
{
}

DirectoryContent::~DirectoryContent() = default;

//==================================================================================================
juce::File DirectoryContent::getItemFile (const juce::String& itemName) const
{
    if (const auto item = getItemCopy (itemName); item.has_value() && item->location.isNotEmpty())
        return juce::File (item->location);
    return newFileFor (itemName);
}

juce::File DirectoryContent::newFileFor (const juce::String& itemName) const
{
    if (! isLegalItemName (itemName) || (itemName + extension).getNumBytesAsUTF8() > 255)
        return {};
    return folder.getChildFile (itemName + extension);
}

ContentItem DirectoryContent::makeEntry (const juce::File& file)
{
    auto entry = readItemInfo (file);
    entry.source = this;
    entry.location = file.getFullPathName();
    return entry;
}

bool DirectoryContent::renameFile (const juce::File& from, const juce::File& to)
{
    if (from.getFullPathName() == to.getFullPathName())
        return true;
    if (! from.existsAsFile())
        return false;

    const auto fromPath = from.getFullPathName().toStdString();
    const auto toPath = to.getFullPathName().toStdString();

    // A target that is the very same file (a letter-case change on a case-insensitive volume)
    // is renamed in place; any other existing target stays untouched.
    if (to.exists() && ! isSameFile (from, to))
        return false;

#ifdef RENAME_NOREPLACE
    if (::renameat2 (AT_FDCWD, fromPath.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && ! (errno == EEXIST && isSameFile (from, to)))
        return false;
#endif
    return std::rename (fromPath.c_str(), toPath.c_str()) == 0;
}

juce::StringArray DirectoryContent::getNamesInUse() const
{
    // A file the scan leaves out still holds its name on disk: a new item numbered past it never
    // clashes with it, where taking its name would make the import fail.
    auto names = getItemNames();
    if (folder.isDirectory())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto fileName = entry.getFile().getFileName();
            if (fileName.length() > extension.length() && fileName.endsWithIgnoreCase (extension))
                names.add (fileName.dropLastCharacters (extension.length()));
        }
    }
    return names;
}

//==================================================================================================
void DirectoryContent::scanItems (bool force)
{
    if (force)
        scanned = false;
    if (scanned)
        return;

    juce::OwnedArray<ContentItem> found;
    // JUCE's wildcard is case-sensitive here, so the extension is compared by hand.
    const auto files = folder.isDirectory()
                           ? folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*")
                           : juce::Array<juce::File>();
    // Files the reader would refuse are not listed: one longer than any document the plug-in
    // reads could never load, and listing it would only cost reading it on the message thread; a
    // pipe or a device (no regular file) would hold the scan or read without end.
    for (const auto& file : files)
        if (file.getFileName().endsWithIgnoreCase (extension) && file.getFileName().length() > extension.length()
            && XmlDocumentReader::isFileWithinLimit (file))
            found.add (new ContentItem (makeEntry (file)));

    setItems (found);
    scanned = true;
}

bool DirectoryContent::loadItem (const ContentItem& item)
{
    const auto file = item.location.isNotEmpty() ? juce::File (item.location) : getItemFile (item.name);
    return file.existsAsFile() && loadFile (file);
}

bool DirectoryContent::applyStateText (const juce::String& text)
{
    return applyText (text);
}

bool DirectoryContent::writeItemTags (const juce::String& itemName, const juce::StringArray& tags)
{
    const auto file = getItemFile (itemName);
    return file.existsAsFile() && writeTagsToFile (file, tags);
}

bool DirectoryContent::writeItemAuthor (const juce::String& itemName, const juce::String& author)
{
    const auto file = getItemFile (itemName);
    return file.existsAsFile() && writeAuthorToFile (file, author);
}

bool DirectoryContent::writeItemDescription (const juce::String& itemName, const juce::String& desc)
{
    const auto file = getItemFile (itemName);
    return file.existsAsFile() && writeDescriptionToFile (file, desc);
}

bool DirectoryContent::renameItem (const juce::String& oldName, const juce::String& newName)
{
    if (oldName == newName)
        return false;

    const auto oldFile = getItemFile (oldName);
    if (! oldFile.existsAsFile())
        return false;

    // The new name's file: the file of an item listed under exactly that name, else a new one.
    const auto listed = getItemCopy (newName, true);
    const auto newFile = listed.has_value() && listed->location.isNotEmpty() ? juce::File (listed->location)
                                                                             : newFileFor (newName);
    if (newFile == juce::File() || ! renameFile (oldFile, newFile))
        return false;

    const auto oldLocation = oldFile.getFullPathName();
    const auto newLocation = newFile.getFullPathName();
    changeItems ([this, oldLocation, newLocation] {
        for (auto* item : getItems())
            if (item->location == oldLocation)
                item->location = newLocation;
    });
    return true;
}

bool DirectoryContent::deleteItem (const ContentItem& item)
{
    const auto file = item.location.isNotEmpty() ? juce::File (item.location) : getItemFile (item.name);
    if (! file.exists())
        return true;
    return file.existsAsFile() && file.deleteFile();
}

bool DirectoryContent::createItem (const juce::String& itemName)
{
    const auto file = getItemFile (itemName);
    if (file == juce::File() || file.existsAsFile() || ! saveCurrentStateTo (file))
        return false;

    appendItem (makeEntry (file));
    return true;
}

bool DirectoryContent::overwriteItem (const juce::String& itemName)
{
    auto file = getItemFile (itemName);
    if (! file.existsAsFile() || ! saveCurrentStateTo (file))
        return false;

    const auto existing = getItemCopy (itemName);
    if (existing.has_value() && existing->name != itemName)
    {
        // The same name in other letters: the item's own file is written, then takes the
        // letters asked for (unless that would replace another file).
        const auto renamed = newFileFor (itemName);
        if (renamed != juce::File() && renameFile (file, renamed))
            file = renamed;
    }

    if (existing.has_value())
        replaceItem (existing->name, makeEntry (file));
    return true;
}

bool DirectoryContent::importItemFile (const juce::File& source, const juce::String& itemName)
{
    const auto target = newFileFor (itemName);
    if (! source.existsAsFile() || target == juce::File() || target.existsAsFile() || getItemCopy (itemName).has_value())
        return false;

    auto entry = importFileTo (source, target);
    if (entry == nullptr)
        return false;

    entry->source = this;
    entry->location = target.getFullPathName();
    appendItem (std::move (*entry));
    return true;
}

juce::String DirectoryContent::getItemText (const juce::String& itemName)
{
    return XmlDocumentReader::readFileText (getItemFile (itemName));
}

juce::String DirectoryContent::exportItemTo (const juce::String& itemName, const juce::File& destination)
{
    const auto exportFolder = destination.getChildFile (getName());
    const auto target = newFileFor (itemName);
    if (target == juce::File())
        return {};

    const auto exported = exportFolder.getChildFile (target.getFileName());
    const auto source = getItemFile (itemName);
    if (exported.getFullPathName() == source.getFullPathName())
        return exported.getFullPathName();

    // A pipe or a device would hold the copy or never end it: the item is opened once, without
    // waiting, and copied only when that opening is a regular file, of the size it had then.
    CheckedFileInputStream in (source, std::numeric_limits<juce::int64>::max());
    if (! in.openedOk() || (! exportFolder.isDirectory() && ! exportFolder.createDirectory()))
        return {};
    if (! SafeFileWriter::writeFromStream (exported, in, in.getTotalLength()))
        return {};
    return exported.getFullPathName();
}

juce::String DirectoryContent::captureStateText()
{
    return currentStateText();
}

bool DirectoryContent::rewriteItem (const juce::String& itemName)
{
    // Not written over a pipe or a device, which the reader refuses unread.
    const auto file = getItemFile (itemName);
    if (! XmlDocumentReader::isRegularFile (file))
        return false;

    // Nothing read of a file that holds something (too long for the reader, or not opened) is
    // left as it is: written back, the text not read would be lost.
    const auto text = XmlDocumentReader::readFileText (file);
    if (text.isEmpty() && file.getSize() > 0)
        return false;
    return BasePlugin::writeTextFile (text.replace ("value=\"*", "value=\"").replace ("name=\"*", "name=\""), file);
}

#include "dmeditor/SequencerBrowser.h"

#include "core/CheckedFileInputStream.h"
#include "core/SafeFileWriter.h"
#include "core/XmlDocumentReader.h"
#include "dmeditor/DrumMachineEditor.h"
#include "engine/DrumMachine.h"
#include "engine/LegacyPresetBankVer1_6.h"

namespace
{
constexpr const char* folderMissing = "Directory for imported bank doesn't exist.";
constexpr const char* alreadyExists = "Imported file already exists.";
constexpr const char* cannotImport = "Bank can't be imported.";
constexpr const char* copyKept = "Bank can't be imported. Its copy can't be deleted:";
constexpr const char* imported = "Bank has been imported as new content source.";
constexpr int lastNumber = 100;

/** A bank longer than any document the plug-in reads could never list a pattern, and a pipe or a
    device would hold the import or copy without end: the bank is opened once, without waiting, and
    copied only when that opening is a regular file within the bound. Exactly the size it had then
    is copied; a bank that holds more or less by the end of the copy leaves no copy. */
bool copyBank (const juce::File& bank, const juce::File& target)
{
    CheckedFileInputStream in (bank, (juce::int64) XmlDocumentReader::maximumTextBytes);
    return in.openedOk() && SafeFileWriter::writeFromStream (target, in, in.getTotalLength());
}
} // namespace

SequencerBrowser::SequencerBrowser (DrumMachineEditor& owner, const Texts& browserTexts)
    : ContentBrowser (owner, 3, browserTexts),
      drumMachineEditor (owner),
      drumMachine (owner.getDrumMachine()),
      legacyFolder (drumMachine.getNamedFolder ("Sequencer Patterns").getChildFile ("Legacy"))
{
    for (const auto& file : findBankFiles (legacyFolder))
        legacySources.add (new LegacyPresetBankVer1_6 (drumMachine, file));

    auto& pane = getSourcesManager();
    bool added = false;
    for (auto* source : legacySources)
    {
        if (pane.sources.contains (source))
            continue;
        pane.sources.add (source);
        pane.addSource (source);
        added = true;
    }
    if (added)
    {
        pane.rebuildItems();
        if (pane.onSourceAdded)
            pane.onSourceAdded();
    }
    setOtherFileExtension (bankExtension);
}

SequencerBrowser::~SequencerBrowser()
{
    // A job still running calls into this part of the browser: it goes before anything here.
    deleteRunningJob();
    cancelPendingUpdate();
    messageWindow.reset();
    // The pane outlives this part of the browser: it must not hold or call the sources any more.
    for (auto* source : legacySources)
        takeFromSourcesPane (*source);
    getSourcesManager().rebuildItems();
    legacySources.clear();
}

juce::Array<juce::File> SequencerBrowser::findBankFiles (const juce::File& folder)
{
    // The folder's own listing, compared ignoring case: a wildcard is case-sensitive here.
    juce::Array<juce::File> banks;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (bankExtension))
            banks.add (entry.getFile());
    return banks;
}

juce::File SequencerBrowser::findTarget (const juce::String& fileName) const
{
    auto target = legacyFolder.getChildFile (fileName);
    if (! target.existsAsFile())
        return target;
    const auto dot = fileName.lastIndexOfChar ('.');
    const auto base = dot >= 0 ? fileName.substring (0, dot) : fileName;
    const auto extension = dot >= 0 ? fileName.substring (dot) : juce::String();
    for (int n = 2; n <= lastNumber; ++n)
    {
        target = legacyFolder.getChildFile (base + " (" + juce::String (n) + ")" + extension);
        if (! target.existsAsFile())
            return target;
    }
    return {};
}

void SequencerBrowser::importOtherFile (const juce::File& bank)
{
    legacyFolder.createDirectory();
    if (! legacyFolder.isDirectory())
    {
        messageText = folderMissing;
    }
    else
    {
        // The bank's own file name, so the copy lands in the legacy folder and nowhere else.
        const auto fileName = bank.getFileName();
        const auto target = fileName.isNotEmpty() ? findTarget (fileName) : juce::File();
        if (fileName.isNotEmpty() && target == juce::File())
        {
            messageText = alreadyExists;
        }
        else
        {
            messageText = cannotImport;
            if (target.getParentDirectory() == legacyFolder && copyBank (bank, target))
            {
                // The copy is what a source reads: a file that holds no bank would be a source
                // without patterns, kept in the legacy folder for every later browser.
                if (LegacyPresetBankVer1_6::isBankDocument (XmlDocumentReader::readFile (target).get()))
                {
                    auto* source = legacySources.add (new LegacyPresetBankVer1_6 (drumMachine, target));
                    addToSourcesPane (*source);
                    messageText = imported;
                }
                else if (! target.deleteFile())
                {
                    // Left unsaid, the copy would come back as an empty source in every later
                    // browser; with its place the user can remove it.
                    messageText = juce::String (copyKept) + "\n" + target.getFullPathName();
                }
            }
        }
    }
    triggerAsyncUpdate();
}

void SequencerBrowser::addToSourcesPane (LegacyPresetBankVer1_6& source)
{
    auto& pane = getSourcesManager();
    if (pane.sources.contains (&source))
        return;
    pane.sources.add (&source);
    pane.addSource (&source);
    pane.rebuildItems();
    if (pane.onSourceAdded)
        pane.onSourceAdded();
}

void SequencerBrowser::takeFromSourcesPane (ContentSource& source)
{
    auto& pane = getSourcesManager();
    getResultsList().sourceItemsChanged (&source);
    source.onItemsChanged = nullptr;
    pane.sources.removeFirstMatchingValue (&source);
    if (pane.defaultWritableSource == &source)
        pane.defaultWritableSource = nullptr;
}

bool SequencerBrowser::removeSource (ContentSource* source)
{
    auto* bank = dynamic_cast<LegacyPresetBankVer1_6*> (source);
    if (bank == nullptr || ! legacySources.contains (bank))
        return false;
    if (! bank->getFile().deleteFile())
        return false;
    // Out of the pane (rows rebuilt) before the source goes, so nothing there touches it after.
    takeFromSourcesPane (*bank);
    getSourcesManager().rebuildItems();
    legacySources.removeObject (bank);
    return true;
}

int SequencerBrowser::selectedSlot() const
{
    return drumMachine.getParameterManager().getIntValue (DrumMachine::selectedPatternIndex);
}

void SequencerBrowser::appliedSelectionRemembered() { appliedSlot = selectedSlot(); }

bool SequencerBrowser::findItemHeldSinceMoved (ContentItem*& held)
{
    held = nullptr;
    if (selectedSlot() == appliedSlot)
        return false;
    // A pattern loaded from an item carries the item's path ("source/name"); one drawn, dropped
    // onto the slots or restored with a state carries none, and then no item shows as held.
    const auto path = drumMachine.getSelectedPattern().getItemInfo().path;
    for (auto* source : getSourcesManager().sources)
        if (source != nullptr && path.startsWith (source->getName() + "/"))
            if (auto* item = ResultsList::ItemKey { source, path.substring (source->getName().length() + 1) }.resolve())
            {
                held = item;
                break;
            }
    return true;
}

void SequencerBrowser::handleAsyncUpdate()
{
    // A new message replaces one still open.
    messageWindow = Orvo::AlertWindow::showOk (*this, messageTitle, messageText);
}

void SequencerBrowser::alertClosed (Orvo::AlertWindow* alert, int result)
{
    if (alert != nullptr && alert == messageWindow.get())
    {
        messageWindow.reset();
        return;
    }
    ContentBrowser::alertClosed (alert, result);
}

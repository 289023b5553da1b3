#pragma once

#include "browser/ContentBrowser.h"

#include <juce_events/juce_events.h>

class DrumMachine;
class DrumMachineEditor;
class LegacyPresetBankVer1_6;

/** The browser of sequencer patterns. Besides the user folder and the factory package it offers
    the pattern banks of the product's earlier generation as read-only sources: bank files kept in
    "Legacy" inside the patterns' user folder. A bank dropped on the results list is copied there
    under a free name and becomes a source at once; removing such a source deletes its copy. */
class SequencerBrowser : public ContentBrowser,
                         private juce::AsyncUpdater
{
public:
    static constexpr const char* bankExtension = ".tbptrbH";
    static constexpr const char* messageTitle = "Import - Legacy Bank of Patterns";

    SequencerBrowser (DrumMachineEditor& owner, const Texts& browserTexts);
    ~SequencerBrowser() override;

    /** Copies a dropped bank into the legacy folder and adds it as a source; a file that holds no
        readable bank leaves no copy. The outcome is shown later on the message thread. Called by
        the import job with the message-manager lock. */
    void importOtherFile (const juce::File& bank) override;
    /** Deletes the file of a bank source this browser made and takes the source out of the
        sources pane before destroying it; false for any other source or a file that stays. */
    bool removeSource (ContentSource* source) override;
    void alertClosed (Orvo::AlertWindow* alert, int result) override;

    const juce::File& getLegacyFolder() const noexcept { return legacyFolder; }
    const juce::OwnedArray<LegacyPresetBankVer1_6>& getLegacySources() const noexcept { return legacySources; }
    Orvo::AlertWindow* getMessageWindow() const noexcept { return messageWindow.get(); }
    const juce::String& getMessageText() const noexcept { return messageText; }

    /** The legacy bank files of a folder: its files whose extension is the bank's, in any letter
        case, in the order the folder lists them. */
    static juce::Array<juce::File> findBankFiles (const juce::File& folder);

protected:
    /** The selected pattern slot is another than the one the selection was applied to: the item
        its pattern was loaded from, when a listed source holds it. */
    bool findItemHeldSinceMoved (ContentItem*& held) override;
    void appliedSelectionRemembered() override;

private:
    void handleAsyncUpdate() override;
    int selectedSlot() const;
    /** Puts the source into the sources pane's list, which rebuilds its rows and reports. */
    void addToSourcesPane (LegacyPresetBankVer1_6& source);
    /** Takes the source out of the pane's list and rows; it is not destroyed here. */
    void takeFromSourcesPane (ContentSource& source);
    /** The free target in the legacy folder for a bank's file name; a non-existent file when every
        numbered name is taken. */
    juce::File findTarget (const juce::String& fileName) const;

    DrumMachineEditor& drumMachineEditor;
    DrumMachine& drumMachine;
    juce::File legacyFolder;
    std::unique_ptr<Orvo::AlertWindow> messageWindow;
    juce::String messageText;
    juce::OwnedArray<LegacyPresetBankVer1_6> legacySources;
    /** The pattern slot selected when the selection was last applied; -1 before that. */
    int appliedSlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerBrowser)
};

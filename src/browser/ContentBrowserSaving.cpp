// Saving the plug-in's state of the browser's kind as an item of its default writable source,
// with the overwrite question for a name that exists and an alert when the source refuses.

#include "browser/ContentBrowser.h"

#include "content/ContentSource.h"
#include "core/SaveFileChooser.h"
#include "gui/AlertWindow.h"
#include "gui/CharactersInputFilter.h"
#include "gui/InputTextWindow.h"

juce::String ContentBrowser::shownName (const juce::String& name)
{
    return name.length() <= 64 ? name : name.substring (0, 63) + "...";
}

void ContentBrowser::showSaveDialog (const juce::String& suggestedName)
{
    if (sourcesManager.defaultWritableSource == nullptr)
        return;

    // "*" marks a modified preset; it is no part of the name.
    const auto initial = suggestedName.startsWithChar ('*') ? suggestedName.substring (1) : suggestedName;
    savePrompt.reset();
    savePrompt = std::make_unique<Orvo::InputTextWindow> (*this, "Save " + texts.category + " " + texts.item,
                                                          "Enter name:", initial, juce::StringArray(),
                                                          "File already exists.",
                                                          std::make_unique<FileNameInputFilter>());
    savePrompt->show (*this);
}

void ContentBrowser::saveAnswered (int result)
{
    const auto name = savePrompt->getText();
    savePrompt.reset();

    auto* source = sourcesManager.defaultWritableSource;
    if (result != Orvo::AlertWindow::ok || source == nullptr)
        return;

    if (source->findItem (name) != nullptr)
    {
        pendingSaveName = name;
        overwriteQuestion.reset();
        overwriteQuestion = Orvo::AlertWindow::showOkCancel (*this, "Overwrite confirmation",
                                                             "'" + shownName (name)
                                                                 + "'  already exists.\nDo you want to overwrite it?");
        return;
    }

    if (source->saveItem (name))
        pendingSelectName = name;
    else
        showSaveError (name);
}

void ContentBrowser::overwriteAnswered (int result)
{
    overwriteQuestion.reset();
    if (sourcesManager.defaultWritableSource == nullptr)
        return;

    if (result == Orvo::AlertWindow::ok)
        saveOverExisting (pendingSaveName);
    else
        showSaveDialog (pendingSaveName);
}

void ContentBrowser::saveOverExisting (const juce::String& name)
{
    auto* source = sourcesManager.defaultWritableSource;
    if (source == nullptr)
        return;
    // Saved in other letters, the item takes the new name, and its heart must follow it.
    const auto* record = source->findItem (name);
    const auto carriesFavourite = record != nullptr && record->name != name && record->favourite;
    if (! source->saveItem (name))
    {
        showSaveError (name);
        return;
    }
    pendingSelectName = name;
    if (carriesFavourite && source->getFavourites().hasUnsavedChanges())
        tellWriteFailures ("Favorites", { SaveFileChooser::describeFailure (source->getFavourites().getFile()) });
}

void ContentBrowser::showSaveError (const juce::String& name)
{
    // A refused save (an illegal name, a full disk, a read-only folder) must not look saved.
    saveErrorAlert.reset();
    saveErrorAlert = Orvo::AlertWindow::showOk (*this, "Save error", "'" + shownName (name) + "' could not be saved.");
}

bool ContentBrowser::savingAlertClosed (Orvo::AlertWindow* alert, int result)
{
    if (alert == nullptr)
        return false;
    if (alert == savePrompt.get())
        saveAnswered (result);
    else if (alert == overwriteQuestion.get())
        overwriteAnswered (result);
    else if (alert == saveErrorAlert.get())
        saveErrorAlert.reset();
    else
        return false;
    return true;
}

bool ContentBrowser::reloadUserDesignIfChanged()
{
    return filtersEditor.reloadUserDesignIfChangedOnDisk();
}

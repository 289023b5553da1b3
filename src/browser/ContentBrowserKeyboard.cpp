// Keys and keyboard focus of the browser window.

#include "browser/ContentBrowser.h"

std::unique_ptr<juce::ComponentTraverser> ContentBrowser::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusTraverser> (*this);
}

bool ContentBrowser::keyPressed (const juce::KeyPress& key)
{
    // Only a browser opened as a modal window takes Escape and Return as Cancel and OK; inside
    // the drum machine's own area they would close it by accident.
    if (! modal)
        return false;
    if (key == juce::KeyPress::escapeKey)
    {
        if (cancelButton.isEnabled())
            buttonClicked (&cancelButton);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        if (okButton.isEnabled())
            buttonClicked (&okButton);
        return true;
    }
    return false;
}

juce::Component* ContentBrowser::FocusTraverser::editedTextBox() const
{
    auto& info = browser.itemInfo;
    if (info.editMode == 2)
        return &info.authorEditor;
    if (info.editMode == 3)
        return &info.descriptionEditor;
    return nullptr;
}

juce::Component* ContentBrowser::FocusTraverser::getDefaultComponent (juce::Component*)
{
    if (auto* box = editedTextBox())
        return box;
    // The list is disabled during any edit and cannot take the focus; offered as the default
    // then, JUCE would ask this traverser again for it, without end.
    if (browser.itemInfo.editMode == 1)
        return &browser.itemInfo.tagEditor;
    return &browser.resultsList;
}

juce::Component* ContentBrowser::FocusTraverser::getNextComponent (juce::Component* current)
{
    if (auto* box = editedTextBox(); box != nullptr && (current == &browser.itemInfo || current == &browser || current == box
                                                          || browser.itemInfo.isParentOf (current)))
        return box;
    if (current == &browser)
        return &browser.resultsList;
    return nullptr;
}

juce::Component* ContentBrowser::FocusTraverser::getPreviousComponent (juce::Component* current)
{
    if (auto* box = editedTextBox())
        return box;
    if (current == &browser.resultsList || browser.resultsList.isParentOf (current))
        return &browser.searchInput;
    return &browser.resultsList;
}

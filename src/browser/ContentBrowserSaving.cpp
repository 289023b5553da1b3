// Saving the kind's state as an item, and keeping "User.filter" in step with other instances.
// (First cut: the window builds and lists without them; the saving flow arrives here.)

#include "browser/ContentBrowser.h"

void ContentBrowser::showSaveDialog (const juce::String&) {}

void ContentBrowser::saveOverExisting (const juce::String&) {}

bool ContentBrowser::savingAlertClosed (Orvo::AlertWindow*, int) { return false; }

void ContentBrowser::reloadUserDesignIfChanged() {}

// The background jobs of the browser: import, delete and rewrite behind a progress window.
// (First cut: no job starts yet; drops are refused.)

#include "browser/ContentBrowser.h"

bool ContentBrowser::acceptsDroppedFiles (const juce::StringArray&) { return false; }

bool ContentBrowser::importFiles (const juce::StringArray&) { return false; }

void ContentBrowser::runImportJob (std::atomic<float>&) {}

void ContentBrowser::importFinished() {}

void ContentBrowser::startDeleteJob() {}

void ContentBrowser::startRewriteJob (ContentSource*) {}

void ContentBrowser::runRewriteJob (std::atomic<float>&) {}

// The browser's background jobs: importing dropped files, deleting the selected items and
// rewriting every item of a source, each on the worker thread of a progress window.
//
// Every lock a job takes is juce::MessageManagerLock (juce::Thread::getCurrentThread()): when the
// window is deleted (the browser or its editor goes away) the thread is asked to exit, the lock
// is refused and the job ends instead of waiting for a message thread that waits for it. Jobs
// also look for that request between items.

#include "browser/ContentBrowser.h"

#include "content/ContentSource.h"
#include "core/BasePlugin.h"
#include "gui/ProgressAlert.h"

#include <filesystem>

namespace
{
/** True when the file lies inside the folder once both are resolved ("..", links). */
bool liesInside (const juce::File& file, const juce::File& folder)
{
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
    if (error)
        return false;
    const auto root = std::filesystem::weakly_canonical (folder.getFullPathName().toStdString(), error);
    if (error || root.empty())
        return false;
    const auto relative = path.lexically_relative (root);
    return ! relative.empty() && *relative.begin() != "..";
}

/** Whether the file has one of the ";"-separated extensions. Empty pieces are dropped: JUCE
    reads an empty extension as "no extension", which would accept any file without one. */
bool hasOneOf (const juce::File& file, const juce::String& extensions)
{
    juce::StringArray pieces;
    pieces.addTokens (extensions, ";", {});
    pieces.trim();
    pieces.removeEmptyStrings();
    for (const auto& extension : pieces)
        if (file.hasFileExtension (extension))
            return true;
    return false;
}

/** Delivers now what the sources reported during the job (their change notifications are
    asynchronous), so the completion's refresh sees the settled lists and no report arrives
    after it as a second change. */
void takePendingReports (SourcesManager& sources)
{
    for (auto* source : sources.sources)
        if (source != nullptr && source->getRefreshNotification().isPending())
        {
            source->getRefreshNotification().cancel();
            source->getRefreshNotification().handleAsyncUpdate();
        }
    if (sources.getChangeNotification().isPending())
    {
        sources.getChangeNotification().cancel();
        sources.getChangeNotification().handleAsyncUpdate();
    }
}

juce::String joinExtensions (const juce::String& first, const juce::String& second)
{
    if (first.isNotEmpty() && second.isNotEmpty())
        return first + ";" + second;
    return first.isNotEmpty() ? first : second;
}
} // namespace

//==================================================================================================
// Import

bool ContentBrowser::acceptsDroppedFiles (const juce::StringArray& paths)
{
    auto* source = sourcesManager.defaultWritableSource;
    if (source == nullptr || ! source->isFolderSource())
        return false;

    const auto accepted = joinExtensions (otherFileExtension, source->getFileExtensionsText());
    const auto temporary = plugin.getTemporaryFolder();
    for (const auto& path : paths)
    {
        const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
        if (file != juce::File() && ! liesInside (file, temporary) && hasOneOf (file, accepted))
            return true;
    }
    return false;
}

bool ContentBrowser::importFiles (const juce::StringArray& paths)
{
    auto* source = sourcesManager.defaultWritableSource;
    if (source == nullptr || ! source->isFolderSource())
        return false;

    droppedFiles = paths;
    runningJob.reset();
    runningJob = std::make_unique<Orvo::ProgressAlert> ([this] (std::atomic<float>& progress) { runImportJob (progress); },
                                                        [this] { importFinished(); }, *this, "Import in Progress",
                                                        juce::String());
    return true;
}

void ContentBrowser::runImportJob (std::atomic<float>& progress)
{
    // Held to the end: the sources, the results list and importOtherFile (which may add sources)
    // change with the message thread stopped.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
        return;

    progress = 0.0f;
    resultsList.busy = 1;

    auto* source = sourcesManager.defaultWritableSource;
    const auto other = otherFileExtension;
    const auto extensions = source != nullptr ? source->getFileExtensionsText() : juce::String();
    const auto temporary = plugin.getTemporaryFolder();
    importedNames.clear();

    const int count = droppedFiles.size();
    for (int i = 0; i < count; ++i)
    {
        if (juce::Thread::currentThreadShouldExit())
            break;
        progress = (float) (i + 1) * (1.0f / (float) count);

        const juce::File file (juce::File::isAbsolutePath (droppedFiles[i]) ? droppedFiles[i] : juce::String());
        if (file == juce::File() || liesInside (file, temporary))
            continue;
        if (source != nullptr && hasOneOf (file, extensions))
        {
            // A folder, an unreadable, vanished or foreign file is refused by the source: skipped.
            if (! file.existsAsFile())
                continue;
            const auto name = source->importFile (file);
            if (name.isNotEmpty())
                importedNames.add (name);
        }
        else if (other.isNotEmpty() && hasOneOf (file, other) && file.existsAsFile())
        {
            importOtherFile (file);
            if (onOtherFileImported)
                onOtherFileImported (this, file);
        }
    }

    resultsList.busy = 0;
}

void ContentBrowser::importFinished()
{
    takePendingReports (sourcesManager);
    refresh();
    // The refresh just ran covers what the sources reported while the window was open.
    refreshAfterJob = false;

    auto* source = sourcesManager.defaultWritableSource;
    if (! importedNames.isEmpty() && source != nullptr)
    {
        juce::Array<ContentItem*> imported;
        for (const auto& name : importedNames)
            if (auto* item = source->findItem (name))
                imported.add (item);
        resultsList.selectItems (imported);
        importedNames.clear();
    }

    if (onContentChanged)
        onContentChanged (this);
}

//==================================================================================================
// Delete

void ContentBrowser::startDeleteJob()
{
    runningJob.reset();
    runningJob = std::make_unique<Orvo::ProgressAlert> (
        [this] (std::atomic<float>&) { resultsList.deleteSelectedItems(); },
        [this]
        {
            takePendingReports (sourcesManager);
            refresh();
            // The refresh just ran covers what the sources reported while the window was open.
            refreshAfterJob = false;
            resized();
            if (onContentChanged)
                onContentChanged (this);
            resultsList.tellDeleteFailures();
        },
        *this, "Delete in Progress", juce::String());
}

//==================================================================================================
// Rewrite

void ContentBrowser::startRewriteJob (ContentSource* source)
{
    if (source == nullptr)
        return;
    rewriteSource = source;
    runningJob.reset();
    // The completion runs no refresh: the overwrites replaced records the list holds, and the
    // sources reported them while the window was open, so the browser refreshes once it closes.
    runningJob = std::make_unique<Orvo::ProgressAlert> ([this] (std::atomic<float>& progress) { runRewriteJob (progress); },
                                                        [this]
                                                        {
                                                            rewriteSource = nullptr;
                                                            if (onRewriteFinished)
                                                                onRewriteFinished (this);
                                                        },
                                                        *this, "Rewrite in Progress", juce::String());
}

void ContentBrowser::runRewriteJob (std::atomic<float>& progress)
{
    if (onRewriteStarted)
        onRewriteStarted (this);
    if (rewriteSource == nullptr)
        return;
    auto& source = *rewriteSource;

    progress = 0.0f;
    const auto savedState = source.captureStateText();

    // Names, not records: the overwrites below replace the records (posted to the message
    // thread), so a pointer taken here could be gone by the next item.
    juce::StringArray names;
    {
        const juce::ScopedLock lock (source.getItemsLock());
        names = source.getItemNames();
    }

    const int count = names.size();
    for (int k = 0; k < count; ++k)
    {
        if (juce::Thread::currentThreadShouldExit())
            break;
        progress = (float) (k + 1) * (1.0f / (float) count);

        const auto item = source.getItemCopy (names[k], true);
        // An item that does not load applied nothing: saving over it would store the state from
        // before the job under its name. Its bytes stay.
        if (! item.has_value() || ! source.loadItem (*item))
            continue;
        source.overwriteItem (names[k]);
        source.rewriteItem (names[k]);
    }

    // Stopped or not, the plug-in gets its state back.
    if (savedState.isNotEmpty())
        source.applyStateText (savedState);
}

// The editor window a host opens (the host adapter's wrapper) inside the host's container, before
// and after the host puts that container on its window.
#include "DmEditorTestSupport.h"

#include <vector>

namespace
{
/** Stands in for the host's side of a plug-in view: whatever size its child takes goes on to the
    host's window (JUCE's VST3 view wrapper calls the host's resizeView from here). */
struct HostContainer : juce::Component
{
    void childBoundsChanged (juce::Component* child) override
    {
        if (child != nullptr)
            sizesToldToTheHost.push_back (child->getBounds().withZeroOrigin());
    }

    std::vector<juce::Rectangle<int>> sizesToldToTheHost;
};
} // namespace

TEST_F (DmEditorTest, TheWindowTellsTheHostItsSizeOnlyOnceTheHostsContainerIsOnAWindow)
{
    // The skin is in place: the window shows it without loading the requested one.
    editor->openedOnce = true;
    std::unique_ptr<juce::AudioProcessorEditor> window (rig.processor().createEditor());
    ASSERT_NE (window, nullptr);
    ASSERT_EQ (window->getHeight(), 960);

    HostContainer container;
    container.addAndMakeVisible (*window);
    container.setSize (window->getWidth(), window->getHeight());
    container.sizesToldToTheHost.clear();

    // The editor's height follows Int Seq through its resizer, on the plug-in's message thread,
    // while the host has made its view but not yet attached it to a window.
    set (330, 0);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_TRUE (container.sizesToldToTheHost.empty()) << "nothing reaches a host whose view is not on a window yet";
    EXPECT_EQ (window->getHeight(), 960);

    // The host attaches the view: the window takes the editor's size and tells the host once.
    container.addToDesktop (0);
    ASSERT_NE (container.getPeer(), nullptr);
    EXPECT_EQ (window->getBounds().withZeroOrigin(), juce::Rectangle<int> (1290, 500));
    ASSERT_EQ (container.sizesToldToTheHost.size(), 1u);
    EXPECT_EQ (container.sizesToldToTheHost[0], juce::Rectangle<int> (1290, 500));

    // On the window, every change follows at once.
    set (330, 1);
    EXPECT_EQ (window->getHeight(), 960);
    ASSERT_EQ (container.sizesToldToTheHost.size(), 2u);
    EXPECT_EQ (container.sizesToldToTheHost[1], juce::Rectangle<int> (1290, 960));

    container.removeFromDesktop();
    container.removeChildComponent (window.get());
    window.reset();
    TestSupport::pumpMessages();
}

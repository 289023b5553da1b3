// The editor closed and opened again in one plug-in instance, as a user closes the plug-in's
// window and opens it later, over and over: every opening must show the editor drawn on the
// screen, not an empty window. What the screen shows is read back from the X server, so anything
// that keeps the plug-in's window from showing (its painting, its window's mapping, the host's
// embedding) fails the test alike.
#include <gtest/gtest.h>

#include "HostEditorWindow.h"
#include "HostXEventQueue.h"
#include "HostedPlugin.h"

#include <tuple>
#include <unordered_set>

using HostedPlugin::Format;

namespace
{
enum class Closing
{
    asTheTestHostCloses,
    plainDeletion
};

constexpr int reopenings = 10;
// The product skin's panels show thousands of colours; a window nobody drew shows one (black).
constexpr int drawnColours = 256;
// The factory scene's editor: the product skin at 100 % with "Int Seq" off.
constexpr int editorWidth = 1290, editorHeight = 504;
// Generous: a drawn editor shows within a few frames of the host's loop; the bound only ends
// the wait for one that never shows.
constexpr double drawWaitMilliseconds = 10000.0;

int countColours (const juce::Image& image)
{
    if (! image.isValid())
        return 0;
    std::unordered_set<juce::uint32> colours;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (pixels.getPixelColour (x, y).getARGB());
    return (int) colours.size();
}

/** Runs the host's loop until the window has the editor's size and the screen shows it drawn, or
    until the bound passes; the colours the screen showed last.

    The loop also hands JUCE the host's X events that wait in Xlib's queue. JUCE's Linux message
    loop reads its X connection only when the socket turns readable, and every round trip the host
    makes (each window it creates asks the server for properties) moves what the server has sent
    meanwhile into Xlib's queue, where it stays until another event reaches the socket: on a
    desktop, the next pointer move; on a virtual display nobody touches, never. JUCE's LV2 host
    embeds the plug-in's window in a window of its own that starts 1 x 1 and takes the plug-in
    window's size only from those events (its creation and configuration). Left in the queue they
    leave the plug-in's window, drawn in full, clipped to that one pixel and the host's window
    black; each opening of the LV2 editor is such a race between the plug-in's connection and the
    host's round trips. A host whose loop asks Xlib for what it holds sees the events at once, as
    the test host does here; what the plug-in draws, and whether its window is there to be
    embedded, is still read from the screen. */
int waitUntilDrawn (juce::AudioProcessorEditor& window)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int colours = 0;
    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        HostXEventQueue::deliverWaitingEvents();
        if (window.getWidth() == editorWidth && window.getHeight() == editorHeight)
        {
            colours = countColours (HostEditorWindow::readBackFromScreen (window));
            if (colours >= drawnColours)
                return colours;
        }
        if (juce::Time::getMillisecondCounterHiRes() - start > drawWaitMilliseconds)
            return colours;
    }
}

void closeWindow (juce::AudioPluginInstance& plugin, std::unique_ptr<juce::AudioProcessorEditor>& window, Closing closing)
{
    if (closing == Closing::asTheTestHostCloses)
    {
        HostEditorWindow::close (plugin, window);
        return;
    }
    // A host that deletes its window on the spot; its loop then runs on as the test host's does.
    window.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

void PrintTo (Closing closing, std::ostream* stream)
{
    *stream << (closing == Closing::asTheTestHostCloses ? "closed as the test host closes" : "deleted plainly");
}

class EditorReopeningTest : public ::testing::TestWithParam<std::tuple<Format, Closing>>
{
};

std::string caseLabel (const ::testing::TestParamInfo<std::tuple<Format, Closing>>& info)
{
    return HostedPlugin::formatName (std::get<0> (info.param)).toStdString()
           + (std::get<1> (info.param) == Closing::asTheTestHostCloses ? "_ClosedAsTheTestHostCloses" : "_DeletedPlainly");
}
} // namespace

TEST_P (EditorReopeningTest, EveryReopeningShowsTheEditorDrawn)
{
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_TEST_HOST_HEADLESS", {}).isNotEmpty())
        GTEST_SKIP() << "no display";

    const auto [format, closing] = GetParam();
    juce::String error;
    const auto plugin = HostedPlugin::load (format, 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());

    // The first opening loads the skin; the reopenings show the editor the plug-in kept.
    juce::StringArray undrawn;
    int reopeningsDrawn = 0;
    for (int opening = 0; opening <= reopenings; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr) << "opening " << opening;
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);

        const auto colours = waitUntilDrawn (*window);
        if (colours < drawnColours)
            undrawn.add ("opening " + juce::String (opening) + ": " + juce::String (colours) + " colours in a "
                         + juce::String (window->getWidth()) + " x " + juce::String (window->getHeight()) + " window");
        else if (opening > 0)
            ++reopeningsDrawn;
        closeWindow (*plugin, window, closing);
        ASSERT_EQ (plugin->getActiveEditor(), nullptr) << "opening " << opening;
    }

    EXPECT_TRUE (undrawn.isEmpty()) << reopeningsDrawn << " of " << reopenings << " reopenings drawn; not drawn after "
                                    << drawWaitMilliseconds / 1000.0 << " s:\n"
                                    << undrawn.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (FormatsAndClosings,
                          EditorReopeningTest,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2),
                                              ::testing::Values (Closing::asTheTestHostCloses, Closing::plainDeletion)),
                          caseLabel);

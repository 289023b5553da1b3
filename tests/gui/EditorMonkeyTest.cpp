#include <gtest/gtest.h>

#include "ProductSkinFixtures.h"
#include "gui/AlertWindow.h"
#include "parameters/ParameterManager.h"
#include "support/GestureCounter.h"
#include "support/MessagePump.h"
#include "support/MouseClicks.h"

#include <atomic>
#include <iostream>
#include <map>
#include <thread>

// The product's editor on screen with a whole skin, used the way people and hosts use it at the
// same time: the plug-in renders blocks on an audio thread, a host thread automates parameters,
// and the message thread runs a long seeded series of random gestures, menus, skin switches
// and state round trips. Nothing may crash, no sample may stop being finite, every gesture that
// began must end, and at the end every widget shows its parameter's value.

namespace
{
using TestSupport::ProductEditorRig;

constexpr int numActions = 600;
constexpr juce::uint32 seed = 20231023;

using TestSupport::GestureCounter;
using Mouse = TestSupport::PeerMouse;

/** Parks the message thread inside a message callback holding the parameter tables' read lock,
    until the audio thread finished `blocks` more blocks or a generous time ran out; whether it
    did. While parked, the message thread holds the message-manager lock too (it is the message
    thread), so anything the audio thread waited for on either would stop it. */
bool audioProgressesWhileTheMessageThreadIsParked (ParameterManager& manager, const std::atomic<int>& rendered, int blocks)
{
    std::atomic<int> result { -1 };
    juce::MessageManager::callAsync ([&]
    {
        const juce::ScopedReadLock tables (manager.getTableLock());
        const int start = rendered.load();
        // Generous: the point is that blocks arrive at all, not how fast.
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (rendered.load() - start < blocks && juce::Time::getMillisecondCounter() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        result = rendered.load() - start >= blocks ? 1 : 0;
    });
    TestSupport::pumpMessagesUntil ([&] { return result.load() >= 0; }, 120000);
    return result.load() == 1;
}
} // namespace

TEST (EditorMonkey, RandomUseWhileRenderingAndAutomatingKeepsEverythingConsistent)
{
    const bool realSkin = ProductSkins::showcaseFolder() != juce::File();
    bool installed = true;
    ProductEditorRig rig ([&] (const juce::File& skins)
    {
        installed = realSkin ? ProductSkins::installShowcaseSkins (skins) : ProductSkins::installFixtureSkins (skins);
    });
    if (! installed)
        GTEST_SKIP() << "the build's package key is not readable here";

    auto& editor = rig.editor();
    auto* window = ProductSkins::openOnDefaultSkin (rig);
    ASSERT_NE (window, nullptr);
    ASSERT_NE (editor.getMainPanel(), nullptr) << "the default skin loaded on the first opening";
    EXPECT_EQ (editor.currentSkin.name, ProductSkins::normalSize);
    auto& manager = rig.plugin().getParameterManager();
    GestureCounter gestures (manager);

    // The audio thread: 256-sample blocks as fast as it can.
    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 };
    std::atomic<bool> finite { true };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            if (! rig.renderBlock())
                finite = false;
            ++rendered;
            // A host's audio thread waits for the device between blocks; spinning would take a
            // core from the message thread on a small machine.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // A host thread automating parameters through the host's parameters.
    std::thread automation ([&]
    {
        juce::Random random (seed + 1);
        const auto& hostParameters = rig.processor().getParameters();
        while (! stop.load())
        {
            if (hostParameters.isEmpty())
                break;
            hostParameters[random.nextInt (hostParameters.size())]->setValue (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    Mouse mouse (*window);
    juce::Random random (seed);
    const auto centreOf = [&] (juce::Component* widget) { return window->getLocalPoint (widget, widget->getLocalBounds().getCentre()); };
    int actions = 0, skinSwitches = 0, stateRoundTrips = 0;

    for (; actions < numActions; ++actions)
    {
        const auto widgets = ProductSkins::boundWidgetsOf (editor);
        ASSERT_FALSE (widgets.empty());
        auto* widget = widgets[(size_t) random.nextInt ((int) widgets.size())];
        const auto at = centreOf (widget);
        const auto elsewhere = at + juce::Point<int> (random.nextInt ({ -60, 61 }), random.nextInt ({ -60, 61 }));

        switch (random.nextInt (12))
        {
            case 0: mouse.click (at); break;
            case 1: mouse.drag (at, elsewhere); break;
            case 2: mouse.drag (at, elsewhere, juce::ModifierKeys::shiftModifier); break;
            case 3: mouse.wheel (at, random.nextBool() ? 0.2f : -0.2f); break;
            case 4: mouse.click (at, juce::ModifierKeys::shiftModifier); break;
            case 5: mouse.click (at, {}, true); break; // the parameter popup
            case 6: mouse.doubleClick (at); break;
            case 7: mouse.move (elsewhere); break;
            case 8: editor.closeAll(); break; // popups and windows closed
            case 9:
                editor.showSettingsMenu();
                TestSupport::pumpMessages();
                juce::PopupMenu::dismissAllActiveMenus();
                break;
            case 10:
            {
                juce::MemoryBlock state;
                rig.processor().getStateInformation (state);
                rig.processor().setStateInformation (state.getData(), (int) state.getSize());
                ++stateRoundTrips;
                break;
            }
            default:
                // A skin switch now and then: it loads behind the overlay while everything runs.
                if (random.nextInt (20) != 0)
                {
                    mouse.click (at);
                    break;
                }
                {
                    const auto other = editor.currentSkin.name == ProductSkins::normalSize ? ProductSkins::doubleSize : ProductSkins::normalSize;
                    editor.requestSkin ({ "Default", other }, true, false);
                    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
                    {
                        return editor.currentSkin.name == other && ! editor.getSkinLoader().isBusy()
                               && editor.getSkinConfirmation() != nullptr;
                    }, 30000)) << "switching to " << other;
                    editor.alertClosed (editor.getSkinConfirmation(), Orvo::AlertWindow::ok);
                    ++skinSwitches;
                }
                break;
        }
        // Menus opened by the gesture (the preset name's, the settings button's) go again.
        TestSupport::pumpMessages();
        juce::PopupMenu::dismissAllActiveMenus();
        TestSupport::pumpMessages();

        if (actions == numActions / 2)
        {
            EXPECT_TRUE (audioProgressesWhileTheMessageThreadIsParked (manager, rendered, 20));
        }
    }
    EXPECT_TRUE (audioProgressesWhileTheMessageThreadIsParked (manager, rendered, 20));

    stop = true;
    audio.join();
    automation.join();
    // The last host changes wait on the sweeper's timer: swept now.
    if (auto* sweeper = manager.getSweeper())
        sweeper->sweep();
    TestSupport::pumpMessages();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (rendered.load(), 40);
    EXPECT_GT (gestures.total.load(), 0) << "the gestures reached parameters";
    for (size_t i = 0; i < gestures.begins.size(); ++i)
        EXPECT_EQ (gestures.begins[i].load(), gestures.ends[i].load()) << manager.getParameterAt ((int) i)->getName();
    for (auto* widget : ProductSkins::boundWidgetsOf (editor))
        EXPECT_TRUE (ProductSkins::showsItsParameters (*widget))
            << widget->getComponentID() << " on " << dynamic_cast<ParameterController*> (widget)->getFirstParameter()->getName();

    std::cout << "[ monkey   ] " << actions << " actions (" << skinSwitches << " skin switches, " << stateRoundTrips
              << " state round trips), " << gestures.total.load() << " gestures, " << rendered.load() << " blocks rendered, "
              << (realSkin ? "the showcase skin" : "the fixture skin") << std::endl;
    editor.closeAll();
    rig.close();
}

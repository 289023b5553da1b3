#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The hosted plug-ins write user data and LV2 hosting scans ~/.lv2, so the whole run gets a home
// folder of its own: an installed copy of the plug-in can never stand in for the built one.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tamborel-test-host-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}

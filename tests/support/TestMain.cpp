#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test binary runs with a live JUCE message manager, so asynchronous notifications can be
// delivered by pumping the dispatch loop from a test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test binary runs in a home of its own, with a live JUCE message manager, so asynchronous
// notifications can be delivered by pumping the dispatch loop from a test.
int main (int argc, char** argv)
{
    const TestSupport::IsolatedEnvironment environment;
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

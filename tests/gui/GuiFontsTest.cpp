#include <gtest/gtest.h>

#include "gui/GuiFonts.h"

#include <cstdlib>
#include <vector>

namespace
{
std::vector<juce::Typeface::Ptr> embeddedTypefaces (const GuiFonts& fonts)
{
    return { fonts.sansTypeface,   fonts.sansBoldTypeface, fonts.sansObliqueTypeface, fonts.sansBoldObliqueTypeface,
             fonts.classicTypeface, fonts.monospacedTypeface };
}

/** Lays a line out in every face, which loads the glyphs each face keeps for as long as it lives. */
void layOutTextIn (const std::vector<juce::Typeface::Ptr>& typefaces)
{
    for (const auto& typeface : typefaces)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (typeface).withHeight (14.0f), "Save the scene as: Deep Kick 24", 0.0f, 0.0f);
        juce::Path outlines;
        glyphs.createPath (outlines);
    }
}

// Exit codes of the child process below.
constexpr int facesOutliveJuce = 1;
constexpr int noFreshFacesAfterRestart = 2;
} // namespace

// A plug-in's library lives on after its last instance has gone, and JUCE's leak check runs when
// it unloads: the embedded faces, with the glyphs they loaded, must be gone by then. JUCE shuts
// down when the last instance goes (it is its last initialiser), so the faces have to go with it
// and be made again for an instance that comes later.
TEST (GuiFonts, TheEmbeddedFacesAndTheirGlyphsGoWhenJuceShutsDownAndComeBackAfter)
{
    // The child shuts JUCE down and starts it again, which this process must not do to itself.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            std::vector<juce::Typeface::Ptr> probes = embeddedTypefaces (GuiFonts::get());
            layOutTextIn (probes);

            juce::shutdownJuce_GUI();
            int code = 0;
            for (const auto& probe : probes)
                if (probe->getReferenceCount() > 1)
                    code |= facesOutliveJuce;

            juce::initialiseJuce_GUI();
            const auto fresh = embeddedTypefaces (GuiFonts::get());
            layOutTextIn (fresh);
            for (size_t i = 0; i < fresh.size(); ++i)
                if (fresh[i] == probes[i] || fresh[i]->getName() != probes[i]->getName()
                    || fresh[i]->getStyle() != probes[i]->getStyle())
                    code |= noFreshFacesAfterRestart;
            std::_Exit (code);
        },
        ::testing::ExitedWithCode (0), "")
        << "exit code " << facesOutliveJuce << ": a face outlived JUCE's shutdown; " << noFreshFacesAfterRestart
        << ": no fresh faces of the same names after a restart";
}

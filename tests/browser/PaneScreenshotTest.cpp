#include "PaneFixture.h"

#include "BrowserTestHelpers.h"
#include "browser/FilterTagComp.h"
#include "browser/FiltersEditor.h"
#include "gui/DefaultLookAndFeel.h"
#include "support/ScreenshotCompare.h"

// The browser's four panes side by side, rendered and compared with reference pictures
// (tests/gui/README.md says how to update them): the filters with factory, user and unnamed
// groups and a tag chosen; the results with selected, current, pinned and favourite cells; the
// item pane editing the tags of a mixed selection, so tags on, off and carried by some items,
// changed and locked marks show; the sources. In the light scheme at 100 % and 200 %, in the dark
// one at 100 %.

using namespace BrowserTests;

namespace
{
struct Shot
{
    const char* name;
    bool dark;
    float scale;
};

ContentItemInfo infoOf (const juce::StringArray& tags, const juce::String& author = {})
{
    ContentItemInfo info;
    info.tags = tags;
    info.author = author;
    return info;
}

FilterDesign factoryDesign()
{
    FilterDesign design;
    design.name = "Factory";
    design.addGroup ("Genre", { "House", "Techno", "Electro" }, TagsOperator::Any);
    design.addGroup ("Mood", { "Dark", "Warm" }, TagsOperator::All);
    return design;
}

juce::File referenceFolder()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("tests").getChildFile ("browser").getChildFile ("reference");
}

/** Drawn with the embedded faces only: the same pixels on any machine but for the rounding of
    anti-aliased edges, a channel off by 1 or 2 on some pixels and a few more on half a percent
    of them; anything moved, vanished or retexted differs far beyond 64. */
const Screenshots::Tolerance paneTolerance { 2, 0.995, 64 };
} // namespace

/** The framework's look installed before the panes are made, as the editor installs it before
    any browser: every text uses the embedded faces and every pane lays out with its fonts. */
struct FrameworkLook
{
    FrameworkLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~FrameworkLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    DefaultLookAndFeel lookAndFeel;
};

class PaneScreenshots : public FrameworkLook,
                        public PaneFixture,
                        public ::testing::WithParamInterface<Shot>
{
protected:
    PaneScreenshots() { board.setLookAndFeel (&lookAndFeel); }
    ~PaneScreenshots() override { board.setLookAndFeel (nullptr); }

    /** The browser's content panel under the panes (they are transparent): its ground. */
    struct Board : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (theme->colours[9]); }
        juce::SharedResourcePointer<GlobalGuiTheme> theme;
    };

    SchemeGuard scheme;
    Board board;
};

TEST_P (PaneScreenshots, TheFourPanesLookAsTheirReferences)
{
    const auto& shot = GetParam();
    // As the editor selects a scheme: the palette, then its listeners (the looks) told.
    if (shot.dark)
        scheme.theme->setDarkScheme();
    else
        scheme.theme->setLightScheme();
    scheme.theme->notifyThemeChanged();

    // Sources: the factory's (read-only) and the user's.
    auto& factory = addMemorySource ("Factory", true);
    factory.add ("Deep Kick", infoOf ({ "House", "Dark" }, "Orvo"));
    factory.add ("Tight Snare", infoOf ({ "Techno" }, "Orvo"));
    factory.add ("Warm Toms", infoOf ({ "Warm" }, "Orvo"));
    factory.refresh (true);
    auto& user = addMemorySource ("User", false);
    user.add ("My Groove", infoOf ({ "House", "Fresh" }, "Me"));
    user.add ("Night Loop", infoOf ({ "Loose", "Dark" }));
    user.add ("Sketch", infoOf ({}));
    user.refresh (true);
    ASSERT_TRUE (user.setPinned ("My Groove", true));
    ASSERT_TRUE (factory.setFavourite ("Deep Kick", true));

    // Filters: factory groups, a user group and the unnamed group; "House" chosen.
    const auto userDesignFile = plugin.settings.getChildFile ("User.filter");
    userDesignFile.replaceWithText ("<Filter><group name=\"Mine\" tags=\"Fresh\"/><group name=\"\" tags=\"Loose\"/></Filter>");
    FiltersEditor filters (userDesignFile);
    filters.setFactoryDesign (factoryDesign());
    filters.setWidth (250);
    auto chosen = filters.taxonomy;
    for (auto& group : chosen.groups)
        group.tags = group.tags.contains ("House") ? juce::StringArray ("House") : juce::StringArray();
    filters.setSelection (chosen);
    filters.updateShownDesign();
    filters.updateTagStates();
    ASSERT_EQ (filters.filterComp.collectTagsWithState (TagState::On), juce::StringArray ("House"));

    // Results: a factory and a user item selected, the first of them current.
    search();
    list.selectItems ({ shown ("Deep Kick"), shown ("My Groove") });
    pump();
    ASSERT_EQ (selectedNames().size(), 2);

    // Item pane: the tags of that mixed selection edited, one tag turned on, one carried by
    // some items turned on.
    info.setFactoryDesign (factoryDesign());
    info.setTaxonomy (filters.taxonomy);
    info.tagsHeader.editButton.triggerClick();
    pump();
    ASSERT_EQ (info.editMode, 1);
    for (const auto* tag : { "Techno", "Fresh" })
    {
        auto* button = findTag (info.tagEditor, tag);
        ASSERT_NE (button, nullptr) << tag;
        button->mouseUp (mouseEvent (*button, { 2, 2 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        pump();
    }
    juce::Array<TagState> states;
    bool changedMark = false, lockedMark = false;
    for (const auto* tag : { "House", "Dark", "Fresh", "Techno", "Warm", "Electro", "Loose" })
    {
        auto* button = findTag (info.tagEditor, tag);
        ASSERT_NE (button, nullptr) << tag;
        states.addIfNotAlreadyThere (button->state);
        changedMark = changedMark || button->isChangedMarkVisible();
        lockedMark = lockedMark || button->isLockedMarkVisible();
    }
    EXPECT_TRUE (states.contains (TagState::On) && states.contains (TagState::Off) && states.contains (TagState::Mixed))
        << "every state is shown";
    EXPECT_TRUE (changedMark && lockedMark) << "both marks are shown";

    // The board: filters, results, item, sources.
    board.setBounds (0, 0, 250 + 608 + 250 + 250, 420);
    board.addAndMakeVisible (filters);
    board.addAndMakeVisible (list);
    board.addAndMakeVisible (info);
    board.addAndMakeVisible (sources);
    filters.setTopLeftPosition (0, 0);
    list.setBounds (250, 0, 608, 420);
    info.setBounds (858, 0, 250, 420);
    sources.setBounds (1108, 0, 250, 420);
    // The panes were made before the scheme was chosen: they recolour on the look-and-feel
    // change the editor sends after it selects a scheme (and the window stack when it shows the
    // browser).
    board.sendLookAndFeelChange();
    pump();

    EXPECT_TRUE (Screenshots::matchesReference (Screenshots::render (board, shot.scale), referenceFolder(),
                                                "panes-" + juce::String (shot.name), paneTolerance));
    board.removeAllChildren();
}

INSTANTIATE_TEST_SUITE_P (Panes, PaneScreenshots,
                          ::testing::Values (Shot { "light-100", false, 1.0f }, Shot { "light-200", false, 2.0f },
                                             Shot { "dark-100", true, 1.0f }),
                          [] (const auto& test) { return juce::String (test.param.name).replace ("-", "_").toStdString(); });

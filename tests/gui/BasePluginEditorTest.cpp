#include <gtest/gtest.h>

#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"

TEST (BasePluginEditor, StartsAtItsDefaultSizeWithoutASkin)
{
    Tamborel plugin;
    BasePluginEditor editor (plugin);
    editor.initialise();
    EXPECT_EQ (editor.getWidth(), 800);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_FALSE (editor.isSkinLoaded());
    EXPECT_FALSE (editor.loadRequestedSkin (false));

    // The notice is drawn without a display: the image shows light text on the dark panel.
    juce::Image image (juce::Image::RGB, 800, 600, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    int lightPixels = 0;
    for (int y = 280; y < 320; ++y)
        for (int x = 0; x < 800; ++x)
            lightPixels += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lightPixels, 50);
}

TEST (BasePluginEditor, ItsStateElementCarriesScaleAndSkin)
{
    Tamborel plugin;
    BasePluginEditor editor (plugin);
    editor.onSystemScaleChanged (1.5f);
    editor.requestSkin ("Default", "1290", false, false);
    const auto element = editor.createStateXml (0);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), BasePluginEditor::getStateElementName());
    EXPECT_EQ (element->getTagName(), "Editor");
    EXPECT_DOUBLE_EQ (element->getDoubleAttribute ("systemScale"), 1.5);

    BasePluginEditor other (plugin);
    other.restoreState (*element);
    EXPECT_FLOAT_EQ (other.getSystemScale(), 1.5f);
    EXPECT_EQ (other.getWantedSkin().theme, "Default");
    EXPECT_EQ (other.getWantedSkin().name, "1290");

    juce::XmlElement bare ("Editor");
    other.restoreState (bare);
    EXPECT_FLOAT_EQ (other.getSystemScale(), 1.0f) << "a missing scale reads as 1";
}

TEST (BasePluginEditor, SystemScaleStaysWithinOneToFour)
{
    Tamborel plugin;
    BasePluginEditor editor (plugin);
    const std::pair<float, float> cases[] = { { 0.5f, 1.0f }, { 2.0f, 2.0f }, { 9.0f, 4.0f }, { std::nanf (""), 1.0f } };
    for (const auto& [requested, expected] : cases)
    {
        editor.onSystemScaleChanged (requested);
        EXPECT_FLOAT_EQ (editor.getSystemScale(), expected) << requested;
    }
}

/*
 * Builds and lays out the About window: a graphic on the left and a details pane holding the logo,
 * a close button and a strip with the product page link, the version line and the rights line. A
 * build label is added when the plug-in's branch is not master, and scrolling credits for products
 * that have them. The window listens to the pane's close button and hides itself. The credits
 * timer runs only while the window is visible and is stopped on destruction. The layout is derived
 * from the window height, so the split between the columns and the graphic's size scale with it.
 */
#include "gui/AboutWindow.h"

#include "core/BasePlugin.h"
#include "gui/BasePluginEditor.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcons.h"

#include "TamborelData.h"

namespace
{
std::unique_ptr<juce::Drawable> tintedCross (juce::Colour colour)
{
    // A missing icon stays null and is passed on. Only the icon's black parts take the colour.
    auto cross = GuiIcons::cross();
    if (cross != nullptr)
        cross->replaceColour (juce::Colours::black, colour);
    return cross;
}
} // namespace

//==================================================================================================
AboutWindow::ExtraInfo::ExtraInfo (BasePlugin& plugin)
{
    const auto& fonts = GuiFonts::get();
    const auto page = plugin.getProductPage();
    link.setButtonText (page);
    link.setURL (juce::URL (page));
    // The empty tooltip keeps the button from showing its URL as a tooltip.
    link.setTooltip ({});
    link.setWantsKeyboardFocus (false);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xffffffff));
    link.setFont (fonts.boldFont.withHeight (16.0f), false, juce::Justification::centred);

    versionLabel.setText (AboutWindow::versionLine (plugin), juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    versionLabel.setFont (fonts.regularFont.withHeight (16.0f));

    rightsLabel.setText (AboutWindow::rightsText (plugin.getYear()), juce::dontSendNotification);
    rightsLabel.setJustificationType (juce::Justification::centred);
    rightsLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    rightsLabel.setFont (fonts.regularFont.withHeight (16.0f));

    addAndMakeVisible (link);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (rightsLabel);
}

void AboutWindow::ExtraInfo::resized()
{
    const int width = getWidth();
    // The three rows take 15 + 5 + 20 + 20 = 60 pixels, which is the height the details pane gives
    // this strip.
    link.setBounds (0, 0, width, 15);
    versionLabel.setBounds (0, link.getBottom() + 5, width, 20);
    rightsLabel.setBounds (0, versionLabel.getBottom(), width, 20);
}

//==================================================================================================
AboutWindow::DetailsPane::DetailsPane (BasePluginEditor& editor, juce::Button::Listener& closeListener)
    : logo (editor.createLogo()),
      extraInfo (editor.getPlugin())
{
    if (logo != nullptr)
        addAndMakeVisible (logo.get());

    const auto normal = tintedCross (juce::Colour (0xffd3d3d3));
    const auto over = tintedCross (juce::Colour (0xffffffff));
    closeButton.setImages (normal.get(), over.get());
    closeButton.setWantsKeyboardFocus (false);
    closeButton.addListener (&closeListener);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (extraInfo);
}

void AboutWindow::DetailsPane::resized()
{
    if (logo != nullptr)
    {
        const auto bounds = logo->getDrawableBounds();
        if (! bounds.isEmpty())
        {
            // The logo is 85 pixels high and keeps its aspect ratio. A 200 x 100 drawing gets
            // width 170 and is centred 50 pixels down, so it spans 7.5 to 92.5 and is widened to
            // whole pixels, 7 to 93.
            const float height = 85.0f;
            const float width = bounds.getWidth() * height / bounds.getHeight();
            const auto area = juce::Rectangle<float> (width, height)
                                  .withCentre ({ (float) getWidth() / 2.0f, 50.0f })
                                  .getSmallestIntegerContainer()
                                  .toFloat();
            logo->setTransformToFit (area, juce::RectanglePlacement::stretchToFit);
        }
    }
    closeButton.setBounds (getWidth() - 25, 0, 25, 25);
    // The info strip ends 10 pixels above the pane's bottom.
    extraInfo.setBounds (0, getHeight() - 70, getWidth(), 60);
}

//==================================================================================================
AboutWindow::AboutWindow (BasePluginEditor& ownerEditor)
    : editor (ownerEditor),
      plugin (ownerEditor.getPlugin()),
      graphic (createDrawableFromSvg (TamborelData::aboutgraphic_svg, TamborelData::aboutgraphic_svgSize)),
      detailsPane (ownerEditor, *this),
      credits (plugin.getCreditsText())
{
    if (graphic != nullptr)
        addAndMakeVisible (graphic.get());

    addAndMakeVisible (detailsPane);

    // Development builds say what they are.
    if (plugin.getBranch() != "master")
    {
        buildLabel.setText (plugin.getBuildDescription(), juce::dontSendNotification);
        buildLabel.setJustificationType (juce::Justification::centredLeft);
        buildLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
        buildLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffff00));
        addAndMakeVisible (buildLabel);
        // Raised above the graphic and the pane, which were added before it, so the label stays on
        // top.
        buildLabel.toFront (false);
    }

    if (plugin.hasCredits())
        addAndMakeVisible (credits);
}

AboutWindow::~AboutWindow()
{
    // Stops the credits timer, which visibilityChanged may have left running.
    credits.stopTimer();
}

juce::String AboutWindow::versionLine (BasePlugin& plugin)
{
    // The system name is fixed text; only the version, the architecture and the wrapper type come
    // from the plug-in.
    return "Version " + plugin.getVersion() + " - " + "Linux" + " " + plugin.getArchitecture() + " "
           + plugin.getWrapperTypeName() + " ";
}

juce::String AboutWindow::rightsText (const juce::String& year)
{
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + year + " Orvo Group. All rights reserved.";
}

void AboutWindow::resized()
{
    const int height = getHeight();
    const int width = getWidth();
    // The graphic column is 0.9 of the height. At 950 x 320 the pane starts at 288, and the
    // graphic's 352-pixel square is centred at (144, 160), so it reaches past the column and past
    // the window's top and bottom.
    const int paneLeft = (int) (0.9 * height);

    if (graphic != nullptr)
    {
        const auto bounds = graphic->getDrawableBounds();
        if (! bounds.isEmpty())
        {
            const float side = 1.1f * (float) height;
            const auto square = juce::Rectangle<float> (side, side).withCentre (
                { (float) (paneLeft / 2), (float) (height / 2) });
            graphic->setTransformToFit (square, juce::RectanglePlacement::stretchToFit);
        }
    }

    // The label is only sized and never moved, so it stays at the window's top-left. Without a
    // graphic it spans the full width.
    buildLabel.setSize (graphic != nullptr ? juce::roundToInt (1.1 * height) : width, 20);
    detailsPane.setBounds (paneLeft, 0, width - paneLeft, height);
    // Our products show no credits; where one does, they run below the logo, above the links.
    credits.setBounds (paneLeft + 20, 110, juce::jmax (0, width - paneLeft - 40), juce::jmax (0, height - 110 - 80));
    repaint();
}

void AboutWindow::visibilityChanged()
{
    if (! plugin.hasCredits())
        return;
    if (isVisible())
    {
        // Each showing restarts the credits from their beginning before the timer drives them.
        credits.restart();
        credits.startTimer (CreditsText::tickMs);
    }
    else
    {
        credits.stopTimer();
    }
}

void AboutWindow::paint (juce::Graphics& g)
{
    g.fillAll (findColour (0));
}

void AboutWindow::buttonClicked (juce::Button* button)
{
    // The window stack notices and the editor deletes the window.
    if (button == &detailsPane.closeButton)
        setVisible (false);
}

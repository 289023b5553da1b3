#pragma once

#include "gui/CreditsText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BasePlugin;
class BasePluginEditor;

/** What the plug-in is: a large graphic on the left, the product logo, the build description in
    development builds, the product page, the version and platform line, the rights line and, for
    products that have them, scrolling credits. The editor shows it as a modal in-editor window
    of 950 x 320 reference pixels. Message thread. */
class AboutWindow : public juce::Component,
                    public juce::Button::Listener
{
public:
    /** The product page link, the version and platform line and the rights line. */
    class ExtraInfo : public juce::Component
    {
    public:
        explicit ExtraInfo (BasePlugin& plugin);
        void resized() override;

        juce::HyperlinkButton link;
        juce::Label versionLabel, rightsLabel;
    };

    /** The right-hand column: logo, close button and the extra information. */
    class DetailsPane : public juce::Component
    {
    public:
        DetailsPane (BasePluginEditor& editor, juce::Button::Listener& closeListener);
        void resized() override;

        std::unique_ptr<juce::Drawable> logo;
        juce::DrawableButton closeButton { "Close", juce::DrawableButton::ImageFitted };
        ExtraInfo extraInfo;
    };

    explicit AboutWindow (BasePluginEditor& editor);
    ~AboutWindow() override;

    void resized() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    /** "Version 2.0.3 - Linux 64bit VST3 ": the version, the system, the architecture and the
        plug-in format, with a closing blank. */
    static juce::String versionLine (BasePlugin& plugin);
    static juce::String rightsText (const juce::String& year);

    juce::Drawable* getGraphic() const noexcept { return graphic.get(); }
    juce::Label& getBuildLabel() noexcept { return buildLabel; }
    DetailsPane& getDetailsPane() noexcept { return detailsPane; }
    CreditsText& getCredits() noexcept { return credits; }

private:
    BasePluginEditor& editor;
    BasePlugin& plugin;
    std::unique_ptr<juce::Drawable> graphic;
    juce::Label buildLabel;
    DetailsPane detailsPane;
    CreditsText credits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};

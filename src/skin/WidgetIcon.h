#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The placeholder icon a widget shows in place of its missing image. */
class WidgetIcon
{
public:
    /** Replaces the held icon with the drawable (deleting the old one), gives the widget the
        default size where its width or height is below 1, fits the icon into the widget at the
        top left keeping its proportions and adds it as the widget's last child. Without a widget
        the drawable is deleted. */
    static void showPlaceholderIcon (std::unique_ptr<juce::Drawable>& iconSlot, juce::Component* widget,
                                     std::unique_ptr<juce::Drawable> drawable, int defaultWidth, int defaultHeight);

    /** Shows this widget's own placeholder (60 x 60 unless it has a size). */
    void showPlaceholder (juce::Component& widget, std::unique_ptr<juce::Drawable> drawable,
                          int defaultWidth = 60, int defaultHeight = 60)
    {
        showPlaceholderIcon (placeholder, &widget, std::move (drawable), defaultWidth, defaultHeight);
    }

    std::unique_ptr<juce::Drawable> placeholder;
};

/** The embedded placeholder drawings, black, one per widget kind, and the arrows of the preset
    name display. Each call makes a fresh drawable. */
namespace PlaceholderIcons
{
std::unique_ptr<juce::Drawable> knob();        // 512 x 512
std::unique_ptr<juce::Drawable> slider();      // 512 x 512
std::unique_ptr<juce::Drawable> button();      // 512 x 512
std::unique_ptr<juce::Drawable> switchIcon();  // 256 x 512, taller than wide
std::unique_ptr<juce::Drawable> animation();   // 512 x 512
std::unique_ptr<juce::Drawable> include();     // 512 x 512, a document with an arrow into it
std::unique_ptr<juce::Drawable> arrowLeft();   // 256 x 512
std::unique_ptr<juce::Drawable> arrowRight();  // 256 x 512
std::unique_ptr<juce::Drawable> list();        // 512 x 512, a rounded frame with three bulleted lines
std::unique_ptr<juce::Drawable> mixer();       // 512 x 512, bars of different heights
} // namespace PlaceholderIcons

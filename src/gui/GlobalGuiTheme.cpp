/*
 * Holds the two fixed palettes and switches between them. applyPalette writes all 30 colours, then
 * recolours the icons by replacing the colour each icon was last painted with by the new one.
 * selectScheme picks a palette by name and then notifies listeners. The constructor loads the
 * icons and makes the tinted copies before the heart turns red. It then applies Light once, so the
 * recorded icon colours match what the drawables hold from then on.
 */
#include "gui/GlobalGuiTheme.h"

#include "gui/GuiIcons.h"

// A function-local static is built on the first call, so the returned reference stays valid for
// the rest of the process.
const std::array<juce::uint32, GlobalGuiTheme::numColours>& GlobalGuiTheme::lightPalette()
{
    static const std::array<juce::uint32, numColours> palette {
        0xff000000, 0xff7d7d7d, 0xffff0000, 0xff838383, 0xfff25e0d, 0xff871d1d, 0xff72833f, 0xffe5e5e5,
        0xff514747, 0xffc9c9c9, 0xff000000, 0xffffffff, 0xffffffff, 0xff747474, 0xffa4a4a4, 0xff6e6e6e,
        0xff838383, 0xff727272, 0xfff25e0d, 0xffffffff, 0xffb4b4b4, 0xffe2e2e2, 0xff252525, 0xffe5e5e5,
        0xff000000, 0xffffffff, 0xffffffff, 0xfff2af0d, 0xffd3d3d3, 0xff7d7d7d,
    };
    return palette;
}

const std::array<juce::uint32, GlobalGuiTheme::numColours>& GlobalGuiTheme::darkPalette()
{
    static const std::array<juce::uint32, numColours> palette {
        0xffbbbbbb, 0xff878787, 0xffff4444, 0xffb7b7b7, 0xfff25e0d, 0xfff06464, 0xffa7b96e, 0xff484848,
        0xff998c8c, 0xff5e5e5e, 0xff000000, 0xffffffff, 0xff494949, 0xff8a8a8a, 0xff777777, 0xff979797,
        0xffb7b7b7, 0xff4d4d4d, 0xfff25e0d, 0xffdedede, 0xff6f6f6f, 0xff838383, 0xffe9e9e9, 0xff4c4c4c,
        0xffbbbbbb, 0xffffffff, 0xff6d6d6d, 0xffb6730a, 0xff5e5e5e, 0xff878787,
    };
    return palette;
}

GlobalGuiTheme::GlobalGuiTheme()
{
    colours.fill (juce::Colour());
    pinIcon = GuiIcons::pin();
    // The copy is taken while the pin is still black, which matches tintColour's starting value,
    // so the first tint replacement finds its colour.
    pinIconTinted = pinIcon->createCopy();
    heartIcon = GuiIcons::heart();
    heartIconTinted = heartIcon->createCopy();
    // The tinted heart is copied before the red, so both tinted icons start black.
    heartIcon->replaceColour (juce::Colours::black, juce::Colour (0xffff0000));
    // This must come after the icons are loaded, because applyPalette dereferences the pin, tinted
    // pin and tinted heart.
    setLightScheme();
}

GlobalGuiTheme::~GlobalGuiTheme() = default;

void GlobalGuiTheme::applyPalette (const std::array<juce::uint32, numColours>& palette)
{
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = juce::Colour (palette[i]);

    // replaceColour has to be given the colour the drawable holds now, so pinIconColour tracks it:
    // swap the old one out first, then record the new one. Going from Light to Dark turns Light's
    // colour 0 into Dark's colour 0.
    pinIcon->replaceColour (pinIconColour, colours[0]);
    pinIconColour = colours[0];
    pinIconTinted->replaceColour (tintColour, colours[29]);
    heartIconTinted->replaceColour (tintColour, colours[29]);
    tintColour = colours[29];
}

void GlobalGuiTheme::setLightScheme() { applyPalette (lightPalette()); }

void GlobalGuiTheme::setDarkScheme() { applyPalette (darkPalette()); }

void GlobalGuiTheme::notifyThemeChanged()
{
    // From the last added to the first; the position is pulled back when the list shrank under
    // it, so a listener may remove itself without another being skipped.
    for (int i = listeners.size();;)
    {
        // With 3 listeners, i starts at 3 and the first pass calls index 2. If that listener
        // removes itself and another, the size drops to 1; the next --i gives 1, which is not
        // below 1, so i is pulled back to 0.
        if (--i >= listeners.size())
            i = listeners.size() - 1;
        if (i < 0)
            break;
        listeners.getUnchecked (i)->themeChanged();
    }
}

void GlobalGuiTheme::selectScheme (const juce::String& name)
{
    // Because the match ignores case, "dark" after "Dark" does nothing.
    if (name.equalsIgnoreCase (schemeName))
        return;
    // The name is recorded before the branches, so an unknown name becomes current while the
    // palette stays as it was, and a repeat of that name then returns early.
    schemeName = name;
    if (name.isEmpty() || name == "." || name.equalsIgnoreCase ("Light"))
    {
        setLightScheme();
        notifyThemeChanged();
    }
    else if (name.equalsIgnoreCase ("Dark"))
    {
        setDarkScheme();
        notifyThemeChanged();
    }
}

/*
 * Keeps one table of the content browser's embedded SVG icons and serves it three ways. Each named
 * function builds a fresh drawable from its own row. getSvgText looks a row up by name and returns
 * its text, and getIconNames lists the names in table order. The named functions reach rows by
 * position, so reordering the table would make each one draw another icon.
 */
#include "browser/BrowserIcons.h"

#include "gui/GuiDrawing.h"

#include "TamborelData.h"

namespace BrowserIcons
{
namespace
{
// One icon: the name getSvgText matches, the embedded bytes, and their byte count, which bounds
// every read of the data.
struct Entry
{
    const char* name;
    const char* data;
    int size;
};

// The cross and the check mark are the framework's own files, which have the same view boxes.
const Entry entries[] = {
    { "angleDown", TamborelData::angledown_svg, TamborelData::angledown_svgSize },
    { "angleRight", TamborelData::angleright_svg, TamborelData::angleright_svgSize },
    { "switchOn", TamborelData::switchon_svg, TamborelData::switchon_svgSize },
    { "switchOff", TamborelData::switchoff_svg, TamborelData::switchoff_svgSize },
    { "cross", TamborelData::cross_svg, TamborelData::cross_svgSize },
    { "factory", TamborelData::factory_svg, TamborelData::factory_svgSize },
    { "person", TamborelData::person_svg, TamborelData::person_svgSize },
    { "asterisk", TamborelData::asterisk_svg, TamborelData::asterisk_svgSize },
    { "prohibition", TamborelData::prohibition_svg, TamborelData::prohibition_svgSize },
    { "trash", TamborelData::trash_svg, TamborelData::trash_svgSize },
    { "check", TamborelData::checkboxtick_svg, TamborelData::checkboxtick_svgSize },
    { "pencil", TamborelData::pencil_svg, TamborelData::pencil_svgSize },
    { "grip", TamborelData::gripvertical_svg, TamborelData::gripvertical_svgSize },
};

// Has no bounds check, so index must be 0 to 12, the table's thirteen rows; the named functions
// below pass exactly these.
std::unique_ptr<juce::Drawable> make (int index)
{
    return createDrawableFromSvg (entries[index].data, entries[index].size);
}
} // namespace

std::unique_ptr<juce::Drawable> angleDown() { return make (0); }
std::unique_ptr<juce::Drawable> angleRight() { return make (1); }
std::unique_ptr<juce::Drawable> switchOn() { return make (2); }
std::unique_ptr<juce::Drawable> switchOff() { return make (3); }
std::unique_ptr<juce::Drawable> cross() { return make (4); }
std::unique_ptr<juce::Drawable> factory() { return make (5); }
std::unique_ptr<juce::Drawable> person() { return make (6); }
std::unique_ptr<juce::Drawable> asterisk() { return make (7); }
std::unique_ptr<juce::Drawable> prohibition() { return make (8); }
std::unique_ptr<juce::Drawable> trash() { return make (9); }
std::unique_ptr<juce::Drawable> check() { return make (10); }
std::unique_ptr<juce::Drawable> pencil() { return make (11); }
std::unique_ptr<juce::Drawable> grip() { return make (12); }

// A linear, case-sensitive match on the whole name. For example, "check" returns the checkbox
// tick's text, while "Check" or an unknown name falls through to the empty string.
juce::String getSvgText (const juce::String& iconName)
{
    for (const auto& entry : entries)
        if (iconName == entry.name)
            return juce::String::fromUTF8 (entry.data, entry.size);
    return {};
}

// Lists names in table order, so position i in this list is the icon make (i) draws.
juce::StringArray getIconNames()
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}
} // namespace BrowserIcons

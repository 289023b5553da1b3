#include "skin/LabelContainer.h"

#include "skin/SkinValues.h"

namespace
{
constexpr int lineHeight = 16;
constexpr int captionWidth = 120;
} // namespace

LabelContainer::LF::LF()
    : labelFont (getRegularFont()
                     .withHeight (16.0f)
                     .boldened()
                     .withHorizontalScale (0.935f)
                     .withExtraKerningFactor (-0.06f))
{
}

LabelContainer::LabelContainer (const juce::ValueTree& element, juce::Component& controlToLabel)
    : Container (controlToLabel)
{
    label.setLookAndFeel (&labelLF);
    // Only the four centred sides are laid out. Any other position leaves the insets empty and the
    // label unplaced.
    if (element.hasProperty ("justification"))
        position = parseJustification (SkinValues::getText (element, "justification")).getFlags();

    // The text lies against the control.
    switch (position)
    {
        case juce::Justification::centredTop: label.setJustificationType (juce::Justification::centredBottom); break;
        case juce::Justification::centredBottom: label.setJustificationType (juce::Justification::centredTop); break;
        case juce::Justification::centredLeft: label.setJustificationType (juce::Justification::centredRight); break;
        case juce::Justification::centredRight: label.setJustificationType (juce::Justification::centredLeft); break;
        default: break;
    }

    // The offset adds to the gap between the control and the caption, limited to the largest skin
    // size either way.
    offset = juce::jlimit (-SkinValues::maximumPixels, SkinValues::maximumPixels, SkinValues::getInt (element, "offset"));
    lines = parseTextLines (label, SkinValues::getText (element, "label"));
    SkinValues::setColourFromAttribute (label, juce::Label::textColourId, element, "txtCol");
    addChildComponent (label);
    updateLabelVisibility();
}

LabelContainer::~LabelContainer()
{
    label.setLookAndFeel (nullptr);
}

void LabelContainer::updateLayout()
{
    const auto& labelled = getControl();
    const auto w = labelled.getWidth();
    const auto h = labelled.getHeight();
    const auto n = juce::jmin (lines, maximumLayoutLines);
    const auto gap = getLabelGap();
    // Half the shortfall goes on each side, so a narrow control is centred under a wider caption.
    // For example, a width of 80 gives (120 - 80) / 2 = 20 per side.
    const auto hExtra = w < captionWidth ? (captionWidth - w) / 2 : 0;
    // The same centring beside a tall caption: 3 lines (48 px) next to a 30 px control gives 9
    // above and below.
    const auto vExtra = lineHeight * n > h ? (lineHeight * n - h) / 2 : 0;

    if (label.getText().isEmpty())
    {
        insets = {};
        return;
    }

    // A negative offset pulls the caption over the control, by at most the control's size, and the
    // result never goes below 0. For example, 1 line, a gap of 4 and an offset of 0 give 20; an
    // offset of -30 against h = 20 gives 16 + 4 - 20 = 0.
    const auto above = juce::jlimit (0, SkinValues::maximumPixels, lineHeight * n + gap + juce::jmax (-h, offset));
    const auto beside = juce::jlimit (0, SkinValues::maximumPixels, captionWidth + gap + juce::jmax (-w, offset));
    switch (position)
    {
        case juce::Justification::centredTop: insets = { above, hExtra, 0, hExtra }; break;
        case juce::Justification::centredBottom: insets = { 0, hExtra, above, hExtra }; break;
        case juce::Justification::centredLeft: insets = { vExtra, beside, vExtra, 0 }; break;
        case juce::Justification::centredRight: insets = { vExtra, 0, vExtra, beside }; break;
        default: break;
    }

    const auto totalWidth = w + insets.getLeftAndRight();
    const auto totalHeight = h + insets.getTopAndBottom();
    switch (position)
    {
        case juce::Justification::centredTop:
            // The control is centred by the insets, so the caption starts at 0 and spans at least
            // its 120 px.
            label.setBounds (0, 0, juce::jmax (captionWidth, totalWidth), lineHeight * n);
            break;
        case juce::Justification::centredBottom:
            label.setBounds (0, totalHeight - lineHeight * n, juce::jmax (captionWidth, totalWidth), lineHeight * n);
            break;
        case juce::Justification::centredLeft:
            label.setBounds (0, 0, captionWidth, juce::jmax (lineHeight * n, totalHeight));
            break;
        case juce::Justification::centredRight:
            // Right-aligned to the container's far edge, which lies beyond the control by the
            // beside inset.
            label.setBounds (totalWidth - captionWidth, 0, captionWidth, juce::jmax (lineHeight * n, totalHeight));
            break;
        default: break;
    }
}

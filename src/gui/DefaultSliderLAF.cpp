/*
 * Draws linear sliders with a flat grey track across the middle and small block thumbs, for
 * horizontal single-value and two-value sliders. Every other style falls back to JUCE's version-2
 * thumb drawing. The thumb body comes from the static drawSliderThumb, which takes its colour from
 * whatever look-and-feel it is given. That look-and-feel's button colour becomes a vertical
 * gradient with a highlight and a dark edge. The constructor also sets black and grey rotary
 * colours, and LinearBar sliders get a bold text box.
 */
#include "gui/DefaultSliderLAF.h"

DefaultSliderLAF::DefaultSliderLAF()
{
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff808080));
}

// The slider lays out its travel from this radius, but drawLinearSliderThumb draws a block no
// wider than 8 px.
int DefaultSliderLAF::getSliderThumbRadius (juce::Slider&) { return 10; }

void DefaultSliderLAF::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                   float, juce::Slider::SliderStyle, juce::Slider&)
{
    // Vertical sliders get the same horizontal bar, centred on their height.
    g.setColour (juce::Colour (0xff808080));
    // The 6 px bar is centred on the height: a 40 px slider at y 0 fills rows 17 to 22.
    g.fillRect (x, y + height / 2 - 3, width, 6);
}

void DefaultSliderLAF::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto thumb = juce::jmin (getSliderThumbRadius (slider), 8);
    if (style == juce::Slider::LinearHorizontal)
    {
        // The block is centred on the position: with an 8 px thumb at position 100 it starts at x
        // 96.
        drawSliderThumb (*this, g, (int) sliderPos - thumb / 2, y, thumb, height);
    }
    else if (style == juce::Slider::TwoValueHorizontal)
    {
        // The minimum block ends one pixel past minSliderPos and the maximum block starts at
        // maxSliderPos, so the two sit on either side of the selected range.
        drawSliderThumb (*this, g, (int) minSliderPos - thumb + 1, y, thumb, height);
        drawSliderThumb (*this, g, (int) maxSliderPos, y, thumb, height);
    }
    else
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                     style, slider);
    }
}

juce::Label* DefaultSliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
    if (slider.getSliderStyle() == juce::Slider::LinearBar)
    {
        auto font = label->getFont();
        label->setFont (font.withStyle (font.getStyleFlags() | juce::Font::bold));
    }
    return label;
}

namespace
{
juce::Colour alphaOf (float alpha) { return juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); }
} // namespace

void DefaultSliderLAF::drawSliderThumb (juce::LookAndFeel& lookAndFeel, juce::Graphics& g, int x, int y, int width, int height)
{
    juce::Path shape;
    shape.addRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) width - 1.0f, (float) height - 1.0f, 2.0f);

    const auto base = lookAndFeel.findColour (juce::TextButton::buttonColourId);
    // brighter cuts each channel's distance from 255 by a factor of 1.2, and darker scales it by
    // 0.8. A channel of 100 becomes 125 at the top and 80 at the bottom, and alpha is kept.
    const auto brighter = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) / 1.2f); };
    const auto darker = [] (juce::uint8 c) { return (juce::uint8) (c * 0.8f); };
    const juce::Colour top (brighter (base.getRed()), brighter (base.getGreen()), brighter (base.getBlue()), base.getAlpha());
    const juce::Colour bottom (darker (base.getRed()), darker (base.getGreen()), darker (base.getBlue()), base.getAlpha());
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) height, false));
    g.fillPath (shape);

    const auto brightness = base.getBrightness();
    const auto alpha = base.getFloatAlpha();
    // The highlight fades with the square of the brightness: an opaque colour of brightness 0.5
    // gives alpha 0.1, and dark colours get almost none.
    g.setColour (alphaOf (0.4f * alpha * brightness * brightness));
    const auto h = (float) height;
    // The highlight stroke is moved down 1 px and squeezed by (h − 1.6) / h, which is 0.92 for a
    // 20 px thumb. The guard avoids dividing by a zero height.
    g.strokePath (shape, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, h > 0.0f ? (h - 1.6f) / h : 1.0f));

    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f * alpha)));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

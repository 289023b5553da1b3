/*
 * Builds the framework's look-and-feel in three steps. A fixed table sets constant colours, and a
 * second table maps colour ids to palette entries of the shared theme. Those palette colours are
 * set again on every theme change, because this object listens to the theme. Most drawing methods
 * skip fully transparent colours, scale colours by component state, and draw rounded rectangles
 * with a 4 px radius. The four scroll-bar arrows come from one hand-built path rotated by
 * transforms.
 */
#include "gui/DefaultLookAndFeel.h"

#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcons.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
// A colour counts as visible unless its alpha is exactly zero; such a colour draws nothing.
bool isVisible (juce::Colour colour) { return colour.getAlpha() != 0; }

/** The labels of dialogs: the text font at 14. */
juce::Font dialogLabelFont() { return GuiFonts::get().textFont.withHeight (14.0f); }

/** Fixed colours, set once at construction. */
const std::pair<int, juce::uint32> fixedColours[] = {
    { 0x01000541, 0xff000000 }, { 0x01000540, 0xffeb6e2a }, { 0x01001f00, 0x00000000 }, { 0x01001f01, 0xff000000 },
    { 0x01001f02, 0xffffffff }, { 0x0e000000, 0xffffa35f }, { 0x0e000001, 0xffff6c00 }, { 0x0e000002, 0xffffffff },
    { 0x0e000003, 0xff000000 }, { 0x01004011, 0xfff0f0f0 }, { 0x01004012, 0xfff0f0f0 }, { 0x01004010, 0xff000000 },
    { 0, 0xff000000 },          { 1, 0xff808080 },          { 2, 0xffffffff },          { 3, 0xffffff00 },
    { 0x0f000000, 0xffe3e3e3 }, { 0x01005003, 0xffffa35f }, { 0x01005004, 0xffff6c00 }, { 0x0f00f000, 0xffff8000 },
};

// These marker values never index the palette: -1 becomes the transparent constant and -2 becomes
// opaque black.
constexpr int transparentIndex = -1;

/** Scheme colours by palette index (-1 = transparent), in the order they are set. */
const std::pair<int, int> themeColours[] = {
    { 0x0f00a000, 8 },  { 0x0f00a001, 8 },  { 0x0f001000, 9 },  { 0x0f001001, 10 },
    { 0x0f001002, 11 }, { (int) 0xe0000000, 5 }, { 0x0f00a002, 0 }, { 0x0f00a004, 12 },
    { 0x0f00a005, transparentIndex }, { 0x01000281, 0 }, { 0x01000282, transparentIndex },
    { 0x01000280, transparentIndex }, { 0x01000200, 12 }, { 0x01000201, 0 }, { 0x01000205, 13 },
    { 0x01000202, 4 },  { 0x01000203, -2 }, { 0x01000204, 0 }, { 0x01000b00, 12 }, { 0x01000c00, 13 },
    { 0x0f010000, 13 }, { 0x0f010001, 12 }, { 0x0f010002, 0 }, { 0x01000100, 7 }, { 0x01000101, 4 },
    { 0x01000103, 5 },  { 0x01000102, 5 },  { 0x01000700, 9 }, { 0x01000900, 4 }, { 0x01000600, 0 },
    { (int) 0xf0009001, 0 }, { 0x01000400, 15 }, { 0x01001b00, 0 }, { 0x01001c00, 12 }, { 0x01001c10, 13 },
};
constexpr int blackIndex = -2; // the highlighted text of text editors is black in both palettes
} // namespace

DefaultLookAndFeel::DefaultLookAndFeel()
    : folderImage (GuiIcons::folder()),
      documentImage (GuiIcons::document()),
      comboArrow (GuiIcons::comboArrow())
{
    // The theme is shared by every instance, so each adds itself only once; the destructor removes
    // it again.
    if (! theme->hasListener (this))
        theme->addListener (this);

    // Fitted text is never squeezed sideways.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    // Fixed colours go first, so a scheme colour set later in applyThemeColours wins for any id in
    // both tables.
    for (const auto& [id, argb] : fixedColours)
        setColour (id, juce::Colour (argb));

    upArrow.startNewSubPath (4.0f, 11.0f);
    // The points trace the up arrow clockwise from the bottom-left of its stem, with its tip at
    // (6.5, 1.6) in the 13 x 13 box.
    for (const auto& [x, y] : { std::pair { 4.0f, 8.0f }, { 1.75f, 8.0f }, { 6.5f, 1.6f }, { 11.25f, 8.0f },
                                { 9.0f, 8.0f }, { 9.0f, 11.0f }, { 4.0f, 11.0f } })
        upArrow.lineTo (x, y);
    upArrow.closeSubPath();

    // (x, y) to (13 - y, x), (13 - x, 13 - y) and (y, 13 - x): the up arrow turned a quarter,
    // a half and three quarters.
    rightArrow = upArrow;
    // The up arrow's tip (6.5, 1.6) moves to (11.4, 6.5), pointing right.
    rightArrow.applyTransform (juce::AffineTransform (0.0f, -1.0f, 13.0f, 1.0f, 0.0f, 0.0f));
    downArrow = upArrow;
    // The tip moves to (6.5, 11.4), pointing down.
    downArrow.applyTransform (juce::AffineTransform (-1.0f, 0.0f, 13.0f, 0.0f, -1.0f, 13.0f));
    leftArrow = upArrow;
    // The tip moves to (1.6, 6.5), pointing left.
    leftArrow.applyTransform (juce::AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 13.0f));

    applyThemeColours();
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    theme->removeListener (this);
}

void DefaultLookAndFeel::applyThemeColours()
{
    for (const auto& [id, index] : themeColours)
    {
        // Any other index reads the theme palette directly, so each table entry must stay within
        // its size.
        const auto colour = index == transparentIndex ? juce::Colour (GuiConstants::transparent)
                            : index == blackIndex     ? juce::Colour (0xff000000)
                                                      : theme->colours[(size_t) index];
        setColour (id, colour);
    }
}

juce::Font DefaultLookAndFeel::getRegularFont() { return GuiFonts::get().regularFont; }
juce::Font DefaultLookAndFeel::getBoldFont() { return GuiFonts::get().boldFont; }
// The alternate font is the regular font.
juce::Font DefaultLookAndFeel::getAlternateFont() { return GuiFonts::get().regularFont; }

juce::Typeface::Ptr DefaultLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return GuiFonts::get().typefaceFor (font);
}

juce::Path DefaultLookAndFeel::getTickShape (float)
{
    // The height argument is ignored; the path is parsed fresh on each call.
    return juce::Drawable::parseSVGPath (GuiConstants::tickPathData);
}

const juce::Path& DefaultLookAndFeel::getArrow (int direction) const
{
    // 0 and any value other than 1 to 3 give the up arrow.
    switch (direction)
    {
        case 1: return rightArrow;
        case 2: return downArrow;
        case 3: return leftArrow;
        default: return upArrow;
    }
}

//==============================================================================
void DefaultLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                               bool, bool shouldDrawButtonAsDown)
{
    if (isVisible (backgroundColour))
    {
        auto colour = backgroundColour;
        // A pressed button is shown 15 % darker.
        if (shouldDrawButtonAsDown)
            colour = colour.darker (0.15f);
        fillRoundedRectangle (g, button.getLocalBounds(), 4.0f, stateAlpha (button, colour));
    }
    // The outline is drawn even when the background is transparent.
    drawButtonOutline (g, button);
}

juce::Font DefaultLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto outlined = isVisible (button.findColour (GuiColourIds::buttonOutlineOff));
    // An outlined button loses 2 px for its 1 px border on each side; an outlined 24 px button
    // gets 0.8 x 22 = 17.6.
    const auto height = getFontHeightRatio() * (float) (outlined ? buttonHeight - 2 : buttonHeight);
    return GuiFonts::get().buttonFont.withHeight (height);
}

int DefaultLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto font = getTextButtonFont (button, buttonHeight);
    // Text width is rounded up, then a margin of half the height is added on each side; at height
    // 20 that is 20 px.
    return (int) std::ceil (font.getStringWidthFloat (button.getButtonText()))
           + (int) (2.0f * getTextMarginRatio() * (float) buttonHeight);
}

void DefaultLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isOver, bool isDown)
{
    const auto h = button.getHeight();
    const auto font = getTextButtonFont (button, h);
    const auto margin = (int) (getTextMarginRatio() * (float) h);
    // Widths are clamped at 0 so a narrow button never yields a negative area.
    const juce::Rectangle<int> area (margin, 0, juce::jmax (button.getWidth() - 2 * margin, 0), juce::jmax (h, 0));
    drawButtonLabel (g, button, isOver, isDown, area, font, juce::Justification::centred);
}

void DefaultLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isOver, bool isDown)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto m = getTextMarginRatio();
    const auto b = 0.8f * h;
    // The round box is 80 % of the height, inset by the margin ratio and centred vertically; at h
    // = 20 it is 16 px at (10, 2).
    const juce::Rectangle<float> box (m * h, (h - b) / 2.0f, b, b);

    g.setColour (stateAlpha (button, theme->colours[3]));
    g.drawEllipse (box, 1.0f);
    g.setColour (stateAlpha (button, theme->colours[12]));
    g.fillEllipse (box);
    if (button.getToggleState())
    {
        g.setColour (stateAlpha (button, theme->colours[0]));
        const auto side = juce::jmax (b / 2.0f, 0.0f);
        // The dot is half the box, offset a quarter on each side, so it sits centred.
        g.fillEllipse (box.getX() + b / 4.0f, box.getY() + b / 4.0f, side, side);
    }
    // Where the keys are: a 2 px ring in the accent colour around the round box, over its outline
    // and the margin around it (the box's 10 % of the height), so it never leaves the bounds.
    if (button.hasKeyboardFocus (false))
    {
        constexpr float thickness = 2.0f;
        g.setColour (stateAlpha (button, theme->colours[5]));
        g.drawEllipse (box.expanded (juce::jmin (1.5f, 0.1f * h)).reduced (thickness / 2.0f), thickness);
    }

    // The label starts one and a half box widths plus the margin in; at h = 20 that is 24 + 10 =
    // 34.
    const auto boxSpan = (int) (1.5f * b);
    const auto margin = (int) (m * h);
    const juce::Rectangle<int> area (boxSpan + margin, 0,
                                     juce::jmax (juce::jmax ((int) w - boxSpan, 0) - 2 * margin, 0),
                                     juce::jmax ((int) h, 0));
    drawButtonLabel (g, button, isOver, isDown, area, GuiFonts::get().buttonFont.withHeight (getFontHeightRatio() * h),
                     juce::Justification::centredLeft);
}

void DefaultLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isOver, bool isDown)
{
    // The toggle state chooses between the on and off background colours; the drawable itself is
    // drawn by the button.
    const auto colour = button.findColour (button.getToggleState() ? juce::DrawableButton::backgroundOnColourId
                                                                   : juce::DrawableButton::backgroundColourId);
    drawButtonBackground (g, button, colour, isOver, isDown);
}

void DefaultLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW,
                                          int imageH, const juce::Colour& overlayColour, float imageOpacity,
                                          juce::ImageButton& button)
{
    // JUCE dims a disabled image button to 0.3; this keeps it at 0.42.
    if (! button.isEnabled())
        imageOpacity *= 1.4f;
    // The adjusted opacity goes to JUCE's V2 drawing.
    juce::LookAndFeel_V2::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}

//==============================================================================
void DefaultLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (juce::TextEditor::backgroundColourId);
    if (isVisible (colour))
        fillRoundedRectangle (g, { 0, 0, width, height }, 4.0f, stateAlpha (editor, colour));
}

void DefaultLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto colour = editor.findColour (juce::TextEditor::outlineColourId);
    // No outline colour means no stroke.
    if (! isVisible (colour))
        return;
    g.setColour (stateAlpha (editor, colour));
    strokeRoundedRectangle (g, { 0, 0, width, height }, 4.0f, 1.0f);
}

//==============================================================================
void DefaultLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto background = box.findColour (juce::ComboBox::backgroundColourId);
    if (isVisible (background))
        fillRoundedRectangle (g, { 0, 0, width, height }, 4.0f, stateAlpha (box, background));
    const auto outline = box.findColour (juce::ComboBox::outlineColourId);
    if (isVisible (outline))
    {
        g.setColour (stateAlpha (box, outline));
        strokeRoundedRectangle (g, { 0, 0, width, height }, 4.0f, 1.0f);
    }
    // The arrow sits in a square 7 px in from the top and from the right-hand height-wide area; at
    // height 24 it is 10 px at (width - 17, 7).
    const auto side = juce::jmax (height - 14, 0);
    if (comboArrow != nullptr)
        comboArrow->drawWithin (g, juce::Rectangle<int> (width - height + 7, 7, side, side).toFloat(),
                                juce::RectanglePlacement::centred, 1.0f);
}

void DefaultLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The right border spans the height plus 6 px, keeping text clear of the arrow area.
    const juce::BorderSize<int> border (3, 6, 2, box.getHeight() + 6);
    // The border is reset and repainted only when it differs, so repeated layout does not repaint
    // the label every time.
    if (label.getBorderSize() != border)
    {
        label.setBorderSize (border);
        label.repaint();
    }
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
}

juce::Font DefaultLookAndFeel::getLabelFont (juce::Label& label)
{
    // JUCE's Audio/MIDI settings (the Standalone's device dialog, which draws through the default
    // look-and-feel) set its labels beside lists and combo boxes of any height and size them to
    // their text in this font: a font following the label's height drew them huge beside a list
    // and cut them short elsewhere. They take the font of our dialogs' labels.
    if (label.findParentComponentOfClass<juce::AudioDeviceSelectorComponent>() != nullptr)
        return dialogLabelFont();

    const auto border = label.getBorderSize();
    const auto outlined = isVisible (label.findColour (juce::Label::outlineColourId));
    // An outline takes at least 2 px, and a larger vertical border takes more; at height 20
    // outlined with no border the font is 0.8 x 18 = 14.4.
    const auto taken = juce::jmax (outlined ? 2 : 0, border.getTop() + border.getBottom());
    return GuiFonts::get().textFont.withHeight (0.8f * (float) (label.getHeight() - taken));
}

namespace
{
/** The look-and-feel's font with the style flags of the label's own font. A plain font keeps
    its embedded face object. */
juce::Font withLabelStyle (juce::Font font, const juce::Label& label)
{
    const auto flags = label.getFont().getStyleFlags();
    return flags == juce::Font::plain ? font : font.withStyle (flags);
}
} // namespace

void DefaultLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto background = label.findColour (juce::Label::backgroundColourId);
    if (isVisible (background))
        fillRoundedRectangle (g, label.getLocalBounds(), 4.0f, stateAlpha (label, background));

    // While editing, the label's editor shows the text, so drawing it here would double it.
    if (! label.isBeingEdited())
    {
        const auto font = withLabelStyle (getLabelFont (label), label);
        auto colour = label.findColour (juce::Label::textColourId);
        // Disabled text is halved directly, while the background and outline go through
        // stateAlpha.
        if (! label.isEnabled())
            colour = colour.withMultipliedAlpha (0.5f);
        g.setColour (colour);
        g.setFont (font);
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // As many lines as fit whole, at least one; a 40 px area with a 14.4 px font allows 2.
        const auto lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
        g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
    }

    const auto outline = label.findColour (juce::Label::outlineColourId);
    if (isVisible (outline))
    {
        g.setColour (stateAlpha (label, outline));
        strokeRoundedRectangle (g, label.getLocalBounds(), 4.0f, 1.0f);
    }
}

void DefaultLookAndFeel::drawHardLabel (juce::Graphics& g, juce::Label& label)
{
    // Draws text only, with no background, outline, fitting or label style, and never wraps.
    auto colour = label.findColour (juce::Label::textColourId);
    if (! label.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    g.setFont (getLabelFont (label));
    g.drawText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                label.getJustificationType(), false);
}

// Window titles use a fixed 15 px height, whatever the title bar's size.
juce::Font DefaultLookAndFeel::getWindowTitleFont() { return GuiFonts::get().boldFont.withHeight (15.0f); }

//==============================================================================
juce::Font DialogLabelLF::getLabelFont (juce::Label&) { return dialogLabelFont(); }

// A fixed height, whatever the button's size.
juce::Font DialogButtonLF::getTextButtonFont (juce::TextButton&, int) { return GuiFonts::get().buttonFont.withHeight (14.5f); }

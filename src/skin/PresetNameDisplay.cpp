/*
 * Turns mouse input on a preset-name text field into command bits for registered listeners. The
 * constructor reads which commands are on and, only when both previous and next are enabled,
 * builds two hidden arrow buttons. Arrow clicks arrive through buttonClicked. Plain clicks arrive
 * through mouseDown, and menu choices through the asynchronous menuFinished. All of them go out
 * through sendCommand. Mouse enter and exit show and hide the arrows, while resized and
 * getTextArea keep the text clear of them.
 */
#include "skin/PresetNameDisplay.h"

#include "parameters/StringParameter.h"
#include "skin/SkinValues.h"
#include "skin/WidgetIcon.h"

PresetNameDisplay::ArrowButton::ArrowButton (const juce::Drawable& arrow, juce::Colour arrowColour, juce::Colour backgroundColour)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    // A click on an arrow leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
    auto image = arrow.createCopy();
    // The icon is recoloured by swapping its opaque black for the arrow colour; any other colour
    // in the drawable stays as drawn.
    image->replaceColour (juce::Colour (0xff000000), arrowColour);
    // Both colours are stored under the display's colour IDs so paintButton can read them back
    // with findColour.
    setColour (TextDisplay::textColourId, arrowColour);
    setColour (TextDisplay::backgroundColourId, backgroundColour);
    // The same copy serves the normal, over and down states; hover and press feedback comes from
    // the background painted in paintButton.
    setImages (image.get(), image.get(), image.get());
}

juce::Rectangle<float> PresetNameDisplay::ArrowButton::getImageBounds() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Both insets are a tenth of the width: a 20 by 20 button gives the image {2, 2, 16, 16}, and
    // jmax keeps either size from going below 0.
    return { 0.1f * w, 0.1f * w, juce::jmax (0.0f, w - 0.2f * w), juce::jmax (0.0f, h - 0.2f * w) };
}

void PresetNameDisplay::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto background = findColour (TextDisplay::backgroundColourId);
    const auto arrow = findColour (TextDisplay::textColourId);
    // Pressed mixes the background halfway towards the arrow colour, hovered 30 percent of the
    // way; otherwise the plain background is used.
    const auto fill = down ? background.interpolatedWith (arrow, 0.5f)
                           : (highlighted ? background.interpolatedWith (arrow, 0.3f) : background);
    // A fully transparent fill draws nothing, so the display shows through behind the arrow.
    if (! fill.isTransparent())
    {
        g.setColour (fill);
        g.fillRect (getLocalBounds());
    }
}

//==================================================================================================
PresetNameDisplay::PresetNameDisplay (const juce::ValueTree& element, Skin& skin) : TextDisplay (element, skin, false)
{
    showsTooltipWhenTruncated = true;
    updateTooltip();
    // The member initialiser already turns on browse; the element can add the two arrow commands
    // on top of it.
    if (SkinValues::getBool (element, "showPrevNext"))
        enabledCommands |= previous | next;

    // Arrows are built only when both arrow bits are set, and showArrows and resized rely on both
    // buttons existing together.
    if ((enabledCommands & (previous | next)) == (previous | next))
    {
        const auto background = getDisplayColour (backgroundColourId);
        const auto textColour = getDisplayColour (textColourId);
        const auto shadowColour = getDisplayColour (shadowColourId);
        juce::Colour arrowBackground;
        // Example: a shadow with alpha 128 and red 200 gives an opaque red of (200 * 128 + 127) /
        // 256 = 100.
        if (background.getARGB() == 0)
        {
            // Transparent black counts as opaque black: the shadow premultiplied by its alpha.
            const auto a = (juce::uint32) shadowColour.getAlpha();
            const auto scale = [a] (juce::uint8 c) { return (juce::uint8) (((juce::uint32) c * a + 127) / 256); };
            arrowBackground = juce::Colour (scale (shadowColour.getRed()), scale (shadowColour.getGreen()),
                                            scale (shadowColour.getBlue()), (juce::uint8) 255);
        }
        else
            arrowBackground = background.withAlpha (1.0f).overlaidWith (shadowColour);

        previousButton = std::make_unique<ArrowButton> (*PlaceholderIcons::arrowLeft(), textColour, arrowBackground);
        nextButton = std::make_unique<ArrowButton> (*PlaceholderIcons::arrowRight(), textColour, arrowBackground);
        for (auto* arrow : { previousButton.get(), nextButton.get() })
        {
            // The arrows are added hidden, and mouseEnter shows them. The mouse listener lets the
            // display hear the arrows' own mouse events, which mouseDown then filters by
            // eventComponent.
            addChildComponent (arrow);
            arrow->addListener (this);
            arrow->addMouseListener (this, true);
        }
        // Places the arrows for whatever size the display already has.
        resized();
    }
    // Bound only now, so the binding asks this class which parameters it accepts.
    finishBuilding (element, skin);
}

PresetNameDisplay::~PresetNameDisplay()
{
    menuTarget.reset();
    nextButton.reset();
    previousButton.reset();
    listeners.clear();
}

void PresetNameDisplay::addListener (Listener* listener)
{
    // Null is ignored and a listener already present is not added again, so a single
    // removeListener call takes it out.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PresetNameDisplay::sendCommand (int command)
{
    // The last added first; a listener may remove itself or delete the display.
    juce::Component::SafePointer<PresetNameDisplay> self (this);
    // The loop runs over a copy so that removals during a callback do not shift the indices. The
    // contains check skips listeners removed in the meantime, and the SafePointer check stops the
    // loop once the display is deleted.
    const auto copy = listeners;
    for (int i = copy.size(); --i >= 0;)
    {
        if (self == nullptr)
            return;
        if (listeners.contains (copy[i]))
            copy[i]->presetNameCommand (this, command);
    }
}

void PresetNameDisplay::showArrows (bool shouldShow)
{
    // Displays without arrow commands have no buttons, so hovering over them changes nothing.
    if (previousButton == nullptr || nextButton == nullptr)
        return;
    previousButton->setVisible (shouldShow);
    nextButton->setVisible (shouldShow);
    repaint();
}

void PresetNameDisplay::mouseEnter (const juce::MouseEvent&)
{
    showArrows (true);
}

void PresetNameDisplay::mouseExit (const juce::MouseEvent&)
{
    // Moving onto an arrow leaves the display and enters the arrow, whose entry the display
    // hears too: the arrows come straight back.
    showArrows (false);
}

void PresetNameDisplay::menuFinished (juce::Component::SafePointer<PresetNameDisplay> display, int result)
{
    if (display == nullptr)
        return;
    // The temporary target is dropped whether or not an item was picked. Item IDs are the command
    // bits themselves, so a nonzero result is sent unchanged.
    display->menuTarget.reset();
    if (result != 0)
        display->sendCommand (result);
}

juce::PopupMenu PresetNameDisplay::createMenu() const
{
    juce::PopupMenu menu;
    // The menu is drawn with the display's look and feel.
    menu.setLookAndFeel (&getLookAndFeel());
    if (enabledCommands & save)
        menu.addItem (save, "Save");
    if (enabledCommands & init)
        menu.addItem (init, "Init");
    if (enabledCommands & reload)
        menu.addItem (reload, "Reload");
    if (enabledCommands & setName)
    {
        // Set Name gets a separator only when other items sit above it.
        if (menu.getNumItems() > 0)
            menu.addSeparator();
        menu.addItem (setName, "Set Name");
    }
    return menu;
}

void PresetNameDisplay::mouseDown (const juce::MouseEvent& e)
{
    // The display also hears the arrows' mouse events; without this check, a click on an arrow
    // would also send browse or open the menu.
    if (e.eventComponent != this)
        return;

    if (e.mods.isShiftDown() || e.mods.isRightButtonDown())
    {
        // With none of the menu commands enabled, a Shift- or right-click does nothing, not even
        // browse.
        if ((enabledCommands & (save | init | reload | setName)) == 0)
            return;
        menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (this);
        // The temporary component anchors the menu only if it ended up with a parent; otherwise
        // the menu is placed against the display itself.
        juce::Component* target = menuTarget->getParentComponent() != nullptr ? static_cast<juce::Component*> (menuTarget.get()) : this;
        // The menu result comes back later, so the callback holds a SafePointer instead of this.
        juce::Component::SafePointer<PresetNameDisplay> self (this);
        createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                    [self] (int result) { menuFinished (self, result); });
        return;
    }
    if (enabledCommands & browse)
        sendCommand (browse);
}

void PresetNameDisplay::resized()
{
    if ((enabledCommands & (previous | next)) != (previous | next) || previousButton == nullptr || nextButton == nullptr)
        return;
    const auto h = getHeight(), w = getWidth();
    // Example: a height of 20 gives arrows 17 pixels square with a margin of 1, the next arrow at
    // x = w - 17 and the previous arrow at w - 35.
    const auto s = (int) ((float) h * 0.85f);
    const auto m = (int) ((float) (h - s) * 0.5f);
    nextButton->setBounds (w - s, m, s, s);
    previousButton->setBounds (nextButton->getX() - s - m, m, s, s);
}

juce::Rectangle<float> PresetNameDisplay::getTextArea() const
{
    if (previousButton != nullptr && previousButton->isVisible())
    {
        // The text ends a quarter of an arrow width to the left of the previous arrow; an arrow at
        // x 65 that is 17 wide leaves 60.75. While the arrows are hidden, the text gets the whole
        // width.
        const auto x = (float) previousButton->getX() - (float) previousButton->getWidth() * 0.25f;
        return { 0.0f, 0.0f, juce::jmax (x, 0.0f), (float) getHeight() };
    }
    return getLocalBounds().toFloat();
}

bool PresetNameDisplay::acceptsParameter (Parameter* parameter)
{
    return dynamic_cast<StringParameter*> (parameter) != nullptr;
}

void PresetNameDisplay::buttonClicked (juce::Button* button)
{
    // Buttons are matched by pointer; any other button sends nothing.
    if (button == previousButton.get())
        sendCommand (previous);
    else if (button == nextButton.get())
        sendCommand (next);
}

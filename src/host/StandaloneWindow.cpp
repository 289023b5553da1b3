#include "host/StandaloneWindow.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>

namespace
{
const juce::Identifier rescansFlag ("rescansDevicesBeforeOpening");

/** How many windows look for their saved device now: libjack's errors are dropped meanwhile. */
std::atomic<int> quietJackSearches { 0 };

/** libjack's error handler of the Standalone: what libjack's own writes (a line on standard
    error), but nothing while a window looks for its saved device. Each look at a JACK server that
    is not running costs five lines (the socket, the request channel, "jack server is not running
    or cannot be started" and two shared-memory lines), three hundred in the minute. Called on
    whichever thread libjack reports from. */
void reportJackError (const char* message)
{
    if (quietJackSearches.load() == 0)
    {
        std::fprintf (stderr, "%s\n", message);
        std::fflush (stderr);
    }
}

/** Hands libjack the handler above, where JUCE has loaded libjack (it loads it at run time, by
    these names, when it first looks for JACK devices; not loaded, it prints nothing). JUCE sets a
    handler of its own once a JACK device opens, which then stays. */
void handOverJackErrors()
{
    void* library = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    using SetErrorFunction = void (*) (void (*) (const char*));
    if (auto* setErrorFunction = reinterpret_cast<SetErrorFunction> (dlsym (library, "jack_set_error_function")))
        setErrorFunction (reportJackError);
    dlclose (library);
}

/** The device-type list of JUCE's device selector: its direct child listing every type's name
    (the MIDI-output list is a direct child too). */
juce::ComboBox* typeListOf (juce::AudioDeviceSelectorComponent& selector)
{
    const auto& types = selector.deviceManager.getAvailableDeviceTypes();
    for (auto* child : selector.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->getNumItems() == types.size())
        {
            bool allTypes = true;
            for (int i = 0; i < types.size() && allTypes; ++i)
                allTypes = box->getItemText (i) == types[i]->getTypeName();
            if (allTypes)
                return box;
        }
    return nullptr;
}

/** The input or output device a device setup names (JUCE's own attributes). */
juce::String savedDeviceName (const juce::XmlElement& setup, bool input)
{
    const auto both = setup.getStringAttribute ("audioDeviceName");
    if (both.isNotEmpty())
        return both;
    return setup.getStringAttribute (input ? "audioInputDeviceName" : "audioOutputDeviceName");
}

juce::AudioIODeviceType* findDeviceType (juce::AudioDeviceManager& devices, const juce::String& name)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;
    return nullptr;
}

juce::AudioDeviceSelectorComponent* findSelector (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (child))
            return selector;
        if (auto* found = findSelector (*child))
            return found;
    }
    return nullptr;
}
} // namespace

void StandaloneWindow::rescanDevices (juce::AudioDeviceManager& devices)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        type->scanForDevices();
}

void StandaloneWindow::showAudioSettings()
{
    rescanDevices (getDeviceManager());
    pluginHolder->showAudioSettingsDialog();
    rescanBeforeTypeChoices();
}

void StandaloneWindow::rescanBeforeTypeChoices()
{
    // JUCE puts the dialog on the desktop before it returns, without handing it out.
    auto& devices = getDeviceManager();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* selector = findSelector (*desktop.getComponent (i));
        if (selector == nullptr || &selector->deviceManager != &devices)
            continue;
        auto* typeList = typeListOf (*selector);
        if (typeList == nullptr || typeList->getProperties().contains (rescansFlag))
            continue;
        typeList->getProperties().set (rescansFlag, true);
        // The list calls JUCE's own handler, which opens the chosen type's first device.
        typeList->onChange = [&devices, openChosenType = std::move (typeList->onChange)]
        {
            rescanDevices (devices);
            if (openChosenType != nullptr)
                openChosenType();
        };
    }
}

StandaloneWindow::SavedDeviceRetry::SavedDeviceRetry (StandaloneWindow& owner)
    : window (owner)
{
    if (auto* settings = window.pluginHolder->settings.get())
        savedSetup = settings->getXmlValue ("audioSetup");
    // A setup that names no device ("<< none >>" chosen) has nothing to look for.
    if (savedSetup == nullptr || ! savedSetup->hasTagName ("DEVICESETUP")
        || (savedDeviceName (*savedSetup, false).isEmpty() && savedDeviceName (*savedSetup, true).isEmpty())
        || savedDeviceIsOpen())
        return;
    looking = true;
    ++quietJackSearches;
    handOverJackErrors();
    startTimer (1000);
}

StandaloneWindow::SavedDeviceRetry::~SavedDeviceRetry()
{
    stop();
}

void StandaloneWindow::SavedDeviceRetry::stop()
{
    stopTimer();
    if (looking)
        --quietJackSearches;
    looking = false;
}

bool StandaloneWindow::SavedDeviceRetry::savedDeviceIsOpen() const
{
    const auto* device = window.getDeviceManager().getCurrentAudioDevice();
    if (device == nullptr || device->getTypeName() != savedSetup->getStringAttribute ("deviceType"))
        return false;
    // JUCE names a device after its output, or its input when it has none.
    const auto output = savedDeviceName (*savedSetup, false);
    return device->getName() == (output.isNotEmpty() ? output : savedDeviceName (*savedSetup, true));
}

bool StandaloneWindow::SavedDeviceRetry::userChoseAnotherDevice() const
{
    // JUCE keeps the setup last chosen in the settings: the saved one until then, whatever
    // fallback JUCE opened. A type chosen whose device does not open leaves that setup as it was
    // and makes the type the current one.
    auto& devices = window.getDeviceManager();
    const auto chosen = devices.createStateXml();
    if (chosen == nullptr || chosen->isEquivalentTo (savedSetup.get(), true))
        return false;
    const auto savedType = savedSetup->getStringAttribute ("deviceType");
    if (chosen->getStringAttribute ("deviceType") != savedType || devices.getCurrentAudioDeviceType() != savedType)
        return true;
    for (const bool input : { false, true })
    {
        const auto name = savedDeviceName (*chosen, input);
        if (name.isNotEmpty() && name != savedDeviceName (*savedSetup, input))
            return true;
    }
    return false;
}

juce::String StandaloneWindow::SavedDeviceRetry::giveUpText() const
{
    const auto output = savedDeviceName (*savedSetup, false);
    const auto saved = savedSetup->getStringAttribute ("deviceType") + ": " + (output.isNotEmpty() ? output : savedDeviceName (*savedSetup, true));
    const auto* device = window.getDeviceManager().getCurrentAudioDevice();
    const auto now = device != nullptr ? "Playing through " + device->getTypeName() + ": " + device->getName() + " instead."
                                       : juce::String ("No audio device is open: no sound.");
    // The search ends when the openings are spent, or else when the minute is.
    const auto what = openingsLeft <= 0 ? "was found but could not be opened in " + juce::String (openings) + " tries."
                                        : juce::String ("could not be opened within a minute.");
    return "The saved audio device (" + saved + ") " + what + " " + now + " Choose a device in Options > Audio/MIDI Settings.";
}

void StandaloneWindow::SavedDeviceRetry::timerCallback()
{
    // A device the user chose since ends the search, as does the saved device open.
    if (userChoseAnotherDevice() || savedDeviceIsOpen())
    {
        stop();
        return;
    }
    if (openingsLeft <= 0 || --attemptsLeft < 0)
    {
        stop();
        window.showDeviceNotice (giveUpText());
        return;
    }

    // Only once the saved type lists the saved device again (its server answers) is the running
    // fallback device given up for it; should it still not open, JUCE opens its fallback again.
    auto& devices = window.getDeviceManager();
    auto* type = findDeviceType (devices, savedSetup->getStringAttribute ("deviceType"));
    if (type == nullptr)
        return;
    type->scanForDevices();
    const auto output = savedDeviceName (*savedSetup, false);
    const auto input = savedDeviceName (*savedSetup, true);
    const bool listed = (output.isNotEmpty() && type->getDeviceNames (false).contains (output))
                        || (input.isNotEmpty() && type->getDeviceNames (true).contains (input));
    if (! listed)
        return;

    // As JUCE's window opened it at start-up.
    --openingsLeft;
    const auto& holder = *window.pluginHolder;
    devices.initialise (holder.getNumInputChannels(), holder.getNumOutputChannels(), savedSetup.get(), true);
    if (savedDeviceIsOpen())
        stop();
}

StandaloneWindow::DeviceNotice::DeviceNotice (const juce::String& message, std::function<void()> onDismiss)
    : dismiss ("OK")
{
    text.setText (message, juce::dontSendNotification);
    text.setColour (juce::Label::textColourId, juce::Colours::black);
    text.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (text);
    addAndMakeVisible (dismiss);
    dismiss.onClick = std::move (onDismiss);
    setOpaque (true);
}

void StandaloneWindow::DeviceNotice::paint (juce::Graphics& g)
{
    // The colours of JUCE's own notice in this window (input muted against feedback).
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void StandaloneWindow::DeviceNotice::resized()
{
    auto area = getLocalBounds().reduced (6, 4);
    dismiss.setBounds (area.removeFromRight (60).withSizeKeepingCentre (60, 24));
    area.removeFromRight (6);
    text.setBounds (area);
}

void StandaloneWindow::showDeviceNotice (const juce::String& message)
{
    const auto* content = getContentComponent();
    const auto contentSize = content != nullptr ? content->getLocalBounds() : juce::Rectangle<int>();
    // Hidden, not deleted, from its own button's click.
    deviceNotice = std::make_unique<DeviceNotice> (message, [this] {
        const auto* shown = getContentComponent();
        const auto size = shown != nullptr ? shown->getLocalBounds() : juce::Rectangle<int>();
        deviceNotice->setVisible (false);
        fitAroundContent (size);
    });
    Component::addAndMakeVisible (*deviceNotice);
    fitAroundContent (contentSize);
}

void StandaloneWindow::fitAroundContent (juce::Rectangle<int> contentSize)
{
    if (contentSize.isEmpty())
        resized();
    else
        setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
}

juce::BorderSize<int> StandaloneWindow::getContentComponentBorder()
{
    auto border = juce::StandaloneFilterWindow::getContentComponentBorder();
    if (deviceNotice != nullptr && deviceNotice->isVisible())
        border.setTop (border.getTop() + DeviceNotice::height);
    return border;
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    if (deviceNotice != nullptr && deviceNotice->isVisible())
        deviceNotice->setBounds (juce::StandaloneFilterWindow::getContentComponentBorder().subtractedFrom (getLocalBounds()).removeFromTop (DeviceNotice::height));
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (2, TRANS ("Save current state..."));
    menu.addItem (3, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (4, TRANS ("Reset to default state"));

    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer<StandaloneWindow> (this)] (int result)
    {
        if (safeThis == nullptr || result == 0)
            return;
        if (result == 1)
            safeThis->showAudioSettings();
        else
            safeThis->handleMenuResult (result);
    });
}

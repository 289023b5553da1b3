#include "host/StandaloneWindow.h"

namespace
{
const juce::Identifier rescansFlag ("rescansDevicesBeforeOpening");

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

// The settings menu: built as a model from the current state, shown at the skin's "Settings"
// widget, and its items' actions (file actions kept apart from choosing the file).

#include "gui/BasePluginEditor.h"

#include "core/BasePlugin.h"
#include "gui/HostAutomationWindow.h"
#include "gui/ScaledGUI.h"
#include "parameters/EnumParameter.h"
#include "parameters/ParameterManager.h"

#include <cstdlib>

namespace MenuIds
{
// Ids come in blocks, and handleSettingsMenuResult tells an item by its block: themes from 300,
// sizes from 310, system scales from 350 to 399, real-time qualities from 400 to 449 and offline
// qualities from 450 to 499. An id outside every block goes to the added-item handlers.
enum
{
    loadMap = 100,
    saveMap = 101,
    loadTemplate = 201,
    saveTemplate = 202,
    summary = 210,
    firstTheme = 300,
    firstSize = 310,
    firstScale = 350,
    firstRealtimeQuality = 400,
    firstOfflineQuality = 450,
    restoreFactory = 500,
    saveCurrent = 501,
    about = 510,
    printScreen = 600,
};
} // namespace MenuIds

// The product code is put between the dot and "ccmap" and the whole is lower-cased, so a product
// code "XY" gives ".xyccmap".
juce::String BasePluginEditor::getMidiMapExtension() const
{
    return ("." + plugin.getProductCode() + "ccmap").toLowerCase();
}

juce::String BasePluginEditor::getAutomationTemplateExtension() const
{
    return ("." + plugin.getProductCode() + "automap").toLowerCase();
}

// With a reference width of 1000, "1200" becomes "120%". "1200b" reads as 1200 but prints back as
// "1200", which does not match, so it is returned unchanged. A reference of zero or less also
// returns the name as it stands.
juce::String BasePluginEditor::getSizeLabel (const juce::String& name)
{
    // Only a name that is exactly a number's decimal text is a width (so not "1200b" or "01200").
    const long width = std::atol (name.toRawUTF8());
    const int reference = getReferenceWidth();
    if (reference <= 0 || juce::String ((juce::int64) width) != name)
        return name;
    return juce::String (juce::roundToInt ((double) width / (double) reference * 100.0)) + "%";
}

// The id is post-incremented, so successive calls number the items consecutively. An item is
// ticked only when its value equals systemScale exactly.
void BasePluginEditor::addSystemScaleItem (juce::PopupMenu& menu, float value, int& id)
{
    menu.addItem (id++, juce::String (value * 100.0f) + "%", true, value == systemScale);
}

// A parameter that is not an EnumParameter adds no submenu at all. Item i gets id firstId + i,
// which handleSettingsMenuResult turns back into the index passed to setIntValue.
void BasePluginEditor::addQualitySubmenu (juce::PopupMenu& menu, Parameter* parameter, const juce::String& title,
                                          int firstId)
{
    auto* quality = dynamic_cast<EnumParameter*> (parameter);
    if (quality == nullptr)
        return;
    juce::PopupMenu submenu;
    const auto& items = quality->getItems();
    // Each quality owns a block of 50 ids.
    for (int i = 0; i < juce::jmin (items.size(), 50); ++i)
        submenu.addItem (firstId + i, items[i], true, i == quality->getIntValue());
    menu.addSubMenu (title, submenu);
}

// Every call rebuilds menuThemes and menuSizes. handleSettingsMenuResult later indexes these lists
// by id, so a result is read against the lists of the last menu built. The summary id is added in
// either layout but only once, under MIDI without a host map or at the top level with one.
juce::PopupMenu BasePluginEditor::createSettingsMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    const bool hostMap = plugin.usesHostAutomationMap();

    juce::PopupMenu midi;
    midi.addItem (MenuIds::loadMap, "Load Map");
    midi.addItem (MenuIds::saveMap, "Save Map");
    if (addMidiMenuItems)
        addMidiMenuItems (midi);
    if (! hostMap)
    {
        midi.addSeparator();
        midi.addItem (MenuIds::summary, "Show Map");
    }
    menu.addSubMenu ("MIDI", midi);

    if (hostMap)
    {
        juce::PopupMenu automation;
        automation.addItem (MenuIds::loadTemplate, "Load Template");
        automation.addItem (MenuIds::saveTemplate, "Save Template");
        menu.addSubMenu ("Host Automation", automation);
        menu.addItem (MenuIds::summary, "MIDI / Automation Summary");
        menu.addSeparator();
    }

    if (allowsSkinChoice())
    {
        juce::PopupMenu gui;

        // The ids leave room for 10 themes and 40 sizes: more would reach the next block.
        menuThemes.clearQuick();
        for (const auto& entry : skinList)
            menuThemes.addIfNotAlreadyThere (entry.theme);
        menuThemes.sortNatural();
        // Themes after the first maxMenuThemes in natural order are dropped, so their ids stay
        // inside the theme block.
        menuThemes.removeRange (maxMenuThemes, menuThemes.size());
        // With a single theme there is nothing to choose, so no Theme submenu is shown.
        if (menuThemes.size() > 1)
        {
            juce::PopupMenu themes;
            for (int i = 0; i < menuThemes.size(); ++i)
                themes.addItem (MenuIds::firstTheme + i, menuThemes[i], true, menuThemes[i].equalsIgnoreCase (currentSkin.theme));
            gui.addSubMenu ("Theme", themes);
        }

        menuSizes.clearQuick();
        for (const auto& entry : skinList)
            if (entry.theme == currentSkin.theme)
                menuSizes.add (entry.name);
        menuSizes.sortNatural();
        menuSizes.removeRange (maxMenuSizes, menuSizes.size());
        juce::PopupMenu sizes;
        for (int i = 0; i < menuSizes.size(); ++i)
            sizes.addItem (MenuIds::firstSize + i, getSizeLabel (menuSizes[i]), true, menuSizes[i] == currentSkin.name);
        gui.addSubMenu ("Size", sizes);

        if (! runsUnderAax())
        {
            juce::PopupMenu scales;
            int id = MenuIds::firstScale;
            // Thirteen steps give scales from 1.0 to 4.0 in steps of 0.25, with ids 350 to 362.
            // Separators follow steps 3, 7 and 11, that is 1.75, 2.75 and 3.75.
            for (int step = 0; step <= 12; ++step)
            {
                addSystemScaleItem (scales, 1.0f + 0.25f * (float) step, id);
                if (step == 3 || step == 7 || step == 11)
                    scales.addSeparator();
            }
            gui.addSubMenu ("System Scale", scales);
        }

        if (addGuiMenuItems)
            addGuiMenuItems (gui);
        menu.addSubMenu ("GUI", gui);
    }

    // The Quality submenu appears only when both quality parameters exist.
    if (plugin.getRealtimeQuality() != nullptr && plugin.getOfflineQuality() != nullptr)
    {
        juce::PopupMenu quality;
        addQualitySubmenu (quality, plugin.getRealtimeQuality(), "Real-time", MenuIds::firstRealtimeQuality);
        addQualitySubmenu (quality, plugin.getOfflineQuality(), "Offline", MenuIds::firstOfflineQuality);
        menu.addSubMenu ("Quality", quality);
    }

    if (addMainMenuItems)
        addMainMenuItems (menu);

    juce::PopupMenu defaultState;
    defaultState.addItem (MenuIds::restoreFactory, "Restore factory");
    defaultState.addItem (MenuIds::saveCurrent, "Save current");
    menu.addSubMenu ("Default State", defaultState);
    menu.addSeparator();
    menu.addItem (MenuIds::about, "About");

    if (plugin.hasSuperpowers())
    {
        juce::PopupMenu powers;
        powers.addItem (MenuIds::printScreen, "Print Screen");
        if (addSuperPowersMenuItems)
            addSuperPowersMenuItems (powers);
        menu.addSeparator();
        menu.addSubMenu ("Super Powers", powers);
    }
    return menu;
}

void BasePluginEditor::showSettingsMenu()
{
    auto menu = createSettingsMenu();
    // The animated settings widget, when there is one, is preferred as the anchor over the plain
    // button.
    juce::Component* anchor = settingsAnim != nullptr ? static_cast<juce::Component*> (settingsAnim) : settingsButton;
    // JUCE takes the menu's place and scale from the target while launching it.
    ScaledGUI::PopupMenuTargetComponent target (anchor);
    // The menu returns at once. The SafePointer makes a result that arrives after the editor is
    // deleted do nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [safeThis = juce::Component::SafePointer<BasePluginEditor> (this)] (int id)
                        {
                            if (safeThis != nullptr)
                                safeThis->settingsMenuFinished (id);
                        });
}

void BasePluginEditor::settingsMenuFinished (int id)
{
    // Id 0 is what a dismissed menu returns, so nothing is handled for it.
    if (id != 0)
        handleSettingsMenuResult (id);
}

// Exact ids are tested before the ranges. An id matching neither reaches every set handler. For
// example id 354 is a system scale of 1.0 + 0.25 × 4 = 2.0, and id 402 selects item 2 of the
// real-time quality.
void BasePluginEditor::handleSettingsMenuResult (int id)
{
    using namespace MenuIds;
    const auto mapWildcard = "*" + getMidiMapExtension();
    const auto templateWildcard = "*" + getAutomationTemplateExtension();

    if (id == loadMap)
        chooseFile ("Load MIDI CC Map", mapWildcard, false, [this] (const juce::File& file) { loadMidiMap (file); });
    else if (id == saveMap)
        chooseFileToSave ("Save MIDI CC Map", getMidiMapExtension(), [this] (const juce::File& chosen) { saveMidiMap (chosen); });
    else if (id == loadTemplate)
        chooseFile ("Load Host Automation Map", templateWildcard, false,
                    [this] (const juce::File& file) { loadAutomationTemplate (file); });
    else if (id == saveTemplate)
        chooseFileToSave ("Save Host Automation Map", getAutomationTemplateExtension(),
                          [this] (const juce::File& chosen) { saveAutomationTemplate (chosen); });
    else if (id == summary)
    {
        // Any summary window already open is destroyed before the new one is made.
        automationWindow.reset();
        automationWindow = std::make_unique<HostAutomationWindow> (plugin);
        automationWindow->sendLookAndFeelChange();
        automationWindow->setTitle (plugin.usesHostAutomationMap() ? "MIDI / Automation Summary" : "MIDI Summary");
        addChildComponent (automationWindow.get());
        // The window is inset by 50 units on each side; the size is clamped at zero for an editor
        // smaller than 100 units.
        ScaledGUI::setScaledBounds (*automationWindow,
                                    { 50, 50, juce::jmax (0, getWidth() - 100), juce::jmax (0, getHeight() - 100) });
        showWindow (*this, automationWindow.get(), nullptr, juce::Justification::centred, juce::Justification::centred,
                    {}, FrontWindow::transient);
    }
    else if (id >= firstTheme && id < firstTheme + maxMenuThemes)
    {
        // The index is checked against the current list. The chosen theme is paired with the
        // current size name, and that skin is requested only if findSkinEntry finds the pair, so a
        // theme that lacks the current size does nothing.
        if (juce::isPositiveAndBelow (id - firstTheme, menuThemes.size()))
            if (const SkinEntry entry { menuThemes[id - firstTheme], currentSkin.name }; findSkinEntry (entry) >= 0)
                requestSkin (entry, true, false);
    }
    else if (id >= firstSize && id < firstSize + maxMenuSizes)
    {
        // The chosen size is kept within the current theme, and the skin is requested only when
        // that theme and size exist together.
        if (juce::isPositiveAndBelow (id - firstSize, menuSizes.size()))
            if (const SkinEntry entry { currentSkin.theme, menuSizes[id - firstSize] }; findSkinEntry (entry) >= 0)
                requestSkin (entry, true, false);
    }
    else if (id >= firstScale && id < firstRealtimeQuality)
        onSystemScaleChanged (1.0f + 0.25f * (float) (id - firstScale), false, false);
    else if (id >= firstRealtimeQuality && id < firstOfflineQuality)
    {
        if (auto* quality = plugin.getRealtimeQuality())
            quality->setIntValue (id - firstRealtimeQuality, true);
    }
    else if (id >= firstOfflineQuality && id < restoreFactory)
    {
        if (auto* quality = plugin.getOfflineQuality())
            quality->setIntValue (id - firstOfflineQuality, true);
    }
    else if (id == restoreFactory)
    {
        // A question still open from an earlier choice is destroyed before the new one is shown.
        restoreFactoryQuestion.reset();
        restoreFactoryQuestion = Orvo::AlertWindow::showOkCancel (
            *this, "Restore default state ",
            "Do you want to restore factory default state?\n\nIt'll be loaded now and used each time plugin is inserted.");
    }
    else if (id == saveCurrent)
    {
        saveCurrentQuestion.reset();
        saveCurrentQuestion = Orvo::AlertWindow::showOkCancel (
            *this, "Save default state",
            "Do you want to save current plugin's state as default?\n\nIt'll be used each time plugin is inserted.");
    }
    else if (id == about)
        parameterManager.setBoolValue (100002, true);
    else if (id == printScreen)
        saveSnapshot();
    else
    {
        // Every handler that is set gets the id, so items added through the add…MenuItems
        // callbacks need ids that no other block or handler uses.
        for (auto* handler : { &onMainMenuItem, &onGuiMenuItem, &onMidiMenuItem, &onSuperPowersMenuItem })
            if (*handler)
                (*handler) (id);
    }
}

//==================================================================================================
// File actions

void BasePluginEditor::chooseFile (const juce::String& title, const juce::String& wildcard, bool forSaving,
                                   std::function<void (const juce::File&)> action)
{
    // Asynchronous: a host callback never runs a modal loop.
    auto& folders = plugin.getFileChooserFolders();
    // The start folder is looked up by wildcard, so maps, templates and snapshots each reopen
    // where files of their own kind were last chosen.
    fileChooser = std::make_unique<juce::FileChooser> (title, folders.getStartFolder (wildcard), wildcard, true);
    // Open mode selects files only. Save mode adds the overwrite warning only while
    // saveDialogWarns is true.
    const int chooserFlags = ! forSaving       ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                             : saveDialogWarns ? SaveFileChooser::dialogFlags | juce::FileBrowserComponent::warnAboutOverwriting
                                               : SaveFileChooser::dialogFlags;
    fileChooser->launchAsync (chooserFlags, [safeThis = juce::Component::SafePointer<BasePluginEditor> (this),
                                      wildcard, act = std::move (action)] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();
                                  // A cancelled chooser yields an empty File. In that case, or
                                  // when the editor is gone, neither the folder nor the action is
                                  // touched.
                                  if (safeThis == nullptr || file == juce::File())
                                      return;
                                  // The folder is remembered before the action runs, so it is
                                  // stored even when the action fails.
                                  safeThis->plugin.getFileChooserFolders().remember (wildcard, file);
                                  act (file);
                              });
}

// The ScopedValueSetter gives saveDialogWarns back its value as soon as chooseFile returns. The
// flags are read while the chooser is launched, so that is enough.
void BasePluginEditor::chooseFileToSave (const juce::String& title, const juce::String& extension,
                                         std::function<void (const juce::File& chosen)> saveChosen)
{
    // The chooser would warn about the name as typed, which is not the file written when the
    // extension is added: saveChosenFile asks about that one instead.
    const juce::ScopedValueSetter<bool> noWarning (saveDialogWarns, false);
    chooseFile (title, "*" + extension, true, std::move (saveChosen));
}

// Extension handling, the question before replacing an existing file and the failure report are
// left to SaveFileChooser::saveAsking. This editor supplies the alerts through the two callbacks.
bool BasePluginEditor::saveChosenFile (const juce::String& title, const juce::String& extension, const juce::File& chosen,
                                       const SaveFileChooser::Save& write)
{
    return SaveFileChooser::saveAsking (
        chosen, extension,
        [this, title] (const juce::File& existing, std::function<void()> replace)
        { askBeforeOverwriting (title, existing, std::move (replace)); },
        write, [this, title] (const juce::File& target) { tellSaveFailed (title, target); });
}

// The save is kept in pendingSave until the question is answered. Any earlier overwrite question
// is destroyed first.
void BasePluginEditor::askBeforeOverwriting (const juce::String& title, const juce::File& existing, std::function<void()> save)
{
    pendingSave = std::move (save);
    overwriteQuestion.reset();
    overwriteQuestion = std::make_unique<Orvo::AlertWindow> (
        this, title, "\"" + existing.getFileName() + "\" already exists. Do you want to overwrite it?");
    overwriteQuestion->addButton (Orvo::AlertWindow::cancel, true, false);
    overwriteQuestion->addButton (Orvo::AlertWindow::overwrite, false, true);
    overwriteQuestion->show (*this);
}

void BasePluginEditor::tellSaveFailed (const juce::String& title, const juce::File& target)
{
    tellFailure (title, SaveFileChooser::describeFailure (target));
}

void BasePluginEditor::tellFailure (const juce::String& title, const juce::String& message)
{
    // Only one failure alert is kept; a new failure replaces the previous one.
    saveFailureAlert.reset();
    saveFailureAlert = Orvo::AlertWindow::showOk (*this, title, message);
}

void BasePluginEditor::loadMidiMap (const juce::File& file)
{
    plugin.getMidiControlMap().loadFromFile (file);
}

bool BasePluginEditor::saveMidiMap (const juce::File& chosen)
{
    // The write fails when the map produces no XML as well as when writing the file fails.
    return saveChosenFile ("Save MIDI CC Map", getMidiMapExtension(), chosen, [this] (const juce::File& target)
    {
        const auto xml = plugin.getMidiControlMap().createXml();
        return xml != nullptr && BasePlugin::writeXmlFile (*xml, target);
    });
}

void BasePluginEditor::loadAutomationTemplate (const juce::File& file)
{
    plugin.loadHostAutomationTemplate (file);
}

bool BasePluginEditor::saveAutomationTemplate (const juce::File& chosen)
{
    return saveChosenFile ("Save Host Automation Map", getAutomationTemplateExtension(), chosen,
                           [this] (const juce::File& target) { return plugin.saveHostAutomationTemplate (target); });
}

void BasePluginEditor::saveSnapshot()
{
    // The editor is captured at scale 1.0 over its whole bounds. An invalid image ends the action
    // before any chooser is shown.
    const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    if (! image.isValid())
        return;
    // The image is captured by value, so it is still there when the asynchronous chooser returns.
    chooseFile ("Save snapshot as", "*.png", true, [image] (const juce::File& file) { writeSnapshot (image, file); });
}

bool BasePluginEditor::writeSnapshot (const juce::Image& image, const juce::File& file)
{
    // The stream uses a 32768-byte buffer. An open failure makes the method return false before
    // anything is written.
    juce::FileOutputStream stream (file, 32768);
    if (! stream.openedOk())
        return false;
    // Seeking to the start and truncating makes a shorter image replace an existing file fully,
    // with no bytes left over from the old one at its end.
    stream.setPosition (0);
    stream.truncate();
    return juce::PNGImageFormat().writeImageToStream (image, stream);
}

#include "gui/BasePluginEditor.h"

#include "core/BasePlugin.h"
#include "parameters/ParameterManager.h"

namespace
{
const juce::Identifier systemScaleAttribute ("systemScale");
const juce::Identifier themeAttribute ("theme");
const juce::Identifier nameAttribute ("name");
const juce::String skinExtension ("*.orvoskin");
} // namespace

BasePluginEditor::BasePluginEditor (BasePlugin& pluginToUse)
    : FrontWindow (static_cast<juce::Component&> (*this)),
      plugin (pluginToUse)
{
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i))
            parameter->addAsyncListener (this);

    setOpaque (true);
    setSize (defaultWidth, defaultHeight);
}

BasePluginEditor::~BasePluginEditor()
{
    // The windows' openers are told while the editor is still whole.
    closeAll();
    stopTimer();
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i))
            parameter->removeAsyncListener (this);
}

void BasePluginEditor::initialise()
{
    if (scanSkins().isEmpty())
        notice = "No skin is loaded: no skin package was found for " + plugin.getProductName() + ".";
    else
        notice = "No skin is loaded.";
    repaint();
}

void BasePluginEditor::handleParameterChange (Parameter*) {}

void BasePluginEditor::timerCallback() {}

void BasePluginEditor::requestSkin (const juce::String& theme, const juce::String& name, bool, bool)
{
    const juce::ScopedLock lock (skinLock);
    wantedSkin = { theme, name };
}

bool BasePluginEditor::loadRequestedSkin (bool)
{
    // Skin packages cannot be read yet: whatever is wanted, no skin becomes current.
    return isSkinLoaded();
}

BasePluginEditor::SkinPair BasePluginEditor::getCurrentSkin() const
{
    const juce::ScopedLock lock (skinLock);
    return currentSkin;
}

BasePluginEditor::SkinPair BasePluginEditor::getWantedSkin() const
{
    const juce::ScopedLock lock (skinLock);
    return wantedSkin;
}

bool BasePluginEditor::isSkinLoaded() const
{
    const juce::ScopedLock lock (skinLock);
    return currentSkin.name.isNotEmpty();
}

void BasePluginEditor::onSystemScaleChanged (float scale)
{
    // NaN fails both comparisons and falls back to the default.
    systemScale = (scale >= 1.0f && scale <= 4.0f) ? scale : (scale > 4.0f ? 4.0f : 1.0f);

    // Outside AAX the editor draws itself scaled down; the AAX host scales the window itself.
    const auto* processor = plugin.getProcessor();
    const bool underAax = processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_AAX;
    setTransform (underAax ? juce::AffineTransform() : juce::AffineTransform::scale (1.0f / systemScale));
}

juce::Array<juce::File> BasePluginEditor::scanSkins() const
{
    juce::Array<juce::File> skins;
    const auto appData = plugin.getNamedFolder ("AppData");
    if (appData == juce::File())
        return skins;

    const auto skinsFolder = appData.getChildFile ("Skins");
    for (const auto& folder : { skinsFolder, appData })
        if (folder.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, skinExtension, juce::File::findFiles))
                skins.add (entry.getFile());
    return skins;
}

std::unique_ptr<juce::XmlElement> BasePluginEditor::createStateXml (int)
{
    auto element = std::make_unique<juce::XmlElement> (getStateElementName());
    element->setAttribute (systemScaleAttribute, juce::String (systemScale, 1));
    const auto skin = getWantedSkin();
    auto* skinElement = element->createNewChildElement ("Skin");
    skinElement->setAttribute (themeAttribute, skin.theme);
    skinElement->setAttribute (nameAttribute, skin.name);
    return element;
}

void BasePluginEditor::restoreState (const juce::XmlElement& element)
{
    onSystemScaleChanged ((float) element.getDoubleAttribute (systemScaleAttribute, 1.0));
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Skin"))
        {
            requestSkin (child->getStringAttribute (themeAttribute), child->getStringAttribute (nameAttribute), false, true);
            break;
        }
}

void BasePluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawFittedText (notice.isNotEmpty() ? notice : juce::String ("No skin is loaded."),
                      getLocalBounds().reduced (20), juce::Justification::centred, 3);
}

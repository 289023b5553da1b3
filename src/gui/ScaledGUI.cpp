/*
 * Holds one lazily created scale factor and applies it to components as a transform, so their
 * bounds stay in reference units while they show magnified. The popup-menu target uses the same
 * mapping to sit over a widget inside the editor.
 */
#include "gui/ScaledGUI.h"

#include "gui/BasePluginEditor.h"

#include <cmath>

ScaledGUI* ScaledGUI::instance = nullptr;

ScaledGUI& ScaledGUI::getInstance()
{
    if (instance == nullptr)
        instance = new ScaledGUI(); // owned by JUCE's DeletedAtShutdown list
    return *instance;
}

ScaledGUI::~ScaledGUI()
{
    if (instance == this)
        instance = nullptr;
}

void ScaledGUI::setFromPanelWidth (int panelWidth, int referenceWidth)
{
    if (panelWidth <= 0 || referenceWidth <= 0)
        return;
    // For a panel 1200 wide drawn for 800, the factor is 1.5.
    const auto factor = (float) panelWidth / (float) referenceWidth;
    if (std::isfinite (factor) && factor > 0.0f)
        scale = factor;
}

void ScaledGUI::applyScale (juce::Component& component)
{
    const auto factor = getInstance().scale;
    component.setTransform (juce::AffineTransform::scale (factor, factor));
}

void ScaledGUI::setScaledBounds (juce::Component& component, juce::Rectangle<int> area)
{
    const auto factor = getInstance().scale;
    // Example at 1.5: area (10, 10, 30, 30) gives x = y = 6.67 and right = bottom = 26.67, so
    // bounds (6, 6, 21, 21). Scaled by 1.5, these cover 9 to 40.5, just enclosing the area.
    const auto x = (float) area.getX() / factor;
    const auto y = (float) area.getY() / factor;
    const auto right = x + (float) area.getWidth() / factor;
    const auto bottom = y + (float) area.getHeight() / factor;
    const auto left = (int) std::floor (x);
    const auto top = (int) std::floor (y);
    component.setBounds (left, top, (int) std::ceil (right) - left, (int) std::ceil (bottom) - top);
    component.setTransform (juce::AffineTransform::scale (factor, factor));
}

ScaledGUI::PopupMenuTargetComponent::PopupMenuTargetComponent (juce::Component* target)
{
    if (target == nullptr)
        return;
    auto* editor = target->findParentComponentOfClass<BasePluginEditor>();
    // Without an enclosing editor, the component stays hidden and without a parent.
    if (editor == nullptr)
        return;
    const auto area = editor->getLocalArea (target, target->getLocalBounds());
    setScaledBounds (*this, area);
    setVisible (true);
    editor->addChildComponent (this, -1);
    setInterceptsMouseClicks (false, false);
}

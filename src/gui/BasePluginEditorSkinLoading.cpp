// Loading and installing skins.

#include "gui/BasePluginEditor.h"

bool BasePluginEditor::isSkinLoading() const { return false; }

void BasePluginEditor::showSettingsFrame (bool) {}

bool BasePluginEditor::allowsDoubleClickRevert (juce::Component*) { return true; }

void BasePluginEditor::destroySkinMachinery() { mainPanel.reset(); }

void BasePluginEditor::loadRequestedSkin (bool) {}

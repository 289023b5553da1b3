#pragma once

#include "ProductSkinWriter.h"

/** The product skin's layout: the whole drum-machine surface at 1290 reference pixels wide (about
    1290 x 860 with the internal sequencer shown). Each view has its own file; this header holds
    what they share. */
namespace ProductSkin
{
/** A parameter as the product's definitions give it (name, kind, list items, integer range). */
struct ParameterInfo
{
    int index = -1;
    juce::String name, type, group;
    juce::StringArray items;
    int minimum = 0, maximum = 1;
};

class ParameterTable
{
public:
    static const ParameterTable& get();
    const ParameterInfo* find (const juce::String& name) const;
    const std::vector<ParameterInfo>& all() const noexcept { return parameters; }
    /** The parameters of a definition group, in index order. */
    std::vector<const ParameterInfo*> group (const juce::String& groupName) const;

private:
    ParameterTable();
    std::vector<ParameterInfo> parameters;
};

constexpr float editorWidth = 1290.0f;
constexpr float topBarHeight = 48.0f;
constexpr float viewTop = 48.0f;
constexpr float viewHeight = 392.0f;
constexpr float bottomTop = 440.0f;
constexpr float internalBottomHeight = 420.0f;
constexpr float externalBottomHeight = 64.0f;

/** Places the control that suits the parameter's kind (knob, toggle, selector, number) with its
    caption in a cell of the given width whose top left is (x, y); returns the cell height. */
float control (PanelWriter& panel, const juce::String& parameterName, float x, float y, float cellWidth,
               const juce::String& label, const juce::String& widgetName = {});
/** A caption for a parameter inside its section: the section prefix removed, long words shortened. */
juce::String shortLabel (const juce::String& parameterName, const juce::StringArray& prefixes);

void buildTopBar (PanelWriter& root);
void buildSynthView (PanelWriter& view);
void buildStripView (PanelWriter& view);
void buildTriggersView (PanelWriter& view);
void buildMasterView (PanelWriter& view);
void buildInternalSequencer (PanelWriter& bottom);
void buildExternalSequencer (PanelWriter& bottom);

/** The effect panels of both buses (normal and expanded layouts). */
void buildFxPanel (PanelWriter& panel, int fxId, bool alt);

/** The whole description document of one package size; the writer collects the images. */
std::unique_ptr<juce::XmlElement> buildProductDescription (SkinWriter& writer);
} // namespace ProductSkin

// The effect-bus view: each bus shows its five slots (type, Active button, meters), a selector and
// the panel of its selected effect, in a normal or an expanded layout; the selector reorders the
// chain by dragging and the FX-swap button exchanges effects between the buses.

#include "dmeditor/DrumMachineEditor.h"

#include "dmeditor/DrumMachineEditorIndices.h"
#include "engine/DrumMachineParameterManager.h"
#include "gui/ScaledGUI.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"

#include <cmath>

using namespace DrumMachineEditorIndices;

namespace
{
// Bus 1 reads its own order parameter, and any other bus reads bus 2's. The stored integer is
// split into one effect id per slot.
void orderDigits (const ParameterManager& manager, int bus, int digits[5])
{
    splitFxOrder (manager.getIntValue (bus == 1 ? bus1FxOrderIndex : bus2FxOrderIndex), digits);
}
} // namespace

void DrumMachineEditor::updateBusView (int bus)
{
    if (bus != 1 && bus != 2)
        return;
    auto& controls = buses[(size_t) (bus - 1)];
    // Only bus 1 has a setup mode. While it is on, no effect panel is shown and the selectors are
    // disabled.
    const bool setup = bus == 1 && isOn (bus1SetupActiveIndex);
    // -1 matches no effect id, so no panel is shown and selectedSlot stays 0.
    const int selected = valueOf (bus == 1 ? selectedInsertBus1Index : selectedInsertBus2Index, -1);
    const bool expanded = controls.moreButton != nullptr && controls.moreButton->getToggleState();

    int digits[numSlots] {};
    orderDigits (*parameterManager, bus, digits);
    int selectedSlot = 0;
    // Each effect in the chain shows either its normal or its expanded panel, and only the
    // selected effect shows one. Ids outside 0 to numFx - 1 are skipped.
    for (int k = 0; k < numSlots; ++k)
    {
        const int f = digits[k];
        if (f < 0 || f >= numFx)
            continue;
        setVisibleIfBound (fxPanels[(size_t) f], ! expanded && f == selected && ! setup);
        setVisibleIfBound (fxPanelsAlt[(size_t) f], expanded && f == selected && ! setup);
        if (f == selected)
            selectedSlot = k;
    }

    const int slotOfSelected = parameterManager->findFxSlot (bus - 1, selected);
    for (auto* selector : { controls.selector, controls.selectorAlt })
    {
        if (selector == nullptr)
            continue;
        // Both selectors are set so the two layouts agree. sliderValueChanged moves effects only
        // while the bus's reorderEnabled is set.
        selector->setValue (slotOfSelected, juce::sendNotificationAsync);
        selector->setEnabled (! setup);
    }

    auto* parent = expanded ? controls.panelAlt : controls.panel;
    const auto offset = expanded ? getFxChainMarkerOffsetAlt() : getFxChainMarkerOffset();
    auto* selector = expanded ? controls.selectorAlt : controls.selector;
    if (parent != nullptr)
    {
        auto& button = controls.fxSwapButton;
        // The swap button is moved into the panel of whichever layout is current.
        parent->addAndMakeVisible (button);
        const double s = ScaledGUI::getInstance().scale;
        const double width = selector != nullptr ? selector->getWidth() : 0;
        // Each of the five slots covers 0.2 of the selector width. With width 200, selectedSlot 2,
        // offset.x 10 and scale 2: x = 80 + 20 = 100, placed at 100 / 2 = 50.
        const int x = (int) std::nearbyint (width * 0.2 * selectedSlot + offset.x * s);
        const int y = (int) std::nearbyint (offset.y * s);
        button.setBounds ((int) (x / s), (int) (y / s), button.getWidth(), button.getHeight());
    }

    updateBusSlotTypes (bus);
}

void DrumMachineEditor::updateBusSlotTypes (int bus)
{
    if (bus != 1 && bus != 2)
        return;
    auto& controls = buses[(size_t) (bus - 1)];
    const bool setup = bus == 1 && isOn (bus1SetupActiveIndex);
    const int selected = valueOf (bus == 1 ? selectedInsertBus1Index : selectedInsertBus2Index, -1);

    int digits[numSlots] {};
    orderDigits (*parameterManager, bus, digits);
    for (int k = 0; k < numSlots; ++k)
    {
        // Both strips are needed; without them the slot types are left unchanged.
        if (insertTypeLight == nullptr || insertTypeDark == nullptr)
            break;
        // The selected effect uses the light strip. Every other slot, and every slot in setup
        // mode, uses the dark one.
        const auto* source = digits[k] != selected || setup ? insertTypeDark : insertTypeLight;
        for (auto* type : { controls.slotType[(size_t) k], controls.slotTypeAlt[(size_t) k] })
        {
            if (type == nullptr)
                continue;
            if (type->strip.getImage() != source->strip.getImage() || type->strip.getFrameCount() != source->strip.getFrameCount())
                type->setImageStrip (source->strip);
            // The frame is the effect id clamped to the strip: id 7 on a 5-frame strip gives 4,
            // and id -1 gives 0.
            const int frame = juce::jlimit (0, juce::jmax (0, type->getNumFrames() - 1), digits[k]);
            if (type->getFrame() != frame)
                type->setFrame (frame);
        }
    }
    for (int k = 0; k < numSlots; ++k)
        updateFxActiveButtons (digits[k]);
}

void DrumMachineEditor::updateFxActiveButtons (int fxId)
{
    if (fxId < 0 || fxId >= numFx)
        return;
    // The bus is found by search: bus 0 if its chain holds the effect, otherwise bus 1.
    const int bus = parameterManager->findFxSlot (0, fxId) != -1 ? 0 : 1;
    const int slot = parameterManager->findFxSlot (bus, fxId);
    // A stored order can leave an effect out of both chains (a damaged state or preset): it has
    // no slot to show.
    if (slot < 0 || slot >= numSlots)
        return;
    // The toggle follows whichever effect is read back from that slot.
    const int shown = parameterManager->getFxAtSlot (bus, slot);
    const bool on = shown >= 0 && shown < numFx && isOn (fxActiveIndices[shown]);
    const auto& controls = buses[(size_t) bus];
    setToggle (controls.slotActive[(size_t) slot], on);
    setToggle (controls.slotActiveAlt[(size_t) slot], on);
}

void DrumMachineEditor::placeBusFxPanels (int bus)
{
    if (bus != 1 && bus != 2)
        return;
    auto& controls = buses[(size_t) (bus - 1)];
    int digits[numSlots] {};
    orderDigits (*parameterManager, bus, digits);
    // Normal panels are moved to the bus position. Expanded panels are hidden and put into
    // panelAlt, leaving visibility to updateBusView.
    for (const int f : digits)
    {
        if (f < 0 || f >= numFx)
            continue;
        if (auto* panel = fxPanels[(size_t) f])
            panel->setTopLeftPosition (controls.panelPosition);
        if (auto* panel = fxPanelsAlt[(size_t) f]; panel != nullptr && controls.panelAlt != nullptr)
        {
            panel->setVisible (false);
            controls.panelAlt->addChildComponent (panel);
            panel->setTopLeftPosition (controls.panelAltPosition);
        }
    }
}

int DrumMachineEditor::busOfSelector (const juce::Slider* slider) const
{
    // The result is 0-based, unlike the 1-based bus of updateBusView; a null slider gives -1.
    for (int b = 0; b < 2; ++b)
        if (slider != nullptr && (slider == buses[(size_t) b].selector || slider == buses[(size_t) b].selectorAlt))
            return b;
    return -1;
}

void DrumMachineEditor::sliderValueChanged (juce::Slider* slider)
{
    const int bus = busOfSelector (slider);
    if (bus < 0)
        return;
    auto& controls = buses[(size_t) bus];
    if (! controls.reorderEnabled)
        return;
    const int target = (int) slider->getValue();
    // The move happens only when the dragged effect is not already in the target slot, so a
    // repeated value during a drag does not move it again.
    if (parameterManager->findFxSlot (bus, controls.draggedFx) != target)
        parameterManager->moveFxToSlot (bus, controls.draggedFx, target);
}

void DrumMachineEditor::sliderDragEnded (juce::Slider* slider)
{
    const int bus = busOfSelector (slider);
    if (bus >= 0)
        buses[(size_t) bus].reorderEnabled = false;
}

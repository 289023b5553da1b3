// Every parameter of the product is shown by a widget of the product skin (directly, or through the
// strip template that shows the selected instrument's copy), or it is listed here with the reason
// no widget binds it. A new parameter without a widget fails until it gets one or a reason.

#include <gtest/gtest.h>

#include "ProductSkinFixture.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/Parameter.h"
#include "skin/ParameterController.h"

#include <map>
#include <set>

using ProductSkinTests::BuiltProductSkin;

namespace
{
struct Unbound
{
    int first, last;
    const char* reason;
};

// Parameters no skin widget binds, with why.
const Unbound unbound[] = {
    { 79, 95, "per-track random amounts: the pattern editor's own randomizer knobs in \"Randomize Amounts Placeholder\"" },
    { 177, 177, "bus 1 FX order: shown by the slot types, changed by dragging the selector and by the FX-swap button" },
    { 182, 182, "bus 2 FX order: as bus 1's" },
    { 332, 332, "processing quality: the settings menu's Quality items" },
    { 333, 333, "MIDI out: the settings menu's MIDI item" },
    { 335, 335, "view mode: set by the four view buttons (351-354)" },
    { 339, 340, "selected insert of each bus: the bus selectors, driven by the editor" },
    { 341, 341, "selected strip: set by the strip select buttons (408-424)" },
    { 342, 342, "drum-map instrument: set by the drum-map select buttons (425-441)" },
    { 343, 343, "selected pattern: set by the pattern and bank buttons (356-371)" },
    { 344, 344, "edit mode: the Draw, Tap and Randomize buttons, radio group in the editor" },
    { 346, 347, "draw velocity and articulation: the brush buttons, radio groups in the editor" },
    { 350, 350, "drum map's first note: the editor's own octave buttons beside the keys" },
    { 398, 398, "global accent random amount: the pattern editor's own randomizer knob" },
    { 401, 407, "randomizer options: the option buttons, toggled by the editor so a group never empties" },
    { 500, 522, "output routings: the audio outputs setup window" },
    { 550, 576, "routing-enabled switches: the audio outputs setup window" },
    { 600, 616, "instrument preset names: \"Instrument Preset Name\" shows the selected one's text, set by the editor" },
};

const Unbound* reasonFor (int index)
{
    for (const auto& u : unbound)
        if (index >= u.first && index <= u.last)
            return &u;
    return nullptr;
}

void collectBound (juce::Component& c, std::set<int>& bound)
{
    if (auto* controller = dynamic_cast<ParameterController*> (&c))
        for (auto* p : controller->getParameters())
            bound.insert (p->getIndex());
    for (auto* child : c.getChildren())
        collectBound (*child, bound);
}
} // namespace

TEST (ProductSkinCoverage, EveryParameterHasAWidgetOrAReason)
{
    BuiltProductSkin built (1290);
    ASSERT_NE (built.root, nullptr);
    std::set<int> bound;
    collectBound (*built.root, bound);

    auto& manager = built.rig.plugin().getParameterManager();
    const int first = DrumMachineParameterManager::firstStripTemplate, last = DrumMachineParameterManager::lastStripTemplate;
    int checked = 0;
    for (int i = 0; i < manager.getNumParameters(); ++i)
    {
        const auto* p = manager.getParameterAt (i);
        const int index = p->getIndex();
        if (index >= 100000)
            continue; // the framework's own parameters (About, ...) belong to every product's editor
        ++checked;
        bool shown = bound.count (index) != 0;
        // Strip copies: shown through the template when the selected instrument is theirs.
        if (! shown && index >= 1000 && index % 1000 >= first && index % 1000 <= last)
            shown = bound.count (index % 1000) != 0;

        if (const auto* reason = reasonFor (index))
            EXPECT_FALSE (shown) << index << " \"" << p->getName() << "\" is listed as unbound (" << reason->reason << ") but a widget binds it";
        else
            EXPECT_TRUE (shown) << index << " \"" << p->getName() << "\" has no widget and no reason";
    }
    EXPECT_GT (checked, 442 + 17 * 32);
}

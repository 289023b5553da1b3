#include "core/PresetChangeDetector.h"

#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

PresetChangeDetector::PresetChangeDetector (const PresetKind& kind, ParameterManager& managerToUse)
    : manager (managerToUse),
      nameParameter (dynamic_cast<StringParameter*> (managerToUse.getParameter (kind.presetNameIndex)))
{
    notification.setCallback ([this] { markNameChanged(); });
    // Changes come from host and audio threads too: those must not post.
    if (auto* sweeper = manager.getSweeper())
        notification.attachToSweeper (*sweeper);

    // Walking the registered parameters (not the ranges' indices) registers each at most once,
    // however wide or overlapping the ranges are.
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i))
            if (kind.containsIndex (parameter->getIndex()))
                parameter->addSyncListener (this);
}

PresetChangeDetector::~PresetChangeDetector()
{
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i))
            parameter->removeSyncListener (this);

    notification.cancel();
}

void PresetChangeDetector::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr || suspended.load() != 0 || manager.isParameterLocked (parameter->getIndex()))
        return;

    notification.trigger();
}

void PresetChangeDetector::markNameChanged()
{
    if (nameParameter == nullptr)
        return;

    const auto name = nameParameter->getText();
    if (! name.startsWithChar ('*'))
        nameParameter->setFromText ("*" + name, true);
}

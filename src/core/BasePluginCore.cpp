#include "core/BasePluginCore.h"

#include "parameters/ParameterManager.h"

void BasePluginCore::prepare (bool, bool) {}
void BasePluginCore::parameterChanged (Parameter*) {}
void BasePluginCore::beginPresetLoad (int) {}
void BasePluginCore::endPresetLoad (int) {}
void BasePluginCore::beginFullUpdate() {}
void BasePluginCore::endFullUpdate() {}

BasePluginCore::IndexRanges BasePluginCore::getParameterRanges()
{
    return {};
}

bool BasePluginCore::ignoresFullUpdate()
{
    return false;
}

void BasePluginCore::pushAllParameters()
{
    beginFullUpdate();

    if (parameterManager != nullptr && ! ignoresFullUpdate())
    {
        const auto ranges = getParameterRanges();

        if (! ranges.isEmpty())
        {
            for (const auto& range : ranges)
                for (auto index = range.getStart(); index < range.getEnd(); ++index)
                    // The lookup holds the manager's read lock only for itself, never across the call.
                    if (auto* parameter = parameterManager->getParameter (index))
                        parameterChanged (parameter);
        }
        else
        {
            // The count is read again after each call, under the manager's read lock.
            for (int position = 0; position < parameterManager->getNumParameters(); ++position)
                if (auto* parameter = parameterManager->getParameterAt (position))
                    parameterChanged (parameter);
        }
    }

    endFullUpdate();
}

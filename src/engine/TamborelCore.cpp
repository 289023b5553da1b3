#include "engine/TamborelCore.h"

TamborelCore::TamborelCore (BasePlugin& pluginToUse, ParameterManager& manager)
    : BasePluginCore (&manager),
      plugin (pluginToUse)
{
    juce::ignoreUnused (plugin);
}

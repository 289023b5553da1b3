#pragma once

#include "core/BasePluginCore.h"

class BasePlugin;

/** The product's audio core. Until the drum-machine engine arrives it takes every parameter value
    and renders nothing; the product's processing writes silence. */
class TamborelCore : public BasePluginCore
{
public:
    TamborelCore (BasePlugin& plugin, ParameterManager& manager);
    ~TamborelCore() override = default;

private:
    BasePlugin& plugin;
};

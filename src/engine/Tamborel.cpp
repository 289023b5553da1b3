#include "engine/Tamborel.h"

#include "engine/OutputBusLayout.h"
#include "engine/TamborelCore.h"
#include "parameters/ParameterManager.h"

Tamborel::Tamborel()
    : BasePlugin (std::make_unique<ParameterManager>())
{
    core = std::make_unique<TamborelCore> (*this, getParameterManager());
}

Tamborel::~Tamborel()
{
    core.reset();
}

bool Tamborel::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    return OutputBusLayout::isSupported (layout);
}

BasePluginCore* Tamborel::getCore()
{
    return core.get();
}

void Tamborel::processBlock (ProcessContext& context)
{
    if (context.audio != nullptr)
        context.audio->clear();
    if (context.midi != nullptr)
        context.midi->clear();
}

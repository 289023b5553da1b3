/*
 * Keeps a widget's bound parameters and its listeners. addParameter runs its checks, then calls
 * parameterAdded, then updateFromParameter, and only then subscribes, so a widget is configured
 * and shows the value before any asynchronous change reaches it.
 */
#include "skin/ParameterController.h"

#include "parameters/ParameterManager.h"

// Unbinding here unsubscribes from every parameter, so none calls back into a destroyed widget.
ParameterController::~ParameterController()
{
    removeAllParameters();
    listeners.clear();
}

bool ParameterController::addParameter (Parameter* parameter)
{
    // Each refusal, including a null from an unknown name, goes through parameterRejected.
    if (parameter == nullptr || ! acceptsParameter (parameter) || parameters.contains (parameter))
    {
        parameterRejected (parameter);
        return false;
    }
    parameters.add (parameter);
    parameterAdded (parameter);
    updateFromParameter (parameter);
    parameter->addAsyncListener (this);
    return true;
}

bool ParameterController::bindParamAttribute (const juce::ValueTree& element, const ParameterManager& manager)
{
    static const juce::Identifier param ("param");
    if (! element.hasProperty (param))
        return false;
    return addParameter (manager.findParameterByName (element.getProperty (param).toString()));
}

void ParameterController::bindParametersChild (const juce::ValueTree& element, const ParameterManager& manager)
{
    static const juce::Identifier parametersType ("parameters"), paramType ("param"), name ("name");
    if (! element.hasType (parametersType))
        return;
    for (const auto& child : element)
        if (child.hasType (paramType))
            addParameter (manager.findParameterByName (child.getProperty (name).toString()));
}

void ParameterController::removeAllParameters()
{
    for (auto* parameter : parameters)
        parameter->removeAsyncListener (this);
    parameters.clear();
}

void ParameterController::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ParameterController::notifyListeners()
{
    // The index is clamped each round so that listeners removed during a callback are not overrun:
    // with 3 listeners, if the one at index 2 removes two others, the size becomes 1, --i gives 1,
    // which is clamped to 0.
    for (int i = listeners.size();;)
    {
        if (--i >= listeners.size())
            i = listeners.size() - 1;
        if (i < 0)
            break;
        listeners.getUnchecked (i)->controllerValueChanged (this);
    }
}

#pragma once

#include "parameters/Parameter.h"

#include <juce_data_structures/juce_data_structures.h>

class ParameterManager;

/** The part of every parameter-bound widget that binds it to parameters by name: it refreshes
    the widget on the message thread whenever a bound parameter changes (coalesced, without
    notifying back) and tells its listeners, chiefly the editor, when the user changed the
    widget. Binding, unbinding and listener changes happen on the message thread or under the
    message-manager lock. */
class ParameterController : public Parameter::Listener
{
public:
    /** Told after the user changed the value of a controller's widget. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controllerValueChanged (ParameterController* controller) = 0;
    };

    ParameterController() = default;
    ~ParameterController() override;

    // Parameter::Listener, asynchronous: message thread.
    void parameterChanged (Parameter* parameter) override { updateFromParameter (parameter); }
    void parameterGestureBegan (Parameter*) override {}
    void parameterGestureEnded (Parameter*) override {}

    /** Whether this widget can show that kind of parameter. */
    virtual bool acceptsParameter (Parameter*) { return true; }
    /** Brings the widget up to date with the parameter's value, without notifying. */
    virtual void updateFromParameter (Parameter*) {}
    /** Configures the widget for a newly bound parameter. */
    virtual void parameterAdded (Parameter*) {}
    /** Told when a binding was refused (the parameter may be null). */
    virtual void parameterRejected (Parameter*) {}

    /** Binds one parameter: refused for null, an unaccepted kind or a repeat. */
    bool addParameter (Parameter* parameter);
    /** Binds the parameter named (exactly) by the element's "param"; false without one. */
    bool bindParamAttribute (const juce::ValueTree& element, const ParameterManager& manager);
    /** Binds, in order, the "name" of each "param" child of a "parameters" element. */
    void bindParametersChild (const juce::ValueTree& element, const ParameterManager& manager);
    void removeAllParameters();

    void addListener (Listener* listener);
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }
    /** Tells every listener, the last added first. */
    void notifyListeners();

    const juce::Array<Parameter*>& getParameters() const noexcept { return parameters; }
    Parameter* getFirstParameter() const noexcept { return parameters.getFirst(); }
    int getNumParameters() const noexcept { return parameters.size(); }

    /** Whether the editor's double-click revert may reset the first parameter. */
    bool allowsRevert = true;

private:
    juce::Array<Parameter*> parameters;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ParameterController)
};

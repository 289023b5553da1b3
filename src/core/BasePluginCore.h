#pragma once

#include <juce_core/juce_core.h>

class Parameter;
class ParameterManager;

/** The interface between the plug-in framework and a product's signal-processing core. The
    framework tells the core about rate and block-size changes, every parameter value it must take
    over, and the start and end of preset loads; the core decides what each value means.

    The plug-in calls every operation under its core lock (prepare() too: the plug-in's
    preparation holds it), except the start-up pushAllParameters(), which runs before processing
    starts. */
class BasePluginCore
{
public:
    using IndexRanges = juce::Array<juce::Range<int>>;

    virtual ~BasePluginCore() = default;

    BasePluginCore (const BasePluginCore&) = delete;
    BasePluginCore& operator= (const BasePluginCore&) = delete;

    /** Rebuild the sample-rate-dependent state when rateFlag is set and the block-size-dependent
        buffers when blockFlag is set. */
    virtual void prepare (bool rateFlag, bool blockFlag);
    /** Take over the parameter's current value into the DSP. Called on the thread that changed it. */
    virtual void parameterChanged (Parameter* parameter);
    virtual void beginPresetLoad (int kind);
    virtual void endPresetLoad (int kind);
    virtual void beginFullUpdate();
    virtual void endFullUpdate();
    /** A core that answers ranges receives only their parameters in a full update. */
    virtual IndexRanges getParameterRanges();
    /** A core that answers true receives no parameter in a full update. */
    virtual bool ignoresFullUpdate();

    /** The full update: every parameter the core wants, once, between beginFullUpdate() and
        endFullUpdate(). Message thread, at start-up, without the core lock. */
    void pushAllParameters();

    ParameterManager* getParameterManager() const noexcept { return parameterManager; }

protected:
    explicit BasePluginCore (ParameterManager* manager = nullptr) noexcept : parameterManager (manager) {}

    void setParameterManager (ParameterManager* manager) noexcept { parameterManager = manager; }

private:
    ParameterManager* parameterManager = nullptr;
};

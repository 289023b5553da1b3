/*
 * Serves as a test listener that counts change, began and ended callbacks separately and keeps the
 * last value it read. Given a shared log, it appends "label:event", or just the event when the
 * label is empty. Several listeners can therefore write into one ordered log.
 */
#pragma once

#include "parameters/Parameter.h"

#include <functional>
#include <string>
#include <vector>

/** Counts and logs every callback it gets; an optional hook runs inside parameterChanged. */
struct RecordingListener : public Parameter::Listener
{
    explicit RecordingListener (std::string labelToUse = {}, std::vector<std::string>* sharedLog = nullptr)
        : label (std::move (labelToUse)), log (sharedLog)
    {
    }

    void parameterChanged (Parameter* p) override
    {
        ++changes;
        /* The value is read inside the callback, so asynchronous tests see the value at delivery
           time. */
        lastValueSeen = p->getValue();
        record ("changed");
        if (onChange)
            onChange (p);
    }

    void parameterGestureBegan (Parameter*) override
    {
        ++began;
        record ("began");
    }

    void parameterGestureEnded (Parameter*) override
    {
        ++ended;
        record ("ended");
    }

    void record (const std::string& what)
    {
        if (log != nullptr)
            log->push_back (label.empty() ? what : label + ":" + what);
    }

    std::string label;
    std::vector<std::string>* log;
    std::function<void (Parameter*)> onChange;
    int changes = 0;
    int began = 0;
    int ended = 0;
    float lastValueSeen = 0.0f;
};

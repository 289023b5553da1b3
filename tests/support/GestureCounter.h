/*
 * Listens to every parameter of a manager and counts the gesture begins and ends each one reports,
 * plus a running total of begins; positions maps each parameter to its index in the begins and
 * ends arrays.
 */
#pragma once

#include "parameters/ParameterManager.h"

#include <atomic>
#include <map>
#include <vector>

namespace TestSupport
{
/** Counts the gestures of every parameter (any thread). */
struct GestureCounter : Parameter::Listener
{
    explicit GestureCounter (ParameterManager& managerToUse)
        : manager (managerToUse), begins ((size_t) manager.getNumParameters()), ends ((size_t) manager.getNumParameters())
    {
        // Filled before any listener is added, read only afterwards.
        for (int i = 0; i < manager.getNumParameters(); ++i)
            positions[manager.getParameterAt (i)] = (size_t) i;
        for (int i = 0; i < manager.getNumParameters(); ++i)
            manager.getParameterAt (i)->addSyncListener (this);
    }
    ~GestureCounter() override
    {
        for (int i = 0; i < manager.getNumParameters(); ++i)
            manager.getParameterAt (i)->removeSyncListener (this);
    }
    void parameterChanged (Parameter*) override {}
    void parameterGestureBegan (Parameter* p) override
    {
        // at() throws for a parameter that was not in the manager when the counter was built.
        ++begins[positions.at (p)];
        // total counts begins only, while ends are counted per parameter alone.
        ++total;
    }
    void parameterGestureEnded (Parameter* p) override { ++ends[positions.at (p)]; }

    ParameterManager& manager;
    std::map<const Parameter*, size_t> positions;
    // Sized once in the constructor because atomics cannot be moved, so these vectors must never
    // grow.
    std::vector<std::atomic<int>> begins, ends;
    std::atomic<int> total { 0 };
};
} // namespace TestSupport

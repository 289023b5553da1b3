#include "parameters/ParameterQueue.h"

#include "parameters/Parameter.h"

ParameterQueue::ParameterQueue() noexcept
{
    for (std::size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

bool ParameterQueue::push (Parameter* parameter) noexcept
{
    // A waiting parameter carries its newer value with it. The exchange pairs with the reader's:
    // a value written before a writer finds it waiting is seen by the reader that takes it out.
    if (parameter->waitsInQueue.exchange (true, std::memory_order_acq_rel))
        return true;

    auto ticket = writeTicket.load (std::memory_order_relaxed);
    for (;;)
    {
        auto& cell = cells[ticket & (capacity - 1)];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto lead = (std::ptrdiff_t) (sequence - ticket);
        if (lead == 0)
        {
            // The cell is free for this ticket: take the ticket, or learn the one that moved on.
            if (writeTicket.compare_exchange_weak (ticket, ticket + 1, std::memory_order_relaxed))
            {
                cell.parameter = parameter;
                cell.sequence.store (ticket + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lead < 0)
        {
            // The reader has not emptied this cell since its previous lap: full.
            parameter->waitsInQueue.store (false, std::memory_order_release);
            return false;
        }
        else
        {
            ticket = writeTicket.load (std::memory_order_relaxed);
        }
    }
}

bool ParameterQueue::pop (Parameter*& parameter) noexcept
{
    auto& cell = cells[readTicket & (capacity - 1)];
    if (cell.sequence.load (std::memory_order_acquire) != readTicket + 1)
        return false;
    parameter = cell.parameter;
    cell.sequence.store (readTicket + capacity, std::memory_order_release);
    ++readTicket;
    parameter->waitsInQueue.exchange (false, std::memory_order_acq_rel);
    return true;
}

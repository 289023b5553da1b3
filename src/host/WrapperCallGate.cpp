#include "host/WrapperCallGate.h"

#include "core/BasePlugin.h"

#include <chrono>

namespace
{
/** The gate whose host call this thread is inside (the innermost), or null. */
thread_local const WrapperCallGate* gateInHostCall = nullptr;
} // namespace

static_assert (BasePlugin::numHostSlots <= 64 * 8, "one bit per host slot in the kept values");

WrapperCallGate::WrapperCallGate (juce::AudioProcessor& processorToUse, BasePlugin& pluginToUse)
    : processor (processorToUse),
      plugin (pluginToUse),
      sweep (pluginToUse.getSweeper(), [this] {
          if (mayCallWrapper())
              tellKept();
          else if (onClientsOwnMessageThread())
              tellKeptLatencyOnOwnThread();
      })
{
}

WrapperCallGate::~WrapperCallGate() = default;

WrapperCallGate::HostCall::HostCall (WrapperCallGate& gateToUse)
    : gate (gateToUse),
      outer (gateInHostCall)
{
    // The host connects its wrapper between its own calls: one that follows the construction
    // finds it connected.
    auto expected = Stage::connecting;
    gate.stage.compare_exchange_strong (expected, Stage::connected);
    gateInHostCall = &gate;
}

WrapperCallGate::HostCall::~HostCall()
{
    if (outer != &gate && gate.mayCallWrapper())
        gate.tellKept();
    gateInHostCall = outer;
}

void WrapperCallGate::constructionFinished()
{
    // JUCE's VST3 and LV2 clients connect after the processor exists; the others have nothing to
    // connect.
    const bool connectsLater = processor.wrapperType == juce::AudioProcessor::wrapperType_VST3
                               || processor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
    auto expected = Stage::constructing;
    stage.compare_exchange_strong (expected, connectsLater ? Stage::connecting : Stage::connected);
}

void WrapperCallGate::close()
{
    // No wait for a notice here: the destruction has stopped the message thread first, and the
    // lock that stops it waits for the message under way (JUCE's lock spins rather than give up,
    // so it is always held when this runs off the message thread).
    stage.store (Stage::closed);
}

bool WrapperCallGate::onClientsOwnMessageThread() noexcept
{
    // JUCE's Linux clients dispatch on a juce::Thread they start themselves; the message thread
    // a host drives (its run loop, its UI idle calls) and a Standalone's are no juce::Thread of
    // the plug-in's.
    return FlagSweeper::isMessageThread() && juce::Thread::getCurrentThread() != nullptr;
}

bool WrapperCallGate::mayCallWrapper() const noexcept
{
    if (stage.load() != Stage::connected)
        return false;
    if (gateInHostCall == this)
        return true;
    return FlagSweeper::isMessageThread() && juce::Thread::getCurrentThread() == nullptr;
}

void WrapperCallGate::keep()
{
    sweep.raise();
}

void WrapperCallGate::updateHostDisplay (const juce::AudioProcessorListener::ChangeDetails& details)
{
    const int bits = (details.parameterInfoChanged ? detailParameterInfo : 0) | (details.programChanged ? detailProgram : 0)
                     | (details.nonParameterStateChanged ? detailNonParameterState : 0)
                     | (details.latencyChanged ? detailLatency : 0);
    if (bits == 0 || stage.load() == Stage::closed)
        return;
    keptDetails.fetch_or (bits);
    if (mayCallWrapper())
        tellKept();
    else
        keep();
}

void WrapperCallGate::latencyChanged()
{
    if (stage.load() == Stage::closed)
        return;
    // The figure is read when the host is told: JUCE's setter reports only a value that differs.
    keptDetails.fetch_or (detailLatency);
    if (mayCallWrapper())
        tellKept();
    else
        keep();
}

void WrapperCallGate::slotValueChanged (int slot, float normalisedValue)
{
    if (! juce::isPositiveAndBelow (slot, BasePlugin::numHostSlots) || stage.load() == Stage::closed)
        return;

    if (onClientsOwnMessageThread())
    {
        keptValues[(size_t) (slot / 64)].fetch_or (std::uint64_t (1) << (slot % 64));
        keep();
        return;
    }

    // The host parameter serves the slot of its own index in the processor's flat list.
    if (auto* hostParameter = processor.getParameters()[slot])
        hostParameter->sendValueChangedMessageToListeners (normalisedValue);
}

void WrapperCallGate::slotGestureChanged (int slot, bool starting)
{
    if (stage.load() == Stage::closed || onClientsOwnMessageThread())
        return;

    if (auto* hostParameter = processor.getParameters()[slot])
    {
        if (starting)
            hostParameter->beginChangeGesture();
        else
            hostParameter->endChangeGesture();
    }
}

bool WrapperCallGate::waitForLatencyNotices (const int limitMilliseconds) const
{
    // Notices run on the message thread only: there, none is under way beside this call.
    if (FlagSweeper::isMessageThread())
        return true;

    std::unique_lock<std::mutex> lock (noticeMutex);
    return noticeEnded.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, limitMilliseconds)),
                                 [this] { return ownThreadNotices == 0; });
}

void WrapperCallGate::tellKeptLatencyOnOwnThread()
{
    {
        // Counted before the host's state is read: a release that takes the mutex after this
        // waits for the notice; one that took it before has stopped the host for the notice to see.
        const std::lock_guard<std::mutex> lock (noticeMutex);
        ++ownThreadNotices;
    }
    if (stage.load() == Stage::connected && plugin.isPrepared() && (keptDetails.fetch_and (~detailLatency) & detailLatency) != 0)
        tellLatency();
    const std::lock_guard<std::mutex> lock (noticeMutex);
    --ownThreadNotices;
    // Under the mutex: a waiter that finds no notice under way may go on to delete this gate.
    noticeEnded.notify_all();
}

void WrapperCallGate::tellLatency()
{
    // JUCE's setter tells the host itself, with only the latency-changed detail, and only when
    // the value differs: one report per change.
    const int latency = plugin.readLatencySamples();
    if (latency != processor.getLatencySamples())
        processor.setLatencySamples (latency);
}

void WrapperCallGate::tellKept()
{
    const int details = keptDetails.exchange (0);

    if ((details & detailLatency) != 0)
        tellLatency();

    auto others = juce::AudioProcessorListener::ChangeDetails()
                      .withParameterInfoChanged ((details & detailParameterInfo) != 0)
                      .withProgramChanged ((details & detailProgram) != 0)
                      .withNonParameterStateChanged ((details & detailNonParameterState) != 0);
    if (others.parameterInfoChanged || others.programChanged || others.nonParameterStateChanged)
        processor.updateHostDisplay (others);

    const auto& hostParameters = processor.getParameters();
    for (size_t word = 0; word < keptValues.size(); ++word)
    {
        auto bits = keptValues[word].exchange (0);
        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        {
            if ((bits & 1) == 0)
                continue;
            const int slot = (int) word * 64 + bit;
            auto* hostParameter = hostParameters[slot];
            auto* parameter = plugin.getHostSlotParameter (slot);
            if (hostParameter != nullptr && parameter != nullptr)
                hostParameter->sendValueChangedMessageToListeners (parameter->getNormalisedValue());
        }
    }
}

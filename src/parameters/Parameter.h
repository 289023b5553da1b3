#pragma once

#include "parameters/FlagSweeper.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class ParameterFormatter;

/** The abstract base of every plug-in parameter: identity (index and name), presentation (unit,
    display format, formatter), flags, and the synchronous and asynchronous listener lists.
    The value and its conversions live in the kinds derived from it.

    Setters and notifyValueChanged() may run on any thread, the audio thread included: the
    synchronous walk calls listeners in place. For the asynchronous listeners a change on the
    message thread triggers the parameter's own updater; a change on any other thread only raises
    the pending flag and the parameter's bit on its plug-in's sweeper, whose message-thread timer
    delivers it (nothing is posted from that thread). Either way repeated changes coalesce into
    one delivery on the message thread.

    The listener lists are changed only on the message thread. The asynchronous list is walked
    only there. The synchronous list may be walked on any thread at the same time, so a change
    publishes a changed copy; a removal returns only once no walk on another thread can still
    reach the removed listener, so its owner may delete it at once. */
class Parameter : public juce::AsyncUpdater,
                  private FlagSweeper::Client
{
public:
    /** Observer of value changes and gestures. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (Parameter* parameter) = 0;
        virtual void parameterGestureBegan (Parameter*) {}
        virtual void parameterGestureEnded (Parameter*) {}
    };

    /** The display formats; the keyword of each is the one the definition document names. */
    enum DisplayFormat
    {
        formatDefault = 0,
        formatInteger,
        formatDecimalNoSign1,
        formatDecimalNoSign2,
        formatDecimal,
        formatDecimal1,
        formatDecimal2,
        formatDecimal3,
        formatDecimal1Inf,
        formatDecimalKilo1,
        formatDecimalKilo2,
        formatDecimalOrKilo,
        formatDecimalOrKilo1,
        formatDecimalOrKilo2,
        formatSignificantPlaces2,
        formatSignificantPlaces3,
        formatSignificantPlaces4,
        formatCrossfade,
        formatPanning,
        formatNanosMillis,
        formatNanosMillisShort,
        numDisplayFormats
    };

    Parameter();
    Parameter (int index, const juce::String& name);
    /** Takes unit, formatter, the three flags and the display format from the prototype. */
    Parameter (const Parameter& prototype, int index, const juce::String& name);
    ~Parameter() override;

    Parameter (const Parameter&) = delete;
    Parameter (Parameter&&) = delete;
    Parameter& operator= (const Parameter&) = delete;
    Parameter& operator= (Parameter&&) = delete;

    /** A new parameter of the same kind, settings and current value, with the given identity,
        no listeners and no gesture. */
    virtual std::unique_ptr<Parameter> clone (int index, const juce::String& name) const = 0;

    virtual float getValue() const = 0;
    virtual float getNormalisedValue() const = 0;
    virtual int getIntValue() const = 0;
    virtual bool getBoolValue() const = 0;
    /** The kind's own text of the value, without unit: what presets and the state store. */
    virtual juce::String getText() const = 0;
    virtual juce::var getValueAsVar() const = 0;

    // Every setter notifies (when asked) only when the stored value actually changed.
    virtual void setValue (float value, bool notify) = 0;
    virtual void setNormalisedValue (float normalised, bool notify) = 0;
    virtual void setIntValue (int value, bool notify) = 0;
    virtual void setBoolValue (bool value, bool notify) = 0;
    virtual void setFromText (const juce::String& text, bool notify) = 0;
    virtual void copyValueFrom (const Parameter& source, bool notify) = 0;

    /** The value as the user and the host see it, following the display format. */
    juce::String getDisplayText() const;

    /** Copies name, unit, formatter, index, flags and display format; never listeners or gesture state. */
    void copySettingsFrom (const Parameter& other);

    const juce::String& getName() const noexcept { return name; }
    int getIndex() const noexcept { return index; }

    const juce::String& getUnit() const noexcept { return unit; }
    void setUnit (const juce::String& newUnit) { unit = newUnit; }

    ParameterFormatter* getFormatter() const noexcept { return formatter; }
    void setFormatter (ParameterFormatter* newFormatter) noexcept { formatter = newFormatter; }

    bool isAutomatable() const noexcept { return automatable; }
    void setAutomatable (bool shouldBeAutomatable) noexcept { automatable = shouldBeAutomatable; }

    bool isMeta() const noexcept { return meta; }
    void setMeta (bool shouldBeMeta) noexcept { meta = shouldBeMeta; }

    bool affectsLatency() const noexcept { return latencyAffecting; }
    void setAffectsLatency (bool shouldAffectLatency) noexcept { latencyAffecting = shouldAffectLatency; }

    int getDisplayFormat() const noexcept { return displayFormat; }
    void setDisplayFormat (int newFormat) noexcept { displayFormat = newFormat; }

    /** The display format whose definition keyword is exactly the given text (case counts);
        formatDefault for an unknown keyword. */
    static int displayFormatForKeyword (const juce::String& keyword);
    /** The definition keyword of a format; empty for formatDefault and unknown codes. */
    static juce::String keywordForDisplayFormat (int format);

    void addSyncListener (Listener* listener);
    void addAsyncListener (Listener* listener);
    /** Both removals may run from inside a callback of the same list. */
    void removeSyncListener (Listener* listener);
    void removeAsyncListener (Listener* listener);
    int getNumSyncListeners() const noexcept;
    int getNumAsyncListeners() const noexcept { return numAsyncListeners.load(); }

    /** Tells the synchronous listeners now and the asynchronous ones later on the message thread;
        also re-announces an unchanged value. */
    void notifyValueChanged();

    void beginChangeGesture();
    void endChangeGesture();
    bool isInGesture() const noexcept { return inGesture.load() != 0; }

    /** Message thread, for an asynchronous listener whose reaction is to act when the value is
        switched on (the command of a momentary button): true when the value is on, and during
        the delivery of a change also when the value was switched on since the previous delivery,
        though it is off again by now. Several changes reach such a listener as one call: a quick
        click whose press and release both come before it (an X server hands them over together)
        still acts, and acts once, as two such clicks do. Outside a delivery, the value. */
    bool wasSwitchedOn() const;

    void handleAsyncUpdate() override;

    /** Message thread: tells the asynchronous listeners now what they would be told later (a
        changed value, a gesture), whichever thread made the change; nothing when nothing waits.
        For a reaction that reads what those listeners write: without it the reaction can read a
        state older than the parameter and write that back over a newer value. */
    void deliverPendingNotifications();

    /** Message thread, once the parameter tables are complete: from now on changes made off the
        message thread are delivered by this sweeper. */
    void attachToSweeper (FlagSweeper& sweeperToUse);

protected:
    void setIndex (int newIndex) noexcept { index = newIndex; }
    void setName (const juce::String& newName) { name = newName; }

    /** Whether a change made on this thread reaches the message thread through the sweeper: the
        parameter is attached to one and this is not the message thread. */
    bool isSweptFromThisThread() const noexcept;
    /** Any thread, lock-free, allocation-free: notifyValueChanged() for a change that switched
        the value on, which the asynchronous listeners learn of (wasSwitchedOn()) even when the
        value is off again by the time they are told. */
    void notifySwitchedOn();
    /** Any thread, lock-free: asks the sweeper to run this parameter's sweep, which first calls
        applyDeferredValue(). Only meaningful when isSweptFromThisThread(). */
    void requestSweep() noexcept;
    /** Message thread, at the start of the parameter's sweep: a kind that keeps a change made off
        the message thread for later applies it here. */
    virtual void applyDeferredValue() {}

private:
    using ListenerList = juce::Array<Listener*>;

    /** Walks from the last registered listener to the first; the position is pulled back when the
        list shrank under it, so a listener may remove itself without another being skipped. */
    template <typename Callback>
    static void walk (const ListenerList& list, Callback&& callback)
    {
        for (int p = list.size();;)
        {
            --p;
            if (p >= list.size())
                p = list.size() - 1;
            if (p < 0)
                break;
            callback (list.getUnchecked (p));
        }
    }

    /** Any thread: calls the callback for every synchronous listener of the published list, last
        first, skipping those removed since the walk began. Allocates nothing, takes no lock. */
    template <typename Callback>
    void walkSync (Callback&& callback);
    /** Message thread: publishes a changed copy of the synchronous list, then waits for walks on
        other threads that may hold an earlier copy and frees the earlier copies. */
    template <typename Change>
    void changeSyncListeners (Change&& change);

    void sweep() override
    {
        applyDeferredValue();
        handleAsyncUpdate();
    }
    /** The message thread triggers the updater; other threads raise the sweeper's bit. A
        parameter that no sweeper delivers (one built outside a plug-in) keeps the updater. */
    void requestDelivery();

    juce::String name;
    juce::String unit;
    ParameterFormatter* formatter = nullptr;
    int index = -1;
    bool automatable = false;
    bool meta = false;
    bool latencyAffecting = false;
    int displayFormat = formatDefault;
    // Every published version of the synchronous list; the last is the current one. Walkers
    // count themselves in the counter of the epoch they entered; a change moves to the next epoch
    // and waits for the previous one's walkers to leave before it frees the older versions.
    std::vector<std::unique_ptr<ListenerList>> syncVersions;
    std::atomic<const ListenerList*> syncListeners { nullptr };
    std::atomic<unsigned int> syncEpoch { 0 };
    std::atomic<int> syncWalkers[2] = { { 0 }, { 0 } };
    // Walked on the message thread only; the count is what other threads read.
    ListenerList asyncListeners;
    std::atomic<int> numAsyncListeners { 0 };
    std::atomic<int> inGesture { 0 };
    std::atomic<int> pendingChange { 0 };
    // Raised before pendingChange by a switch-on, so a delivery that takes the change takes it too.
    std::atomic<int> pendingSwitchOn { 0 };
    // Message thread: whether the change being delivered carries a switch-on.
    bool deliveringSwitchOn = false;
    std::atomic<int> pendingGestureBegan { 0 };
    std::atomic<int> pendingGestureEnded { 0 };
    std::atomic<FlagSweeper*> sweeper { nullptr };
    int sweepNumber = -1;
    // Whether the parameter waits in a ParameterQueue (it waits in at most one, once).
    std::atomic<bool> waitsInQueue { false };

    friend class ParameterQueue;
};

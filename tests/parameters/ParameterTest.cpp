/*
 * Tests how a Parameter tells its listeners. Synchronous listeners run on the changing thread for
 * every notified change, most recently added first. Asynchronous listeners get one coalesced call
 * per pending update once the message loop is pumped. Gestures begin and end in pairs, and
 * destroying a parameter drops its pending delivery. clone and copySettingsFrom decide which
 * settings, values and listeners travel to the other parameter. RecordingListener logs callbacks
 * under labels, so each test compares call order as a list of strings.
 */
#include <gtest/gtest.h>

#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterFormatter.h"
#include "support/MessagePump.h"
#include "RecordingListener.h"

#include <thread>

namespace
{
// Formats any parameter as its name with a fixed prefix. The clone test compares only the pointer,
// so this text is never checked.
struct FixedFormatter : public ParameterFormatter
{
    juce::String formatValue (const Parameter* p) override { return "fmt " + p->getName(); }
};
} // namespace

TEST (Parameter, SyncListenersAreToldLastRegisteredFirst)
{
    IntParameter p (1, "P", 0, 10, 0);
    std::vector<std::string> log;
    RecordingListener a ("a", &log), b ("b", &log), c ("c", &log);
    p.addSyncListener (&a);
    p.addSyncListener (&b);
    p.addSyncListener (&c);
    // Re-adding b keeps its place: the order stays c, b, a and the count stays three.
    p.addSyncListener (&b); // a second add is ignored

    p.setIntValue (3, true);
    EXPECT_EQ (log, (std::vector<std::string> { "c:changed", "b:changed", "a:changed" }));
    EXPECT_EQ (p.getNumSyncListeners(), 3);
}

TEST (Parameter, ListenerRemovingItselfDuringTheWalkSkipsAndRepeatsNobody)
{
    // Each position in the list removes itself in turn; the other two must each be told once.
    for (int remover = 0; remover < 3; ++remover)
    {
        IntParameter p (1, "P", 0, 10, 0);
        std::vector<std::string> log;
        RecordingListener listeners[] = { RecordingListener ("a", &log), RecordingListener ("b", &log), RecordingListener ("c", &log) };
        for (auto& l : listeners)
            p.addSyncListener (&l);
        // In each round one listener's hook removes that same listener from inside its own
        // callback, at position 0, 1 or 2 in turn.
        listeners[remover].onChange = [&p, &listeners, remover] (Parameter*) { p.removeSyncListener (&listeners[remover]); };

        p.setIntValue (5, true);
        for (auto& l : listeners)
            EXPECT_EQ (l.changes, 1) << "remover " << remover << " listener " << l.label;
        // Three log entries mean each listener, the remover included, was told exactly once about
        // the value 5.
        EXPECT_EQ (log.size(), 3u);
        EXPECT_EQ (p.getNumSyncListeners(), 2);

        p.setIntValue (6, true);
        EXPECT_EQ (listeners[remover].changes, 1) << "a removed listener is not told again";
    }
}

TEST (Parameter, AsyncListenerRemovingItselfDuringDeliveryLeavesTheOthersTold)
{
    IntParameter p (1, "P", 0, 10, 0);
    RecordingListener a ("a"), b ("b"), c ("c");
    p.addAsyncListener (&a);
    p.addAsyncListener (&b);
    p.addAsyncListener (&c);
    // c removes itself from the asynchronous list while it is being delivered to. a and b must
    // still be told.
    c.onChange = [&p, &c] (Parameter*) { p.removeAsyncListener (&c); };

    p.setIntValue (2, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (a.changes, 1);
    EXPECT_EQ (b.changes, 1);
    EXPECT_EQ (c.changes, 1);
    EXPECT_EQ (p.getNumAsyncListeners(), 2);
}

TEST (Parameter, ManyChangesReachAnAsyncListenerAsOneCallWithTheLatestValue)
{
    IntParameter p (1, "P", 0, 100, 0);
    RecordingListener sync, async;
    p.addSyncListener (&sync);
    p.addAsyncListener (&async);

    // Ten notified changes happen before any pump. The sync listener counts 10, and the
    // asynchronous side gets one call that reads the final value 10.
    for (int i = 1; i <= 10; ++i)
        p.setIntValue (i, true);

    EXPECT_EQ (sync.changes, 10);
    EXPECT_EQ (async.changes, 0) << "nothing reaches the asynchronous list before the message loop runs";
    TestSupport::pumpMessages();
    EXPECT_EQ (async.changes, 1);
    EXPECT_EQ (async.lastValueSeen, 10.0f);

    TestSupport::pumpMessages();
    EXPECT_EQ (async.changes, 1) << "a delivered change is not delivered again";
}

TEST (Parameter, AChangeWithNoAsyncListenerPostsNothing)
{
    IntParameter p (1, "P", 0, 100, 0);
    p.setIntValue (4, true);
    // With no asynchronous listener a change leaves no update pending, so a listener added
    // afterwards has nothing to receive.
    EXPECT_FALSE (p.isUpdatePending());

    // A listener added later does not receive the earlier change.
    RecordingListener late;
    p.addAsyncListener (&late);
    TestSupport::pumpMessages();
    EXPECT_EQ (late.changes, 0);
}

TEST (Parameter, NullListenersAreIgnored)
{
    IntParameter p (1, "P", 0, 100, 0);
    p.addAsyncListener (nullptr);
    p.addSyncListener (nullptr);
    EXPECT_EQ (p.getNumAsyncListeners(), 0);
    EXPECT_EQ (p.getNumSyncListeners(), 0);

    // A change must not call through the null entry.
    p.setIntValue (5, true);
    EXPECT_EQ (p.getIntValue(), 5);
}

TEST (Parameter, SetterWithoutNotifyOrWithoutChangeTellsNobody)
{
    IntParameter p (1, "P", 0, 100, 7);
    RecordingListener l;
    p.addSyncListener (&l);
    // Setting 8 without notify and then 8 again with notify tells nobody, because the second call
    // is no change.
    p.setIntValue (8, false);
    p.setIntValue (8, true);
    EXPECT_EQ (l.changes, 0);
    EXPECT_EQ (p.getIntValue(), 8);

    p.notifyValueChanged(); // re-announces an unchanged value
    EXPECT_EQ (l.changes, 1);
}

TEST (Parameter, GesturesArePairedAndDeliveredBeganThenEnded)
{
    FloatParameter p (1, "P", 0.0f, 1.0f, 0.0f);
    std::vector<std::string> syncLog, asyncLog;
    RecordingListener sync ("s", &syncLog), async ("a", &asyncLog);
    p.addSyncListener (&sync);
    p.addAsyncListener (&async);

    // The unmatched end and the doubled begin and end are all dropped. The sync log therefore
    // holds one began and one ended around the change.
    p.endChangeGesture(); // ends a gesture that never began: ignored
    p.beginChangeGesture();
    EXPECT_TRUE (p.isInGesture());
    p.beginChangeGesture(); // second begin: ignored
    p.setValue (0.5f, true);
    p.endChangeGesture();
    p.endChangeGesture();
    EXPECT_FALSE (p.isInGesture());

    EXPECT_EQ (syncLog, (std::vector<std::string> { "s:began", "s:changed", "s:ended" }));
    TestSupport::pumpMessages();
    // Delivery order on the message thread is fixed: change, began, ended.
    EXPECT_EQ (asyncLog, (std::vector<std::string> { "a:changed", "a:began", "a:ended" }));
}

TEST (Parameter, GestureIsPostedEvenWithoutAsyncListeners)
{
    FloatParameter p (1, "P", 0.0f, 1.0f, 0.0f);
    // A gesture alone leaves an update pending even with no asynchronous listener, unlike a value
    // change. The pump then clears it.
    p.beginChangeGesture();
    EXPECT_TRUE (p.isUpdatePending());
    TestSupport::pumpMessages();
    EXPECT_FALSE (p.isUpdatePending());
}

TEST (Parameter, ADeliveredChangeIsNotDeliveredAgainWithALaterGesture)
{
    IntParameter p (1, "P", 0, 10, 0);
    std::vector<std::string> log;
    RecordingListener async ("a", &log);
    p.addAsyncListener (&async);

    // Pumping after each step shows that a change delivered once is not sent again along with the
    // later began and ended.
    p.setIntValue (1, true);
    TestSupport::pumpMessages();
    p.beginChangeGesture();
    TestSupport::pumpMessages();
    p.endChangeGesture();
    TestSupport::pumpMessages();

    EXPECT_EQ (log, (std::vector<std::string> { "a:changed", "a:began", "a:ended" }));
}

TEST (Parameter, DestroyingAParameterDropsItsPendingDelivery)
{
    RecordingListener async;
    {
        // The parameter is destroyed with its update still pending. The later pump must not reach
        // the listener, which outlives the parameter.
        IntParameter p (1, "P", 0, 10, 0);
        p.addAsyncListener (&async);
        p.setIntValue (3, true);
        EXPECT_TRUE (p.isUpdatePending());
    }
    TestSupport::pumpMessages();
    EXPECT_EQ (async.changes, 0);
}

TEST (Parameter, CloneTakesSettingsAndValueButNotListenersOrIdentity)
{
    FixedFormatter formatter;
    IntParameter p (7, "Seven", -5, 5, 2);
    p.setUnit ("dB");
    p.setFormatter (&formatter);
    p.setAutomatable (true);
    p.setMeta (true);
    p.setAffectsLatency (true);
    p.setDisplayFormat (Parameter::formatDecimal);
    RecordingListener l;
    p.addSyncListener (&l);
    p.addAsyncListener (&l);
    // The source is left mid-gesture with listeners attached, to show the copy starts with
    // neither.
    p.beginChangeGesture();

    const auto copy = p.clone (1007, "Seven copy");
    ASSERT_NE (dynamic_cast<IntParameter*> (copy.get()), nullptr);
    EXPECT_EQ (copy->getIndex(), 1007);
    EXPECT_EQ (copy->getName(), "Seven copy");
    EXPECT_EQ (copy->getUnit(), "dB");
    EXPECT_EQ (copy->getFormatter(), &formatter);
    EXPECT_TRUE (copy->isAutomatable());
    EXPECT_TRUE (copy->isMeta());
    EXPECT_TRUE (copy->affectsLatency());
    EXPECT_EQ (copy->getDisplayFormat(), Parameter::formatDecimal);
    EXPECT_EQ (copy->getIntValue(), 2);
    EXPECT_EQ (copy->getNumSyncListeners(), 0);
    EXPECT_EQ (copy->getNumAsyncListeners(), 0);
    EXPECT_FALSE (copy->isInGesture());

    // Normalised 0 maps to the copied minimum of -5. The source keeps its value 2, and its
    // listener hears nothing.
    copy->setNormalisedValue (0.0f, true);
    EXPECT_EQ (copy->getIntValue(), -5) << "the clone keeps the range";
    EXPECT_EQ (p.getIntValue(), 2) << "and has a value of its own";
    EXPECT_EQ (l.changes, 0);
    p.endChangeGesture();
}

TEST (Parameter, SettingsCopyTakesIdentityAndPresentationOnly)
{
    IntParameter source (3, "Source", 0, 10, 9);
    source.setUnit ("Hz");
    source.setMeta (true);
    source.setDisplayFormat (Parameter::formatCrossfade);
    IntParameter target (4, "Target", 0, 10, 1);
    RecordingListener l;
    target.addSyncListener (&l);

    // Index and name come from the source, but the value 1 and the listener stay the target's own.
    target.copySettingsFrom (source);
    EXPECT_EQ (target.getIndex(), 3);
    EXPECT_EQ (target.getName(), "Source");
    EXPECT_EQ (target.getUnit(), "Hz");
    EXPECT_TRUE (target.isMeta());
    EXPECT_EQ (target.getDisplayFormat(), Parameter::formatCrossfade);
    EXPECT_EQ (target.getIntValue(), 1);
    EXPECT_EQ (target.getNumSyncListeners(), 1);
}

TEST (Parameter, DisplayFormatKeywordsAreMatchedWithCase)
{
    struct Case { const char* keyword; int code; };
    // Matching is exact and case-sensitive. "Decimal", "decimalorkilo", an unknown word and the
    // empty keyword all fall back to formatDefault.
    const Case cases[] = {
        { "integer", Parameter::formatInteger },
        { "decimal_nosign.2", Parameter::formatDecimalNoSign2 },
        { "decimal", Parameter::formatDecimal },
        { "decimal.1-inf", Parameter::formatDecimal1Inf },
        { "decimalOrKilo.1", Parameter::formatDecimalOrKilo1 },
        { "significantPlaces.4", Parameter::formatSignificantPlaces4 },
        { "panning", Parameter::formatPanning },
        { "nanosMillisShort", Parameter::formatNanosMillisShort },
        { "Decimal", Parameter::formatDefault },
        { "decimalorkilo", Parameter::formatDefault },
        { "", Parameter::formatDefault },
        { "percent", Parameter::formatDefault },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Parameter::displayFormatForKeyword (c.keyword), c.code) << c.keyword;

    // Each code from 1 up to, but not including, numDisplayFormats must come back unchanged from
    // its own keyword.
    for (int code = 1; code < Parameter::numDisplayFormats; ++code)
        EXPECT_EQ (Parameter::displayFormatForKeyword (Parameter::keywordForDisplayFormat (code)), code);
}

TEST (Parameter, ChangesFromAnotherThreadCoalesceForTheMessageThread)
{
    FloatParameter p (1, "P", 0.0f, 1.0f, 0.0f);
    RecordingListener sync, async;
    p.addSyncListener (&sync);
    p.addAsyncListener (&async);
    bool deliveredOnMessageThread = false;
    async.onChange = [&] (Parameter*) { deliveredOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };

    // Stands in for the audio thread changing a value once per block.
    std::thread audio ([&p] {
        // One hundred notified changes run on another thread. All of them reach the sync listener
        // there, while the async listener gets one call on the message thread with the last value,
        // 100 × 0.01 = 1.0.
        for (int i = 1; i <= 100; ++i)
            p.setValue (float (i) * 0.01f, true);
    });
    audio.join();

    EXPECT_EQ (sync.changes, 100) << "synchronous listeners run on the changing thread, every time";
    TestSupport::pumpMessages();
    EXPECT_EQ (async.changes, 1);
    EXPECT_TRUE (deliveredOnMessageThread);
    EXPECT_FLOAT_EQ (async.lastValueSeen, 1.0f);
}

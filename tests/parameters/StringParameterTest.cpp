#include <gtest/gtest.h>

#include "parameters/BoolParameter.h"
#include "parameters/StringParameter.h"
#include "RecordingListener.h"

#include <thread>

TEST (StringParameter, NumbersAreReadFromTheStartOfTheText)
{
    struct Case { const char* text; float value; float normalised; int integer; };
    const Case cases[] = {
        { "0.25", 0.25f, 0.25f, 0 },
        { "  12.5 dB", 12.5f, 1.0f, 12 },
        { "-3", -3.0f, 0.0f, -3 },
        { "abc", 0.0f, 0.0f, 0 },
        { "", 0.0f, 0.0f, 0 },
        { "1e2", 100.0f, 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        StringParameter p (1, "S", c.text);
        EXPECT_FLOAT_EQ (p.getValue(), c.value) << c.text;
        EXPECT_FLOAT_EQ (p.getNormalisedValue(), c.normalised) << c.text;
        EXPECT_EQ (p.getIntValue(), c.integer) << c.text;
        EXPECT_EQ (p.getText(), c.text);
        EXPECT_TRUE (p.getValueAsVar().isString());
    }
}

TEST (StringParameter, TruthIsANonZeroLeadingInteger)
{
    // A text whose integer is not 0 is true; the words written by setBoolValue read back too.
    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        { "1", true }, { "0", false }, { "", false }, { "7 beats", true }, { "-2", true },
        { "0.9", false }, { "Kit A", false }, { "true", true }, { "false", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (StringParameter (1, "S", c.text).getBoolValue(), c.expected) << c.text;

    StringParameter p (1, "S", "---");
    for (bool b : { true, false, true })
    {
        p.setBoolValue (b, false);
        EXPECT_EQ (p.getBoolValue(), b);
        EXPECT_EQ (p.getText(), b ? "true" : "false");
    }
}

TEST (StringParameter, NumberSettersWriteNumberTexts)
{
    StringParameter p (1, "S", "---");
    p.setValue (0.1f, false);
    EXPECT_EQ (p.getText(), "0.1");
    p.setNormalisedValue (2.5f, false);
    EXPECT_EQ (p.getText(), "2.5") << "the text kind does not clamp";
    p.setIntValue (-42, false);
    EXPECT_EQ (p.getText(), "-42");
    p.setValue (1234567.0f, false);
    EXPECT_EQ (p.getText(), "1.23457e+06");
}

TEST (StringParameter, SameTextTwiceNotifiesOnce)
{
    StringParameter p (1, "S", "---");
    RecordingListener l;
    p.addSyncListener (&l);
    l.onChange = [] (Parameter* changed) { EXPECT_EQ (changed->getText(), "Kit A") << "the listener may read the text"; };
    p.setFromText ("Kit A", true);
    p.setFromText ("Kit A", true);
    EXPECT_EQ (l.changes, 1);
    p.setFromText ("kit a", false);
    EXPECT_EQ (p.getText(), "kit a") << "the comparison counts letter case";
}

TEST (StringParameter, CopyTakesTheSourceText)
{
    BoolParameter source (1, "B", "true");
    StringParameter p (2, "S", "");
    p.copyValueFrom (source, false);
    EXPECT_EQ (p.getText(), "true");

    const auto copy = p.clone (3, "T");
    EXPECT_EQ (copy->getText(), "true");
    EXPECT_NE (dynamic_cast<StringParameter*> (copy.get()), nullptr);
}

TEST (StringParameter, ListenersAreToldAfterTheLockIsReleased)
{
    // A listener that hands the text to another thread (as a widget's painter might) must not
    // find it still locked for writing: that reader would wait for the listener, and the
    // listener for it.
    StringParameter p (1, "S", "---");
    RecordingListener l;
    p.addSyncListener (&l);
    juce::WaitableEvent done;
    juce::String seen;
    std::thread reader;
    bool readInTime = false;
    l.onChange = [&] (Parameter* changed) {
        reader = std::thread ([&, changed] {
            seen = changed->getText();
            done.signal();
        });
        // Generous: an unlocked read takes microseconds; a locked one cannot end while we wait.
        readInTime = done.wait (5000);
    };

    p.setFromText ("Kit B", true);
    reader.join(); // outside the setter, so a reader kept waiting still finishes
    EXPECT_TRUE (readInTime);
    EXPECT_EQ (seen, "Kit B");
}

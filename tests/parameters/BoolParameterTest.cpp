/*
 * Checks how the four boolean parameter kinds turn texts and numbers into a truth value and back:
 * each kind's own words, the fall-back to a number, the text each kind writes, and the number
 * setters. The `make` factory builds any kind from a default text, so each text case runs both as
 * the construction default and as a later `setFromText` from either starting state. Clones are
 * checked to keep their kind and value, and copies to notify a listener only on a real change.
 */
#include <gtest/gtest.h>

#include "parameters/AnswerParameter.h"
#include "parameters/BoolParameter.h"
#include "parameters/LogicParameter.h"
#include "parameters/StateParameter.h"
#include "RecordingListener.h"
#include "SetterCase.h"

#include <limits>

namespace
{
// Used only to pick a class in `make`; failure messages print it as its number.
enum Kind { boolKind, stateKind, logicKind, answerKind };

std::unique_ptr<Parameter> make (Kind kind, const juce::String& defaultText)
{
    // Any kind without its own case, boolKind included, falls to the default, BoolParameter.
    switch (kind)
    {
        case stateKind: return std::make_unique<StateParameter> (1, "S", defaultText);
        case logicKind: return std::make_unique<LogicParameter> (1, "L", defaultText);
        case answerKind: return std::make_unique<AnswerParameter> (1, "A", defaultText);
        default: return std::make_unique<BoolParameter> (1, "B", defaultText);
    }
}
} // namespace

TEST (BoolParameter, TrueTextsAreExactAndCaseSensitive)
{
    for (const char* t : { "true", "1", "on", "yes" })
        EXPECT_TRUE (isTrueText (t)) << t;
    // Matching is exact: a capital letter, a leading space or a number other than 1 is not a true
    // word.
    for (const char* t : { "True", "ON", "Yes", "2", "", " true", "false" })
        EXPECT_FALSE (isTrueText (t)) << t;
}

TEST (BoolParameter, EachKindReadsItsTexts)
{
    struct Case { Kind kind; const char* text; bool expected; };
    // A text that is not one of a kind's words is read as a number: 0.7, 0.9 and 5 read true,
    // while 0.3, -1 and the empty text read false; "ON" is true for the state kind, but "TRUE" is
    // not one of its words.
    const Case cases[] = {
        { boolKind, "true", true }, { boolKind, "on", true }, { boolKind, "false", false },
        { boolKind, "0.7", true }, { boolKind, "0.3", false }, { boolKind, "no", false },
        { boolKind, "No", false }, // not a word it knows: the number 0
        { boolKind, "5", true }, { boolKind, "-1", false },
        { stateKind, "Off", false }, { stateKind, "on", true }, { stateKind, "ON", true }, { stateKind, "oFF", false },
        { stateKind, "", false }, // the number rule
        { stateKind, "TRUE", false }, // falls through to the number rule: 0
        { stateKind, "yes", true },
        { logicKind, "1", true }, { logicKind, "0", false }, { logicKind, "on", true }, { logicKind, "0.9", true },
        { answerKind, "yes", true }, { answerKind, "no", false }, { answerKind, "YES", false }, { answerKind, "true", true },
    };
    for (const auto& c : cases)
    {
        // Both as the default text and as a later text, from either starting state.
        EXPECT_EQ (make (c.kind, c.text)->getBoolValue(), c.expected) << c.kind << " default '" << c.text << "'";
        for (const char* start : { "0", "1" })
        {
            auto p = make (c.kind, start);
            p->setFromText (c.text, true);
            EXPECT_EQ (p->getBoolValue(), c.expected) << c.kind << " '" << c.text << "' from " << start;
        }
    }
}

TEST (BoolParameter, EachKindWritesItsTexts)
{
    struct Case { Kind kind; const char* whenSet; const char* whenClear; };
    const Case cases[] = { { boolKind, "true", "false" }, { stateKind, "On", "Off" }, { logicKind, "1", "0" }, { answerKind, "yes", "no" } };
    for (const auto& c : cases)
    {
        auto p = make (c.kind, "1");
        EXPECT_EQ (p->getText(), c.whenSet);
        p->setBoolValue (false, false);
        EXPECT_EQ (p->getText(), c.whenClear);

        // The text it writes reads back.
        auto q = make (c.kind, "0");
        q->setFromText (c.whenSet, false);
        EXPECT_TRUE (q->getBoolValue()) << c.whenSet;

        // The clone takes p's current value, which was cleared above, and keeps p's dynamic class.
        const auto copy = p->clone (9, "copy");
        EXPECT_EQ (copy->getText(), c.whenClear);
        EXPECT_EQ (typeid (*copy), typeid (*p));
    }
}

TEST (BoolParameter, NumberSetters)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using namespace SetterCase;
    struct Case { Setter setter; float number; bool expected; };
    // With plain, any non-zero number is true, even -2, and NaN is false; with normalised, 0.5 and
    // above is true, so 3 is true and -3 is false; with integer, any non-zero is true.
    const Case cases[] = {
        { plain, 0.0f, false }, { plain, -2.0f, true }, { plain, 0.001f, true }, { plain, nan, false },
        { normalised, 0.5f, true }, { normalised, 0.49f, false }, { normalised, 3.0f, true }, { normalised, -3.0f, false },
        { normalised, nan, false },
        { integer, 0, false }, { integer, -1, true }, { integer, 2, true },
    };
    for (const auto& c : cases)
    {
        // Running from both starting values makes a setter that ignored its input fail in one of
        // them.
        for (bool start : { false, true })
        {
            BoolParameter p (1, "B", start ? "true" : "false");
            SetterCase::apply (p, c.setter, c.number, "", false);
            EXPECT_EQ (p.getBoolValue(), c.expected) << c.setter << " " << c.number;
            // Every reader reports 1 or 0 whatever number went in: plain -2 reads back 1.
            EXPECT_EQ (p.getValue(), c.expected ? 1.0f : 0.0f);
            EXPECT_EQ (p.getNormalisedValue(), c.expected ? 1.0f : 0.0f);
            EXPECT_EQ (p.getIntValue(), c.expected ? 1 : 0);
        }
    }
}

TEST (BoolParameter, ValueAsVarIsBoolAndCopyTakesTheTruth)
{
    BoolParameter p (1, "B", "false");
    EXPECT_TRUE (p.getValueAsVar().isBool());

    StateParameter source (2, "S", "On");
    RecordingListener l;
    p.addSyncListener (&l);
    p.copyValueFrom (source, true);
    EXPECT_TRUE (p.getBoolValue());
    // The second copy brings the same truth, so the synchronous listener is told only once in all.
    p.copyValueFrom (source, true);
    EXPECT_EQ (l.changes, 1);
}

/*
 * Tests an enumeration parameter whose items come from one ';'-separated text. Default and set
 * texts are matched exactly, case included, against the items first, and otherwise read as a
 * normalised number mapped onto 0..count-1. Other tests cover how the items are cut and how the
 * range follows their count. They also show that replacing the items clamps the selection and
 * notifies only on a real change, and that clones keep both items and selection.
 */
#include <gtest/gtest.h>

#include "parameters/EnumParameter.h"
#include "RecordingListener.h"

TEST (EnumParameter, DefaultTextSelectsItsItemOrIsReadAsNormalised)
{
    struct Case { const char* items; const char* defaultText; int expected; const char* text; };
    // In the "0.5" row, 0.5 × 2 = 1 selects Bus 1. In the "2" row, 2 is clamped to a position of
    // 1, which selects index 2.
    const Case cases[] = {
        { "Bus 2;Bus 1;Master", "Master", 2, "Master" },
        { "Bus 2;Bus 1;Master", "Bus 1", 1, "Bus 1" },
        { "Bus 2;Bus 1;Master", "master", 0, "Bus 2" }, // not an item: number 0
        { "Bus 2;Bus 1;Master", "0.5", 1, "Bus 1" },   // normalised 0.5 of 0..2
        { "Bus 2;Bus 1;Master", "2", 2, "Master" },    // a number that is no item: normalised, clamped
        { "1;2;4;8", "4", 2, "4" },                    // an item text wins over the number rule
        { "a;;b", "", 1, "" },                         // the empty item exists and matches
    };
    for (const auto& c : cases)
    {
        EnumParameter p (1, "P", c.items, c.defaultText);
        EXPECT_EQ (p.getIntValue(), c.expected) << c.items << " / " << c.defaultText;
        EXPECT_EQ (p.getText(), c.text) << c.items << " / " << c.defaultText;
    }
}

TEST (EnumParameter, ItemsAreCutAtEverySeparator)
{
    // The maximum is the item count minus one, so the range always starts at 0.
    struct Case { const char* text; juce::StringArray items; int maximum; };
    const Case cases[] = {
        { "A;B;C", { "A", "B", "C" }, 2 },
        { "A;;C", { "A", "", "C" }, 2 },
        { "A;B;", { "A", "B", "" }, 2 },
        { ";", { "", "" }, 1 },
        { "Solo", { "Solo" }, 0 },
        { "", {}, 1 }, // no items: the initial range 0..1 stays
    };
    for (const auto& c : cases)
    {
        EnumParameter p (1, "P", c.text, "");
        EXPECT_EQ (p.getItems(), c.items) << c.text;
        EXPECT_EQ (p.getMinimum(), 0);
        EXPECT_EQ (p.getMaximum(), c.maximum) << c.text;
    }
}

TEST (EnumParameter, SetFromTextMatchesItemsExactlyThenFallsBackToNormalised)
{
    struct Case { const char* text; int expected; };
    // Numbers are read as positions over 0..2: "0.6" gives 1.2, selecting 1, and "0.75" gives 1.5,
    // selecting 2. "master" and "BUS 1" differ only in case, so they match no item and give 0, as
    // does "x".
    const Case cases[] = {
        { "Master", 2 }, { "Bus 1", 1 }, { "master", 0 }, { "BUS 1", 0 }, { "1", 2 }, { "0.6", 1 }, { "0.75", 2 }, { "x", 0 },
    };
    for (const auto& c : cases)
    {
        EnumParameter p (1, "P", "Bus 2;Bus 1;Master", "Bus 1");
        p.setFromText (c.text, true);
        EXPECT_EQ (p.getIntValue(), c.expected) << c.text;
    }
}

TEST (EnumParameter, ValueOutsideTheItemsShowsNoText)
{
    // Without items the range stays 0..1, so value 1 names no item.
    EnumParameter p (1, "P", "", "1");
    // The default "1" is not an item, so it is read as position 1 of the range 0..1.
    EXPECT_EQ (p.getIntValue(), 1);
    EXPECT_EQ (p.getText(), "");
}

TEST (EnumParameter, ShrinkingTheItemsClampsAndNotifies)
{
    EnumParameter p (1, "P", "A;B;C;D", "D");
    RecordingListener l;
    p.addSyncListener (&l);

    p.setItems ("A;B;C;D");
    // Setting the same items text leaves the range and selection as they are, so the listener
    // hears nothing.
    EXPECT_EQ (l.changes, 0) << "the same items text changes nothing";

    // Shrinking to two items clamps the selection from index 3 to index 1, which now names B. That
    // counts as one change.
    p.setItems ("A;B");
    EXPECT_EQ (p.getMaximum(), 1);
    EXPECT_EQ (p.getIntValue(), 1);
    EXPECT_EQ (p.getText(), "B");
    EXPECT_EQ (l.changes, 1);

    p.setItems ("X;Y;Z");
    EXPECT_EQ (p.getMaximum(), 2);
    // Growing the items changes only the range; the selected index stays 1, so no new notification
    // is sent.
    EXPECT_EQ (p.getIntValue(), 1) << "growing keeps the selection";
    EXPECT_EQ (l.changes, 1);
}

TEST (EnumParameter, SingleItemHasNormalisedZero)
{
    EnumParameter p (1, "P", "Only", "Only");
    // One item gives the range 0..0, and its position is 0 rather than the NaN that 0 / 0 would
    // give.
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    EXPECT_EQ (p.getText(), "Only");
}

TEST (EnumParameter, CloneKeepsItemsAndSelection)
{
    EnumParameter p (1, "P", "Bus 2;Bus 1;Master", "Master");
    // The clone takes a new index and name; the cast that follows checks that it is still an
    // EnumParameter.
    const auto copy = p.clone (2, "Q");
    auto* e = dynamic_cast<EnumParameter*> (copy.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getText(), "Master");
    e->setFromText ("Bus 1", false);
    EXPECT_EQ (e->getIntValue(), 1);
    EXPECT_EQ (e->getItemsText(), "Bus 2;Bus 1;Master");
}

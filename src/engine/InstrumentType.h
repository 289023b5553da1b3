#pragma once

#include <juce_core/juce_core.h>

/** The drum machine's seventeen instruments, numbered as everywhere in the product (parameter groups,
    strip copies, routing, preset kinds, pattern tracks, engine slots), with their texts. The functions
    hold no state and may be called from any thread. */
namespace TAMBOREL
{
enum InstrumentType : int
{
    None = -1,
    BassDrum = 0,
    LaserGun,
    SnareDrum,
    RimShot,
    HandClap,
    LowConga,
    MidConga,
    HiConga,
    LowTom,
    MidTom,
    HiTom,
    ClosedHiHat,
    OpenHiHat,
    Cymbal,
    Claves,
    Maracas,
    CowBell,
    /** Only a pattern track: the global-accent row. Not an instrument. */
    GlobalAccent
};

constexpr int numInstruments = 17;
constexpr int numTracks = 18;

/** The full name for 0..16, "None" for -1, empty otherwise (the accent track included). */
juce::String instrumentTypeName (int type);

/** The full name for 0..16, "Global Acc" for 17, empty otherwise (-1 included). */
juce::String trackName (int track);

/** The two-letter abbreviation for 0..16, "--" for -1, empty otherwise (17 included). */
juce::String instrumentTypeAbbreviation (int type);

/** "GA" for the accent track 17, otherwise the instrument's abbreviation. */
juce::String trackAbbreviation (int track);

/** Exact, case-sensitive: "--" → -1, "BD".."CB" → 0..16, "GA" and the older "AC" → 17, anything else → -1. */
InstrumentType instrumentTypeFromAbbreviation (const juce::String& text);
} // namespace TAMBOREL

/*
 * Compile-time parameter numbers, content kinds and menu item ids that the editor's handlers
 * compare against. Paired first/last constants bound inclusive ranges: a handler turns an index
 * into an offset by subtracting the first one. Paired first/end constants, and the filter/EQ start
 * paired with the compressor start, are half-open ranges that the strip clipboards copy and paste
 * as whole blocks.
 */
#pragma once

/** The parameters the drum-machine editor reads and writes by number, from the parameter
    definitions. */
namespace DrumMachineEditorIndices
{
// These are content kinds, not parameter numbers. They pick the content browser, preset commands
// and change detector that an action applies to.
inline constexpr int sceneKind = 0;
inline constexpr int drumKitKind = 1;
inline constexpr int masterBusKind = 2;
inline constexpr int patternKind = 3;
/** Kinds 4 ... 20: the instrument types' presets, in type order. */
inline constexpr int firstInstrumentKind = 4;

// The three trigger routes are six apart. The reaction code finds a trigger's bus slot from the
// distance to the first route divided by 6, so this spacing must be kept.
inline constexpr int trigger1RouteIndex = 97;
inline constexpr int trigger2RouteIndex = 103;
inline constexpr int trigger3RouteIndex = 109;
// Band j's solo switch is bandSoloIndices[j]. toggleBandSolo counts how many of the three are on
// to decide between exclusive and additive solo.
inline constexpr int bandSoloIndices[3] = { 121, 129, 137 };
// The filter/EQ block is the half-open range from here up to, but not including,
// firstCompressorIndex.
inline constexpr int firstFilterEqIndex = 145;
inline constexpr int firstCompressorIndex = 159;
// This bound is exclusive, so the compressor block stops just before stripRouteIndex, which has
// the same number 166.
inline constexpr int endCompressorIndex = 166;
inline constexpr int stripRouteIndex = 166;
// Each bus's FX order is a single value that splitFxOrder breaks into one FX number per slot. The
// slot meters read FX meter 2 * number + channel.
inline constexpr int bus1FxOrderIndex = 177;
inline constexpr int bus2FxOrderIndex = 182;
// There is one Active switch per effect, indexed by the FX number that getFxAtSlot returns. A
// change to any of them refreshes that effect's buttons.
inline constexpr int fxActiveIndices[10] = { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310 };
inline constexpr int delayRateSyncIndex = 233;
inline constexpr int dyn1ModeIndex = 271;
inline constexpr int dyn2ModeIndex = 291;
inline constexpr int filterModTypeIndex = 314;
inline constexpr int filterLfoRateSyncIndex = 323;
// While this is off, every sequencer and pattern update in the editor returns at once.
inline constexpr int intSeqIndex = 330;
inline constexpr int enableMidiOutIndex = 333;
inline constexpr int seqTracksOrderIndex = 334;
inline constexpr int viewModeIndex = 335;
inline constexpr int hostLinkIndex = 336;
// Value 1 is host mode, which uses the note and octave buttons. Any other value uses the number
// and bank buttons.
inline constexpr int sequencerModeIndex = 337;
inline constexpr int patternFollowIndex = 338;
inline constexpr int selectedInsertBus1Index = 339;
inline constexpr int selectedInsertBus2Index = 340;
inline constexpr int selectedStripIndex = 341;
inline constexpr int selectedDrumMapIndex = 342;
// The bank is value / 12 and the button is value % 12. For example, pattern 29 is button 5 of bank
// 2.
inline constexpr int selectedPatternIndex = 343;
inline constexpr int patternEditModeIndex = 344;
inline constexpr int attributesEditModeIndex = 345;
inline constexpr int drawVelocityModeIndex = 346;
inline constexpr int drawArticulationModeIndex = 347;
inline constexpr int bus1SetupActiveIndex = 348;
inline constexpr int drumMapLearnIndex = 349;
// This is the lowest note of the drum-map keyboard. Key i plays note value + i.
inline constexpr int drumMapFirstNoteIndex = 350;
inline constexpr int firstSelectViewIndex = 351;
inline constexpr int lastSelectViewIndex = 354;
// There are twelve pattern commands. Each maps to a position 0 ... 11 within the bank the buttons
// currently show.
inline constexpr int firstSelectPatternIndex = 356;
inline constexpr int lastSelectPatternIndex = 367;
// Four bank commands, mapped to banks 0 ... 3.
inline constexpr int firstSelectBankIndex = 368;
inline constexpr int lastSelectBankIndex = 371;
inline constexpr int patternNameIndex = 372;
inline constexpr int patternRateIndex = 373;
inline constexpr int patternModifierIndex = 374;
inline constexpr int patternShuffleIndex = 375;
inline constexpr int patternLengthIndex = 376;
inline constexpr int patternDynamicsNormalIndex = 377;
inline constexpr int patternDynamicsAccentedIndex = 378;
inline constexpr int patternGlobalBoostIndex = 379;
inline constexpr int patternFlamDelayIndex = 380;
inline constexpr int patternFlamVolumeIndex = 381;
inline constexpr int patternSubStartIndex = 382;
inline constexpr int patternSubEndIndex = 383;
inline constexpr int exportPatternIndex = 391;
inline constexpr int savePatternIndex = 392;
inline constexpr int prevPatternIndex = 393;
inline constexpr int nextPatternIndex = 394;
// Seven randomizer option switches. Each one mirrors onto the button at the same offset.
inline constexpr int firstRandomizeOptionIndex = 401;
inline constexpr int lastRandomizeOptionIndex = 407;
// Seventeen strip selectors, mapped to strips 0 ... 16. This is the same count as the drum-map
// selectors, the preset names and instrument kinds 4 ... 20.
inline constexpr int firstSelectStripIndex = 408;
inline constexpr int lastSelectStripIndex = 424;
inline constexpr int firstSelectDrumMapIndex = 425;
inline constexpr int lastSelectDrumMapIndex = 441;
inline constexpr int firstPresetNameIndex = 600;
inline constexpr int lastPresetNameIndex = 616;

/** The settings menu's items: the audio-outputs setup, the MIDI output, the pattern-import
    windows (one per source kind from the first) and the order of the tracks. */
inline constexpr int editSetupMenuId = 1000;
inline constexpr int loadSetupMenuId = 1001;
inline constexpr int saveSetupMenuId = 1002;
inline constexpr int midiOutMenuId = 1003;
inline constexpr int firstPatternImportMenuId = 1004;
inline constexpr int bassDrumOnTopMenuId = 1007;
inline constexpr int bassDrumOnBottomMenuId = 1008;
/** The live-mode menu's one item: "Host Link". */
inline constexpr int hostLinkMenuId = 336;
} // namespace DrumMachineEditorIndices

#pragma once

#include "ProductSkinFixture.h"

#include "dmeditor/PatternEditorComp.h"
#include "dmeditor/TamborelEditor.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/Pattern.h"
#include "gui/AlertWindow.h"
#include "gui/BasePluginEditor.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"
#include "support/ProductEditorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/** A real instrument with its product editor on the product skin of a width (1290: 100 %, 2580:
    200 %), "Int Seq" on, the editor on the desktop so that mouse events reach the pattern editor
    through the window's peer, and pattern 0 selected and emptied. */
class PatternEditorRig
{
public:
    /** What the plug-in finds in its data folders as it sets up: those of the test process, or
        folders of the rig's own with the build's factory packages installed (the browsers then
        list the factory scenes, kits and patterns). */
    enum class Content
    {
        none,
        factoryPackages
    };

    explicit PatternEditorRig (int width = 1290, Content content = Content::none)
        : dataRoot (content == Content::factoryPackages ? std::make_unique<PluginTests::TemporaryRoot>() : nullptr),
          rig (48000.0, 256, 32, installerFor (dataRoot.get()))
    {
        editor = dynamic_cast<TamborelEditor*> (BasePluginEditor::of (rig.plugin()));
        if (editor == nullptr)
            return;
        manager().setIntValue (330, 1);
        TestSupport::pumpMessages();
        const auto file = ProductSkinTests::productPackage (width);
        auto skin = std::make_unique<PackageSkin> (file, &rig.plugin().getParameterManager());
        const auto description = skin->loadDescription ({});
        std::unique_ptr<Panel> panel (dynamic_cast<Panel*> (skin->createComponent (Skin::findPanelElement (description))));
        if (panel == nullptr)
            return;
        editor->applySkin ({ "Default", juce::String (width) }, file.getFullPathName(), std::move (skin), std::move (panel));
        TestSupport::pumpMessages();
        watchPatternBankReaction();
        editor->addToDesktop (0);
        editor->setVisible (true);
        dismissAlerts();
        reset();
        ready = editor->getPatternEditor().isEnabled();
    }

    /** A new pattern in slot 0 (velocities 64/96/32, no shuffle, 16 steps), shown as the editor
        shows a selected pattern (its values pushed into the pattern parameters); the default
        brush and track order; the pointer away from the pattern editor. */
    void reset()
    {
        set (343, 1);
        {
            Pattern fresh;
            fresh.setName ("Groove");
            rig.plugin().getSequencer().getBank().getPattern (0).copyFrom (fresh);
        }
        set (343, 0);
        set (346, 1);
        set (347, 0);
        set (334, 0);
        // The mouse source remembers the component under it from earlier windows: a move makes it
        // look again.
        move (editor->getLocalBounds().getBottomRight() - juce::Point<int> (1, 1));
        TestSupport::pumpMessages();
    }

    ~PatternEditorRig()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    /** Data folders in the root with the build tree's factory packages installed; nothing
        without a root. */
    static std::function<void (BasePlugin&)> installerFor (PluginTests::TemporaryRoot* root)
    {
        if (root == nullptr)
            return nullptr;
        return [folder = root->folder] (BasePlugin& plugin) {
            // No skins: the rig applies its skin itself, and an installed one would start a load.
            const auto common = folder.getChildFile ("common");
            plugin.setUserDataRoot (folder.getChildFile ("user"));
            plugin.setCommonDataRoot (common);
            TestSupport::installFactoryPackages (common.getChildFile ("Presets"));
        };
    }

    /** The test build has no installed skins: the editor's start-up "Skin error" alert would cover
        the pattern editor. Its OK closes it. */
    void dismissAlerts()
    {
        for (int round = 0; round < 4; ++round)
        {
            juce::Array<juce::Button*> oks;
            std::function<void (juce::Component&)> findOk = [&] (juce::Component& c) {
                if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText() == "OK")
                    oks.add (b);
                for (auto* child : c.getChildren())
                    findOk (*child);
            };
            for (auto* child : editor->getChildren())
                if (dynamic_cast<Orvo::AlertWindow*> (child) != nullptr)
                    findOk (*child);
            if (oks.isEmpty())
                return;
            for (auto* b : oks)
                b->triggerClick();
            TestSupport::pumpMessages();
        }
    }

    static juce::SparseSet<int> allTracks()
    {
        juce::SparseSet<int> all;
        all.addRange ({ 0, 18 });
        return all;
    }

    DrumMachineParameterManager& manager() { return rig.plugin().getDrumMachineManager(); }
    PatternEditorComp& grid() { return editor->getPatternEditor(); }
    Pattern& pattern() { return rig.plugin().getSequencer().getBank().getPattern (manager().getIntValue (343)); }
    int word (int track, int step) { return pattern().getTrack (track)->getStep (step); }

    /** Sets the parameter (with notification) and delivers the editor's reactions, including the
        pattern-bank reaction a marked pattern raises, which copies the pattern's values into the
        pattern parameters. */
    void set (int index, int value)
    {
        manager().setIntValue (index, value);
        settle();
    }

    /** Delivers the reactions, then runs the plug-in's sweep (which its timer would run) until the
        editor's pattern-bank reaction has followed every pattern change so far, so that what a
        test checks next includes the reaction. */
    void settle()
    {
        TestSupport::pumpMessages();
        for (int round = 0; round < 16 && followedChanges != patternChanges; ++round)
        {
            rig.plugin().getSweeper().sweep();
            TestSupport::pumpMessages();
        }
    }

    /** Counts the sequencer bank's change notifications and the editor's reactions to them. */
    void watchPatternBankReaction()
    {
        auto& bank = rig.plugin().getSequencer().getBank();
        bank.onChange = [this, previous = bank.onChange] (PatternBank& b, int index, Pattern& p) {
            ++patternChanges;
            if (previous)
                previous (b, index, p);
        };
        auto& plugin = rig.plugin();
        plugin.onPatternBankChanged = [this, previous = plugin.onPatternBankChanged] (PatternBank& b, int index) {
            // Changes are coalesced: one reaction follows all raised before it.
            followedChanges = patternChanges;
            if (previous)
                previous (b, index);
        };
    }

    int patternChanges = 0, followedChanges = 0;

    /** A bool command set true (and back to false), its reactions delivered. */
    void command (int index)
    {
        manager().setBoolValue (index, true);
        settle();
        manager().setBoolValue (index, false);
        TestSupport::pumpMessages();
    }

    /** The centre of a step cell of the instrument grid (track 17: the global-accent row), in the
        editor's coordinates, for the view as it is scrolled now. */
    juce::Point<int> cell (int track, int column)
    {
        auto& g = grid();
        if (track == PatternEditorComp::globalAccentTrack)
            return editor->getLocalPoint (&g.accentTrack, juce::Point<float> (((float) column + 0.5f) * g.accentTrack.stepWidth,
                                                                              (float) g.accentTrack.getHeight() / 2.0f)).roundToInt();
        const int row = g.tracks.rowTracks[(size_t) track];
        return editor->getLocalPoint (&g.tracks, juce::Point<float> (((float) column + 0.5f) * g.tracks.stepWidth,
                                                                     ((float) row + 0.5f) * g.tracks.rowHeight)).roundToInt();
    }

    /** The centre of a component's row (17 rows) and column (count columns), in the editor's coordinates. */
    juce::Point<int> rowCentre (juce::Component& c, int row, int column = 0, int columns = 1)
    {
        return editor->getLocalPoint (&c, juce::Point<float> (((float) column + 0.5f) * (float) c.getWidth() / (float) columns,
                                                              ((float) row + 0.5f) * (float) c.getHeight() / 17.0f)).roundToInt();
    }

    //==============================================================================================
    // Mouse events through the window's peer. Keys (Ctrl, Shift) ride on the event's modifiers and
    // JUCE's current modifiers, as the native layer sets them.

    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = editor->getPeer();
        if (peer == nullptr)
            return;
        time += 10;
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
        juce::ModifierKeys::currentModifiers = {};
    }

    void move (juce::Point<int> at) { send (at, {}); }

    void press (juce::Point<int> at, juce::ModifierKeys keys = {}, bool right = false)
    {
        send (at, keys);
        send (at, keys.withFlags (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    void dragTo (juce::Point<int> at, juce::ModifierKeys keys = {}, bool right = false)
    {
        send (at, keys.withFlags (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<int> at, juce::ModifierKeys keys = {})
    {
        send (at, keys);
        TestSupport::pumpMessages();
    }

    void click (juce::Point<int> at, juce::ModifierKeys keys = {}, bool right = false)
    {
        press (at, keys, right);
        release (at, keys);
    }

    /** A press at one point, a drag through the others, a release at the last. */
    void drag (const std::vector<juce::Point<int>>& path, juce::ModifierKeys keys = {})
    {
        press (path.front(), keys);
        for (size_t i = 1; i < path.size(); ++i)
            dragTo (path[i], keys);
        release (path.back(), keys);
    }

    //==============================================================================================
    // Playing

    /** Renders one cycle of a 16-step pattern (or steps) at 120 BPM from the start, the sequencer
        running from the host's transport, and returns the note-ons of the instrument's note:
        (sample, velocity). */
    std::vector<std::pair<std::int64_t, int>> play (int instrument, int steps = 16)
    {
        rig.playHead().playing = true;
        rig.playHead().ppq = 0.0;
        const auto out = rig.render (steps * samplesPerStep);
        rig.playHead().playing = false;
        rig.render (rig.getBlockSize());
        const int note = rig.plugin().getDrumMap().getFirstNote (instrument);
        std::vector<std::pair<std::int64_t, int>> notes;
        for (const auto& event : out.midiOut)
            if (event.message.isNoteOn() && event.message.getNoteNumber() == note)
                notes.emplace_back (event.sample, event.message.getVelocity());
        return notes;
    }

    /** 120 BPM at 48 kHz: a sixteenth is an eighth of a second. */
    static constexpr int samplesPerStep = 6000;

    /** Before the instrument: its data folders outlive it. */
    std::unique_ptr<PluginTests::TemporaryRoot> dataRoot;
    TestSupport::InstrumentRig rig;
    TamborelEditor* editor = nullptr;
    bool ready = false;
    juce::int64 time = juce::Time::currentTimeMillis();
};

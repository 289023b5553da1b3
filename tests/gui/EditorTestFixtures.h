#pragma once

#include "core/BasePlugin.h"
#include "gui/BasePluginEditor.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace EditorTests
{
/** The framework's editor with its file dialog replaced: a request is recorded and answered
    with the file the test chose (none: cancelled), and the main panel can be set without a
    skin, so gestures on widgets reach the editor's handling. */
class TestEditor : public BasePluginEditor
{
public:
    using BasePluginEditor::BasePluginEditor;

    struct FileRequest
    {
        juce::String title, wildcard;
        bool forSaving = false;
    };

    void chooseFile (const juce::String& title, const juce::String& wildcard, bool forSaving,
                     std::function<void (const juce::File&)> action) override
    {
        requests.push_back ({ title, wildcard, forSaving });
        if (answer != juce::File())
            action (answer);
    }

    void parameterReverted (Parameter& parameter) override { reverted.push_back (parameter.getIndex()); }

    /** A bare panel for the widgets of a test. */
    juce::Component& installPanel (int width, int height)
    {
        mainPanel = std::make_unique<juce::Component>();
        mainPanel->setBounds (0, 0, width, height);
        addAndMakeVisible (mainPanel.get(), 0);
        mainPanel->addMouseListener (this, true);
        return *mainPanel;
    }

    void setCurrentSkin (const SkinEntry& entry) { currentSkin = entry; }
    void setSystemScaleForTest (float scale) { setSystemScaleSilently (scale); }
    int getAsyncSkinRequests() const { return isUpdatePending() ? 1 : 0; }

    std::vector<FileRequest> requests;
    juce::File answer;
    std::vector<int> reverted;
};

/** A widget bound to parameters, as the skin's widgets are. */
struct BoundWidget : juce::Component,
                     ParameterController
{
    explicit BoundWidget (Parameter* parameter)
    {
        if (parameter != nullptr)
            addParameter (parameter);
    }
    ~BoundWidget() override { removeAllParameters(); }
};

/** A test plug-in set up in a temporary root, with its editor made by the test. */
struct EditorFixture
{
    EditorFixture()
    {
        plugin.setUp();
    }

    Parameter* parameterAt (int index) { return plugin.getParameterManager().getParameter (index); }

    /** A mouse event of the component at its centre. */
    static juce::MouseEvent eventFor (juce::Component& component, juce::ModifierKeys mods, int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = component.getLocalBounds().getCentre().toFloat();
        return juce::MouseEvent (source, centre, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time::getCurrentTime(), centre,
                                 juce::Time::getCurrentTime(), clicks, false);
    }

    PluginTests::TemporaryRoot root;
    PluginTests::TestPlugin plugin { root.folder };
};

/** Writes an empty file (scanning reads names only). */
inline juce::File touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("");
    return file;
}
} // namespace EditorTests

#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "ProductSkinFixtures.h"
#include "gui/AboutWindow.h"
#include "gui/AlertWindow.h"
#include "gui/ParameterInfo.h"
#include "gui/ScaledGUI.h"
#include "parameters/BoolParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "skin/EnumDisplay.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKeyboard.h"
#include "skin/ImgKnob.h"
#include "skin/ImgMixer.h"
#include "skin/ImgPictureDisplay.h"
#include "skin/ImgSlider.h"
#include "skin/ImgSwitch.h"
#include "skin/NumericDisplay.h"
#include "skin/Picker.h"
#include "skin/PresetNameDisplay.h"
#include "skin/RoomVisualizer.h"
#include "skin/TextDisplay.h"
#include "support/EditorRigTest.h"
#include "support/MessagePump.h"

#include <functional>
#include <map>
#include <thread>

// The product's editor with whole skins, as a host opens it: the widgets a skin names are found
// and bound, a gesture reaches the parameter and a host change reaches the widget, and the skin
// at twice the size scales everything the editor shows. Run with the build tree's default skin
// and with a small fixture skin of the same parameters.

namespace
{
/** The kinds every skin source here binds to parameters. */
const juce::StringArray basicKinds { "ImgKnob",     "ImgSlider",         "ImgButton",      "ImgSwitch",  "ImgAnim",
                                     "TextDisplay", "PresetNameDisplay", "NumericDisplay", "EnumDisplay" };
/** Kinds the build tree's skin shows besides: bound to parameters, and the picture display,
    which follows no parameter. */
const juce::StringArray boundDisplayKinds { "ImgMixer", "RoomVisualizer" };
const juce::StringArray unboundKinds { "ImgPictureDisplay" };

/** Whether the component is the widget the factory makes for the tag (not a placeholder). */
bool isWidgetOfKind (juce::Component* c, const juce::String& tag)
{
    static const std::map<juce::String, std::function<bool (juce::Component*)>> kinds {
        { "ImgKnob", [] (auto* w) { return dynamic_cast<ImgKnob*> (w) != nullptr; } },
        { "ImgSlider", [] (auto* w) { return dynamic_cast<ImgSlider*> (w) != nullptr; } },
        { "ImgButton", [] (auto* w) { return dynamic_cast<ImgButton*> (w) != nullptr; } },
        { "ImgSwitch", [] (auto* w) { return dynamic_cast<ImgSwitch*> (w) != nullptr; } },
        { "ImgAnim", [] (auto* w) { return dynamic_cast<ImgAnim*> (w) != nullptr; } },
        { "TextDisplay", [] (auto* w) { return dynamic_cast<TextDisplay*> (w) != nullptr; } },
        { "PresetNameDisplay", [] (auto* w) { return dynamic_cast<PresetNameDisplay*> (w) != nullptr; } },
        { "NumericDisplay", [] (auto* w) { return dynamic_cast<NumericDisplay*> (w) != nullptr; } },
        { "EnumDisplay", [] (auto* w) { return dynamic_cast<EnumDisplay*> (w) != nullptr; } },
        { "ImgMixer", [] (auto* w) { return dynamic_cast<ImgMixer*> (w) != nullptr; } },
        { "RoomVisualizer", [] (auto* w) { return dynamic_cast<RoomVisualizer*> (w) != nullptr; } },
        { "ImgPictureDisplay", [] (auto* w) { return dynamic_cast<ImgPictureDisplay*> (w) != nullptr; } },
        { "ImgKeyboard", [] (auto* w) { return dynamic_cast<ImgKeyboard*> (w) != nullptr; } },
    };
    const auto found = kinds.find (tag);
    return found != kinds.end() && found->second (c);
}

/** The parameters a widget shows: its own, or for the room those of the room and its objects. */
juce::Array<Parameter*> parametersShownBy (juce::Component* widget)
{
    juce::Array<Parameter*> shown;
    if (auto* controller = dynamic_cast<ParameterController*> (widget))
        shown.addArray (controller->getParameters());
    if (auto* visualizer = dynamic_cast<RoomVisualizer*> (widget))
    {
        auto& room = visualizer->getRoom();
        shown.addArray (room.getParameters());
        for (int i = 0; i < 4; ++i)
            shown.addArray (room.getObject (i).getParameters());
    }
    return shown;
}

/** What a user does to change a widget's value; nothing for the displays. */
enum class Gesture
{
    none,
    click,
    drag,
    /** A click that opens a picker, then a click on another tile. */
    pick,
};

Gesture gestureFor (juce::Component& widget, const juce::String& kind)
{
    if (auto* choice = dynamic_cast<EnumDisplay*> (&widget))
    {
        switch (choice->getMode())
        {
            case EnumDisplay::Mode::comboBox: return Gesture::pick;
            case EnumDisplay::Mode::cyclicButton: return Gesture::click;
            case EnumDisplay::Mode::verticalSlider: return Gesture::drag;
        }
    }
    static const std::map<juce::String, Gesture> table {
        { "ImgKnob", Gesture::drag },   { "ImgSlider", Gesture::drag },   { "NumericDisplay", Gesture::drag },
        { "ImgMixer", Gesture::drag },  { "ImgButton", Gesture::click },  { "ImgSwitch", Gesture::drag },
    };
    const auto found = table.find (kind);
    return found != table.end() ? found->second : Gesture::none;
}

/** Where a gesture on the widget's first parameter starts, from the widget's centre: for the
    mixer the middle of its first bar (every bar has a parameter of its own). */
juce::Point<int> pressOffsetFor (juce::Component& widget)
{
    if (auto* mixer = dynamic_cast<ImgMixer*> (&widget); mixer != nullptr && mixer->getNumBars() > 0)
        return mixer->getLocalArea (mixer->getBar (0), mixer->getBar (0)->getLocalBounds()).getCentre()
               - mixer->getLocalBounds().getCentre();
    return {};
}

/** What one parameter's synchronous listeners see, in order: B(egin), C(hange), E(nd). */
struct EventRecorder : Parameter::Listener
{
    explicit EventRecorder (Parameter& p) : parameter (p) { parameter.addSyncListener (this); }
    ~EventRecorder() override { parameter.removeSyncListener (this); }
    void parameterChanged (Parameter*) override { events << "C"; }
    void parameterGestureBegan (Parameter*) override { events << "B"; }
    void parameterGestureEnded (Parameter*) override { events << "E"; }
    Parameter& parameter;
    juce::String events;
};

struct ProductSkinTest : TestSupport::EditorRigTest<const char*>
{
    void SetUp() override
    {
        buildTree = juce::String (GetParam()) == "build tree";
        openOnSkins ([this] (const juce::File& skins) { return ProductSkins::installSkins (skins, buildTree); },
                     ProductSkins::normalSize);
        if (IsSkipped() || HasFatalFailure())
            return;
        // Decorations take their control's place on the message loop, as they do before a user
        // can reach them.
        TestSupport::pumpMessages();
    }

    ParameterManager& manager() { return rig->plugin().getParameterManager(); }
    juce::File package (const juce::String& name) const { return rig->getSkinsFolder().getChildFile ("Default").getChildFile (name + ".orvoskin"); }

    juce::Component* widgetNamed (const juce::String& name) { return ProductSkins::findById (*editor().getMainPanel(), name); }

    /** Real mouse input through the window's peer at a point of the widget. */
    void mouse (juce::Component& widget, juce::Point<int> offset, juce::ModifierKeys mods)
    {
        mouseAt (window->getLocalPoint (&widget, widget.getLocalBounds().getCentre() + offset), mods);
    }
    void mouseAt (juce::Point<int> inWindow, juce::ModifierKeys mods)
    {
        const auto at = inWindow.toFloat();
        time += 30;
        juce::ModifierKeys::currentModifiers = mods;
        window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, time);
        juce::ModifierKeys::currentModifiers = {};
    }
    /** A click, or a drag far enough to move a rotary switch of few positions (JUCE's rotary
        drag spans 250 px): up and right from a value in the lower half, down and left else. A
        pick clicks the widget, then another tile of the picker it opened. */
    void perform (Gesture gesture, juce::Component& widget, bool upwards)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const int sign = upwards ? 1 : -1;
        const auto step = juce::Point<int> (10 * sign, -25 * sign);
        const auto from = pressOffsetFor (widget);
        mouse (widget, from, {});
        mouse (widget, from, left);
        if (gesture == Gesture::drag)
            for (int i = 1; i <= 6; ++i)
                mouse (widget, from + step * i, left);
        mouse (widget, gesture == Gesture::drag ? from + step * 6 : from, {});
        TestSupport::pumpMessages();
        if (gesture != Gesture::pick)
            return;

        auto* choice = dynamic_cast<EnumDisplay*> (&widget);
        ASSERT_NE (choice, nullptr);
        auto* picker = choice->getPicker();
        ASSERT_NE (picker, nullptr) << "the click opened no picker";
        ASSERT_TRUE (picker->isShowing());
        ASSERT_GT (picker->getNumTiles(), 1);
        // The press chooses and closes the picker, deleting its tiles.
        auto* tile = picker->getTile (choice->getFrame() == 0 ? 1 : 0);
        const auto onTile = window->getLocalPoint (tile, tile->getLocalBounds().getCentre());
        mouseAt (onTile, {});
        mouseAt (onTile, left);
        mouseAt (onTile, {});
        TestSupport::pumpMessages();
        EXPECT_EQ (choice->getPicker(), nullptr) << "choosing closes the picker";
    }

    /** What other threads changed reaches the message thread through the plug-in's sweeper,
        on its timer: swept now, then the messages it posted. */
    void deliverParameterChanges()
    {
        if (auto* sweeper = manager().getSweeper())
            sweeper->sweep();
        TestSupport::pumpMessages();
    }

    /** Opens the settings menu's "GUI" > "Size" submenu items: texts by id. */
    std::map<int, juce::String> sizeItems()
    {
        std::map<int, juce::String> items;
        auto menu = editor().createSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        {
            const auto& item = i.getItem();
            if (item.itemID >= 310 && item.itemID < 350)
                items[item.itemID] = item.text;
        }
        return items;
    }

    bool buildTree = false;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_P (ProductSkinTest, EveryNamedWidgetIsInTheNameMapAndBoundToItsParameter)
{
    EXPECT_EQ (editor().currentSkin.theme, "Default");
    EXPECT_EQ (editor().getReferenceWidth(), ProductSkins::referenceWidth) << "the product's editor";
    EXPECT_EQ (editor().currentSkin.name, ProductSkins::normalSize);
    const auto elements = ProductSkins::boundElementsOf (package (ProductSkins::normalSize));
    ASSERT_FALSE (elements.empty());

    juce::StringArray kinds;
    for (const auto& e : elements)
    {
        SCOPED_TRACE ((e.tag + " \"" + e.name + "\"").toStdString());
        kinds.addIfNotAlreadyThere (e.tag);
        auto* widget = widgetNamed (e.name);
        ASSERT_NE (widget, nullptr) << "not in the name map";
        EXPECT_TRUE (isWidgetOfKind (widget, e.tag)) << "built as " << typeid (*widget).name();
        auto* parameter = manager().findParameterByName (e.param);
        ASSERT_NE (parameter, nullptr) << "names \"" << e.param << "\", which the product has not";
        EXPECT_TRUE (parametersShownBy (widget).contains (parameter)) << "not bound to " << e.param;
    }

    auto required = basicKinds;
    if (buildTree)
        required.addArray (boundDisplayKinds);
    for (const auto& kind : required)
        EXPECT_TRUE (kinds.contains (kind)) << "no " << kind << " is bound to a parameter";

    // The widgets that follow no parameter are built and named too.
    if (buildTree)
        for (const auto& kind : unboundKinds)
        {
            const auto named = ProductSkins::namedElementsOf (package (ProductSkins::normalSize), kind);
            ASSERT_FALSE (named.isEmpty()) << "no " << kind;
            for (const auto& name : named)
                EXPECT_TRUE (isWidgetOfKind (widgetNamed (name), kind)) << kind << " \"" << name << "\"";
        }
}

TEST_P (ProductSkinTest, AGestureSetsItsParameterInsideOneGestureAndAHostChangeReachesTheWidget)
{
    const auto elements = ProductSkins::boundElementsOf (package (ProductSkins::normalSize));
    juce::StringArray kindsDone;
    for (const auto& e : elements)
    {
        auto* widget = widgetNamed (e.name);
        auto* parameter = manager().findParameterByName (e.param);
        if (widget == nullptr || parameter == nullptr || ! widget->isShowing())
            continue;
        // One widget of each kind, and of each mode of the enumeration display.
        auto kind = e.tag;
        if (auto* choice = dynamic_cast<EnumDisplay*> (widget))
            kind << " " << (int) choice->getMode();
        if (kindsDone.contains (kind))
            continue;
        kindsDone.add (kind);
        SCOPED_TRACE ((e.tag + " \"" + e.name + "\" on " + e.param).toStdString());

        // The user's direction.
        const auto gesture = gestureFor (*widget, e.tag);
        if (gesture != Gesture::none)
        {
            const auto before = parameter->getNormalisedValue();
            EventRecorder recorder (*parameter);
            perform (gesture, *widget, before < 0.5f);
            EXPECT_NE (parameter->getNormalisedValue(), before) << "the gesture changed nothing";
            EXPECT_TRUE (recorder.events.startsWith ("B") && recorder.events.endsWith ("E")
                         && recorder.events.indexOf ("C") > 0 && ! recorder.events.substring (1).containsChar ('B')
                         && recorder.events.indexOf ("E") == recorder.events.length() - 1)
                << "events " << recorder.events;
        }

        // The host's direction, from another thread; the widget follows once the loop runs.
        if (dynamic_cast<StringParameter*> (parameter) != nullptr)
            continue;
        const auto target = parameter->getNormalisedValue() < 0.5f ? 0.9f : 0.1f;
        std::thread host ([&] { parameter->setNormalisedValue (target, true); });
        host.join();
        deliverParameterChanges();
        const auto expected = parameter->getNormalisedValue();
        if (auto* knob = dynamic_cast<ImgKnob*> (widget))
        {
            EXPECT_NEAR (knob->getValue(), expected, 1.0e-6);
        }
        if (auto* button = dynamic_cast<ImgButton*> (widget); button != nullptr && button->getClickingTogglesState())
        {
            EXPECT_EQ (button->getToggleState(), parameter->getBoolValue());
        }
        if (auto* lever = dynamic_cast<ImgSwitch*> (widget))
        {
            EXPECT_EQ ((int) lever->getValue(), parameter->getIntValue());
        }
        if (auto* text = dynamic_cast<TextDisplay*> (widget))
        {
            EXPECT_EQ (text->getText(), parameter->getDisplayText());
        }
        EXPECT_TRUE (ProductSkins::showsItsParameters (*widget));
    }
    for (const auto& kind : basicKinds)
    {
        if (kind != "EnumDisplay")
        {
            EXPECT_TRUE (kindsDone.contains (kind)) << kind;
        }
    }
    EXPECT_TRUE (kindsDone.contains ("EnumDisplay " + juce::String ((int) EnumDisplay::Mode::cyclicButton)));
    if (buildTree)
    {
        for (const auto mode : { EnumDisplay::Mode::comboBox, EnumDisplay::Mode::verticalSlider })
            EXPECT_TRUE (kindsDone.contains ("EnumDisplay " + juce::String ((int) mode))) << (int) mode;
        for (const auto& kind : boundDisplayKinds)
            EXPECT_TRUE (kindsDone.contains (kind)) << kind;
    }
}

TEST_P (ProductSkinTest, TheDoubleSizeSkinScalesTheEditorItsPopupAlertsAndAboutWindow)
{
    // The Size menu lists both sizes, the current one ticked.
    const auto sizes = sizeItems();
    ASSERT_EQ (sizes.size(), 2u);
    int doubleSize = 0;
    for (const auto& [id, text] : sizes)
        if (text == "200%")
            doubleSize = id;
    EXPECT_NE (std::find_if (sizes.begin(), sizes.end(), [] (const auto& s) { return s.second == "100%"; }), sizes.end());
    ASSERT_NE (doubleSize, 0);
    const auto normalSize = editor().getBounds();

    // Choosing it loads the package behind the overlay, then asks whether to keep it.
    editor().handleSettingsMenuResult (doubleSize);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    {
        return editor().currentSkin.name == ProductSkins::doubleSize && ! editor().getSkinLoader().isBusy() && editor().getSkinConfirmation() != nullptr;
    }, 30000));
    auto* confirmation = editor().getSkinConfirmation();
    EXPECT_EQ (confirmation->getTitle(), "GUI was changed");
    const auto alertArea = editor().getLocalArea (confirmation, confirmation->getLocalBounds());
    EXPECT_NEAR (alertArea.getCentreX(), editor().getWidth() / 2, 2) << "alerts are centred";
    EXPECT_NEAR (alertArea.getCentreY(), editor().getHeight() / 2, 2);
    EXPECT_GT (alertArea.getWidth(), confirmation->getWidth()) << "and drawn at the skin's scale";
    editor().alertClosed (confirmation, Orvo::AlertWindow::ok);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor().currentSkin.name, ProductSkins::doubleSize);

    // The factor is the double-size panel's width over the editor's reference width (the
    // fixture is drawn at twice the reference width, the showcase at 2400 px): a popup 214 px
    // wide drawn that much larger, About on (0, 0, 950, 320) scaled.
    const float doubleWidth = buildTree ? 2400.0f : 2.0f * (float) ProductSkins::referenceWidth;
    const float scale = doubleWidth / (float) editor().getReferenceWidth();
    const auto about = juce::Rectangle<float> (0.0f, 0.0f, 950.0f * scale, 320.0f * scale).getSmallestIntegerContainer();
    EXPECT_FLOAT_EQ (ScaledGUI::getInstance().scale, scale);
    EXPECT_EQ (editor().getWidth(), normalSize.getWidth() * 2);
    EXPECT_EQ (editor().getHeight(), normalSize.getHeight() * 2);
    EXPECT_EQ (editor().getAboutWindowArea(), about);
    EXPECT_EQ (window->getWidth(), editor().getWidth()) << "the host's window takes the skin's size";

    // The parameter popup of a knob: 214 px drawn twice as large.
    ImgKnob* knob = nullptr;
    for (auto* widget : ProductSkins::boundWidgetsOf (editor()))
        if (auto* k = dynamic_cast<ImgKnob*> (widget); k != nullptr && k->isShowing() && knob == nullptr
                                                       && manager().canBeMidiControlled (k->getFirstParameter()))
            knob = k;
    ASSERT_NE (knob, nullptr);
    editor().mouseDown (EditorTests::EditorFixture::eventFor (*knob, juce::ModifierKeys::rightButtonModifier));
    auto* popup = editor().getParameterInfo();
    ASSERT_NE (popup, nullptr);
    TestSupport::pumpMessages();
    EXPECT_NEAR (editor().getLocalArea (popup, popup->getLocalBounds()).getWidth(), 214.0f * scale, 1.0f);

    // The About window on its scaled area, centred.
    editor().showAboutWindow();
    auto* aboutWindow = editor().getAboutWindow();
    ASSERT_NE (aboutWindow, nullptr);
    const auto aboutArea = editor().getLocalArea (aboutWindow, aboutWindow->getLocalBounds());
    // The window's size is whole pixels of its own: at a fractional factor one of those is
    // more than one pixel on screen.
    const float rounding = scale == std::floor (scale) ? 1.0f : scale + 1.0f;
    EXPECT_NEAR (aboutArea.getWidth(), about.getWidth(), rounding);
    EXPECT_NEAR (aboutArea.getHeight(), about.getHeight(), rounding);
    EXPECT_NEAR (aboutArea.getCentreX(), editor().getWidth() / 2, 1);
    EXPECT_NEAR (aboutArea.getCentreY(), editor().getHeight() / 2, 1);
}

INSTANTIATE_TEST_SUITE_P (Skins, ProductSkinTest, ::testing::Values ("fixture", "build tree"),
                          [] (const auto& test) { return juce::String (test.param).removeCharacters (" ").toStdString(); });

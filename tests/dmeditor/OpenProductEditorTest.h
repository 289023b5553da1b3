#pragma once

#include "browser/ContentBrowser.h"
#include "dmeditor/DrumMachineEditor.h"
#include "engine/Tamborel.h"
#include "support/MessagePump.h"
#include "support/ProductEditorRig.h"

#include <gtest/gtest.h>

/** The product with the build's factory packages and skin installed and its editor opened on the
    default skin as a host opens it; skipped where the build tree has no factory packages. */
struct OpenProductEditorTest : ::testing::Test
{
    void SetUp() override
    {
        if (! TestSupport::buildTreePackages().isDirectory())
            GTEST_SKIP() << "no build tree with factory packages";
        rig = std::make_unique<TestSupport::ProductEditorRig> (TestSupport::installProductContent);
        editor = dynamic_cast<DrumMachineEditor*> (&rig->editor());
        ASSERT_NE (editor, nullptr);
        editor->requestSkin ({ "Default", "1290" }, false, false);
        ASSERT_NE (rig->open(), nullptr);
        TestSupport::pumpMessages();
        ASSERT_NE (editor->getMainPanel(), nullptr);
        for (int kind = 0; kind < 2; ++kind)
            ASSERT_NE (rig->plugin().getFactoryContentSource (kind), nullptr) << "the packages are installed";
    }

    void TearDown() override
    {
        rig.reset();
        TestSupport::pumpMessages();
    }

    Tamborel& product() { return rig->plugin(); }

    ContentBrowser& browser (int kind) { return *editor->getContentBrowser (kind); }

    /** The state chunk the host would save now. */
    juce::MemoryBlock chunk()
    {
        juce::MemoryBlock block;
        rig->processor().getStateInformation (block);
        return block;
    }

    std::unique_ptr<TestSupport::ProductEditorRig> rig;
    DrumMachineEditor* editor = nullptr;
};

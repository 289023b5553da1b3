/*
 * Checks that the base editor, once initialised without any skin loaded, stays at 800 by 600 and
 * has no main panel.
 */
#include <gtest/gtest.h>

#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"

TEST (BasePluginEditor, StartsAtItsDefaultSizeWithoutASkin)
{
    Tamborel plugin;
    BasePluginEditor editor (plugin);
    editor.initialise();
    EXPECT_EQ (editor.getWidth(), 800);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_EQ (editor.getMainPanel(), nullptr);
}

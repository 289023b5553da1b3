/*
 * Puts at most one wrapper window on the look held here, tracked by a safe pointer, and gives that
 * window its default look back before this look is destroyed.
 */
#include "gui/StandaloneWindowLook.h"

StandaloneWindowLook::~StandaloneWindowLook()
{
    // The window outlives the editor that owns this look.
    release();
}

void StandaloneWindowLook::attachTo (juce::Component& content)
{
    auto* found = content.findParentComponentOfClass<juce::DocumentWindow>();
    if (found != nullptr && found->isUsingNativeTitleBar())
        found = nullptr;
    if (found == window.getComponent())
        return;

    release();
    window = found;
    if (found != nullptr)
        found->setLookAndFeel (&look);
}

void StandaloneWindowLook::release()
{
    // The look is reset only while it is still ours, so a look set on the window since then is
    // left alone.
    if (auto* w = window.getComponent(); w != nullptr && &w->getLookAndFeel() == &look)
        w->setLookAndFeel (nullptr);
    window = nullptr;
}

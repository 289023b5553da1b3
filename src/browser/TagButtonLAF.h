#pragma once

#include "gui/DefaultLookAndFeel.h"

/** The look-and-feel of tag buttons: the browser's, with narrower text margins (a quarter of the
    button height on each side), so rows of tags stay compact. */
class TagButtonLAF : public ContentBrowserLAF
{
public:
    float getTextMarginRatio() override { return 0.25f; }
};

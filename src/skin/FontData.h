#pragma once

#include <cstddef>

/** Whether font bytes from a skin make a typeface JUCE can use. JUCE's FreeType reader assumes
    the bytes open as a face with a character map and reads through a null face otherwise, so a
    skin's font entry is checked before it is handed over. */
bool isUsableFontData (const void* data, size_t size);

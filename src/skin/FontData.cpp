/*
 * Opens the bytes as face 0 in a FreeType library made for this call alone, and accepts them only
 * if the face has character maps and a family name; the face and the library are released on every
 * path.
 */
#include "skin/FontData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool isUsableFontData (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;

    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    bool usable = false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        usable = face->num_charmaps > 0 && face->charmaps != nullptr && face->family_name != nullptr;
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    return usable;
}

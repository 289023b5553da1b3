#pragma once

#include "gui/CharactersInputFilter.h"

/** Tag and group names must not hold the characters that join them in tag texts ("|" and ";")
    or break the attribute text and the separators they are written with: | ; , / \ ' " < > */
class TagAndGroupNamesInputFilter : public CharactersInputFilter
{
public:
    TagAndGroupNamesInputFilter() : CharactersInputFilter ("|;,/\\'\"<>") {}
};

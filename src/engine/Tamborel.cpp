/*
 * Builds the concrete drum machine. The base class gets a new parameter manager and a typed
 * pointer to it is kept; then the audio core is created, the default note map is installed, and
 * initialise runs last.
 */
#include "engine/Tamborel.h"

#include "TamborelData.h"
#include "dmeditor/TamborelEditor.h"
#include "engine/TamborelCore.h"
#include "engine/TamborelParameterManager.h"

// Several notes can name the same instrument code, as 35 and 36 both do.
const DrumMap::Assignment Tamborel::defaultDrumMap[28] = {
    { 35, "BD" }, { 36, "BD" }, { 38, "SD" }, { 40, "SD" }, { 61, "LC" }, { 64, "LC" }, { 63, "MC" },
    { 60, "HC" }, { 62, "HC" }, { 41, "LT" }, { 45, "LT" }, { 47, "MT" }, { 48, "MT" }, { 43, "HT" },
    { 50, "HT" }, { 75, "CL" }, { 37, "RS" }, { 70, "MA" }, { 39, "CP" }, { 56, "CB" }, { 58, "LG" },
    { 49, "CY" }, { 51, "CY" }, { 52, "CY" }, { 59, "CY" }, { 46, "OH" }, { 42, "CH" }, { 44, "CH" },
};

// The base class receives the new manager first, so getDrumMachineManager already returns it when
// the typed pointer is taken; the cast holds because the manager was created as that type.
Tamborel::Tamborel()
    : DrumMachine (std::make_unique<TamborelParameterManager> (this)),
      tamborelManager (static_cast<TamborelParameterManager*> (&getDrumMachineManager()))
{
    core = std::make_unique<TamborelCore> (*this, getParameterManager());
    getDrumMap().setDefaults (defaultDrumMap, (int) std::size (defaultDrumMap));
    initialise();
}

Tamborel::~Tamborel()
{
    // Destroys the core in the destructor body, before any base-class destruction begins.
    core.reset();
}

std::unique_ptr<PluginEditorInterface> Tamborel::createEditor()
{
    return std::make_unique<TamborelEditor> (*this);
}

const char* Tamborel::getFactoryStateData()
{
    return TamborelData::FactoryState_xml;
}

int Tamborel::getFactoryStateSize()
{
    return TamborelData::FactoryState_xmlSize;
}

BasePluginCore* Tamborel::getCore()
{
    return core.get();
}

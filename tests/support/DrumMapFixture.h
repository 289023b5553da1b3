#pragma once

#include "core/FileChooserFolders.h"
#include "engine/DrumMap.h"
#include "engine/InstrumentType.h"
#include "parameters/EnumParameter.h"
#include "parameters/ParameterManager.h"

namespace TestSupport
{
/** What a drum map asks of its plug-in, as the product answers: 49 learn keys and "Tamborel 2". */
class DrumMapOwner : public DrumMap::Owner
{
public:
    int getDrumMapKeyCount() const override { return keyCount; }
    juce::String getDrumMapApplicationName() const override { return "Tamborel 2"; }
    FileChooserFolders& getDrumMapFolders() override { return folders; }

    int keyCount = 49;
    FileChooserFolders folders;
};

/** The product's 28 default assignments, in the order the product lists them. */
inline const DrumMap::Assignment productDefaultDrumMap[] = {
    { 35, "BD" }, { 36, "BD" }, { 38, "SD" }, { 40, "SD" }, { 61, "LC" }, { 64, "LC" }, { 63, "MC" },
    { 60, "HC" }, { 62, "HC" }, { 41, "LT" }, { 45, "LT" }, { 47, "MT" }, { 48, "MT" }, { 43, "HT" },
    { 50, "HT" }, { 75, "CL" }, { 37, "RS" }, { 70, "MA" }, { 39, "CP" }, { 56, "CB" }, { 58, "LG" },
    { 49, "CY" }, { 51, "CY" }, { 52, "CY" }, { 59, "CY" }, { 46, "OH" }, { 42, "CH" }, { 44, "CH" },
};

/** A drum map on the real parameter definitions ("Selected Instrument Drum Map", "Drum Map First
    Note"), optionally filled with the product's defaults. */
struct DrumMapFixture
{
    /** The definitions read, with the instrument items the drum machine's manager gives its
        "Selected Instrument Drum Map". */
    struct Parameters : ParameterManager
    {
        Parameters()
        {
            loadDefinitions (getDefinitionData(), getDefinitionSize());
            juce::StringArray abbreviations;
            for (int i = 0; i < TAMBOREL::numInstruments; ++i)
                abbreviations.add (TAMBOREL::instrumentTypeAbbreviation (i));
            if (auto* selected = dynamic_cast<EnumParameter*> (getParameter (DrumMap::selectedInstrumentIndex)))
                selected->setItems (abbreviations.joinIntoString (";"));
        }
    };

    explicit DrumMapFixture (bool withProductDefaults = true)
    {
        if (withProductDefaults)
            map.setDefaults (productDefaultDrumMap, (int) std::size (productDefaultDrumMap));
    }

    void selectInstrument (int instrument) { manager.getParameter (DrumMap::selectedInstrumentIndex)->setIntValue (instrument, false); }
    void setFirstNote (int note) { manager.getParameter (DrumMap::firstNoteIndex)->setIntValue (note, false); }

    Parameters manager;
    DrumMapOwner owner;
    DrumMap map { owner, manager };
};
} // namespace TestSupport

#include "browser/ItemInfo.h"

#include "browser/BrowserIcons.h"

//==================================================================================================
ItemInfo::Header::ButtonOK::ButtonOK() : IconButton (BrowserIcons::check())
{
    tint();
}

ItemInfo::Header::ButtonOK::~ButtonOK() = default;

void ItemInfo::Header::ButtonOK::tint()
{
    // The base recolours from its own last colour; this one follows the tint it gave last.
    const auto colour = scheme->colours[7];
    if (auto* image = getNormalImage())
    {
        image->replaceColour (getIconColour(), colour);
        image->replaceColour (tinted, colour);
    }
    tinted = colour;
    // The tick takes the icon buttons' own background colour, so it stands on the scheme's
    // colour of accepting buttons instead (a dialog's OK has it too); on the plain background
    // the button would show an empty square.
    setColour (backgroundColourId, scheme->colours[6]);
    setColour (backgroundOnColourId, scheme->colours[6]);
    repaint();
}

void ItemInfo::Header::ButtonOK::lookAndFeelChanged()
{
    IconButton::lookAndFeelChanged();
    tint();
}

//==================================================================================================
ItemInfo::Header::Header (const juce::String& titleText, bool withEditButton)
    : PaneBlockHeader (titleText),
      cancelButton (BrowserIcons::cross()),
      editButton (BrowserIcons::pencil()),
      withEdit (withEditButton)
{
    addChildComponent (okButton);
    addChildComponent (cancelButton);
    addChildComponent (editButton);
    editButton.setVisible (withEdit);

    editButton.onClick = [this] {
        editButton.setVisible (false);
        okButton.setVisible (true);
        cancelButton.setVisible (true);
        setEditing (true);
        if (onEdit)
            onEdit();
    };
    okButton.onClick = [this] { finish (true); };
    cancelButton.onClick = [this] { finish (false); };
}

ItemInfo::Header::~Header() = default;

void ItemInfo::Header::finish (bool accepted)
{
    editButton.setVisible (withEdit);
    okButton.setVisible (false);
    cancelButton.setVisible (false);
    setEditing (false);
    const auto& callback = accepted ? onOk : onCancel;
    if (callback)
        callback();
}

void ItemInfo::Header::setEditing (bool isNowEditing)
{
    editing = isNowEditing;
    arrow.setEnabled (! editing);
    title.clickable = editing;
    title.repaint();
}

void ItemInfo::Header::lookAndFeelChanged()
{
    PaneBlockHeader::lookAndFeelChanged();
}

void ItemInfo::Header::resized()
{
    const auto side = getHeight();
    extraItems.clearQuick();
    extraColumns.clearQuick();
    using Track = juce::Grid::TrackInfo;
    extraColumns.add (Track (juce::Grid::Px (side)));
    extraColumns.add (Track (juce::Grid::Px (5)));
    extraColumns.add (Track (juce::Grid::Px (side)));
    extraItems.add (juce::GridItem (cancelButton));
    extraItems.add (juce::GridItem());
    extraItems.add (juce::GridItem (okButton));
    PaneBlockHeader::resized();
    // The edit button takes OK's place.
    editButton.setBounds (okButton.getBounds());
}

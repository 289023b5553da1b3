/*
 * Checks the product object on its own: its fixed identity strings and build description, and that
 * its developer mode stays off on the master branch even with a matching digest file in place. It
 * also checks that a core tied to the product's own parameter manager exists from construction.
 */
#include <gtest/gtest.h>

#include "core/BasePluginCore.h"
#include "engine/Tamborel.h"
#include "parameters/ParameterManager.h"

#include <juce_cryptography/juce_cryptography.h>

TEST (Tamborel, IdentityTexts)
{
    Tamborel product;
    EXPECT_EQ (product.getProductName(), "Tamborel 2");
    EXPECT_EQ (product.getSoftwareName(), "Tamborel 2");
    EXPECT_EQ (product.getProductCode(), "TB");
    EXPECT_EQ (product.getShortProductName(), "Tamborel2");
    EXPECT_EQ (product.getCategory(), "Drum Machine");
    EXPECT_EQ (product.getVersion(), "2.0.3");
    // The release version must be the version string itself.
    EXPECT_EQ (product.getReleaseVersion(), product.getVersion());
    EXPECT_EQ (product.getYear(), "2023");
    EXPECT_EQ (product.getBuildDate(), "2024-10-23");
    EXPECT_EQ (product.getBuildId(), "45A2ACC8");
    EXPECT_EQ (product.getBranch(), "master");
    EXPECT_EQ (product.getArchitecture(), "64bit");
    EXPECT_TRUE (product.getProductPage().startsWith ("https://"));
    EXPECT_EQ (product.getBuildDescription(), "Undefined | 64bit | master | 2024-10-23 | 45A2ACC8");
}

TEST (Tamborel, TheDeveloperModeNeverSwitchesOnInTheReleasedProduct)
{
    // A fresh temporary folder that does not yet exist serves as the user data root; it is deleted
    // at the end.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tamborel-product", {}, false);
    Tamborel product;
    product.setUserDataRoot (root);
    product.setUp();
    // The same digest is set on the product and written into the superpowers file, so a mismatched
    // digest cannot be why the mode stays off.
    const auto digest = juce::MD5 (juce::String ("a pass phrase").toUTF8()).toHexString();
    product.setDeveloperDigest (digest);
    product.getNamedFolder ("UserData").getChildFile ("superpowers").replaceWithText (digest);
    EXPECT_FALSE (product.hasSuperpowers()) << "its branch is master";
    root.deleteRecursively();
}

TEST (Tamborel, UsesTheAutomationMapAndHasACoreFromConstruction)
{
    Tamborel product;
    EXPECT_NE (product.getCore(), nullptr);
    EXPECT_EQ (product.getCore()->getParameterManager(), &product.getParameterManager());
    EXPECT_TRUE (product.usesHostAutomationMap());
    EXPECT_FALSE (product.hasMainPresetKind());
    // There are twenty-one preset kinds and no main one among them.
    EXPECT_EQ (product.getNumPresetKinds(), 21);
    EXPECT_TRUE (product.producesMidi());
    EXPECT_EQ (product.getLatencySamples(), 0);
}

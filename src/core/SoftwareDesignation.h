#pragma once

#include <juce_core/juce_core.h>

/** Who the product is: the texts the framework uses for folders, documents, the host and the About
    window. The plug-in base answers what it can know itself; the product answers the rest. Every
    answer is a constant of the build, so any thread may ask at any time. */
class SoftwareDesignation
{
public:
    virtual ~SoftwareDesignation() = default;

    virtual juce::String getSoftwareName() const = 0;
    virtual juce::String getCategory() const = 0;
    virtual juce::String getVersion() const = 0;
    virtual juce::String getProductPage() const = 0;
    virtual juce::String getYear() const = 0;
    virtual juce::String getModulePath() const = 0;
    virtual juce::String getBuildDate() const = 0;
    /** Kept for the interface's layout; nothing asks it. */
    virtual juce::String getBuildTime() const = 0;
    virtual juce::String getBuildId() const = 0;
    virtual juce::String getArchitecture() const = 0;
    virtual juce::String getBranch() const = 0;
    virtual juce::String getReleaseVersion() const = 0;
};

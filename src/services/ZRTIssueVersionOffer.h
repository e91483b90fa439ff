#pragma once

#include "services/ZRTIssueBase.h"

namespace ZRTIssues
{
/** An update issue about one version: the download and install offers, the install
    confirmation and the download failure. Created on any thread; immutable. */
class VersionIssue : public IssueBase
{
public:
    bool isForced() const noexcept { return mForced; }

    /** The version the issue is about (may be empty when it was never learned); the issue view
        builds the changelog from it and a newer offer replaces the issue by it. */
    const juce::String mVersion;

protected:
    VersionIssue (ZRTProcessorInterface* processorInterface, juce::String version, bool forced);

    const bool mForced;
};

/** The offer of a newer version, to download or to install. Forced (the running version is no
    longer supported): one button, the urgent icon, and the user cannot skip it; otherwise
    "Ignore" before the offer's own button. Shown on editor construction while the last known
    version is newer than the last ignored one. */
class VersionOffer : public VersionIssue
{
public:
    IconData getPanelIconData() override;
    bool isUnskippable() override;
    /** Reads the settings. */
    bool shouldShowOnEditorConstruction() override;
    bool hasChangelog() override;

protected:
    using VersionIssue::VersionIssue;

    /** `accept` alone when forced, otherwise "Ignore" and then `accept`. */
    std::vector<ButtonDescription> withIgnoreChoice (ButtonDescription accept) const;
};
} // namespace ZRTIssues

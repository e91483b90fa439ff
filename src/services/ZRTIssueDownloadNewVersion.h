#pragma once

#include "services/ZRTIssueBase.h"
#include "services/ZRTIssueNotification.h"

namespace ZRTIssues
{
/** Offers the download of a newer version. Forced (the running version is no longer supported):
    one "Download" button and the user cannot skip it; otherwise "Ignore" and "Download".
    Created on the update check's pool thread; texts fixed at construction; button actions run on
    the message thread. */
class DownloadNewVersion : public IssueBase
{
public:
    DownloadNewVersion (ZRTProcessorInterface* processorInterface, juce::String version, bool forced);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    IconData getPanelIconData() override;
    bool isUnskippable() override;
    /** While the last known version is newer than the last ignored one. Reads the settings. */
    bool shouldShowOnEditorConstruction() override;
    bool hasChangelog() override;

    bool isForced() const noexcept { return mForced; }

    /** The offered version; the issue view builds the changelog from it. */
    const juce::String mVersion;

private:
    const bool mForced;
};

/** "Download In Progress": stands in the queue, without buttons, while a required download
    runs. The download job removes it when it ends, whatever the outcome. */
class ForcedVersionDownloadNotification : public Notification
{
public:
    explicit ForcedVersionDownloadNotification (ZRTProcessorInterface* processorInterface);

    std::vector<ButtonDescription> getButtonDescriptions() override;
};
} // namespace ZRTIssues

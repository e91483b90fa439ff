#pragma once

#include "services/ZRTIssueNotification.h"
#include "services/ZRTIssueVersionOffer.h"

namespace ZRTIssues
{
/** Offers the download of a newer version: "Download", after "Ignore" unless forced.
    Created on the update check's pool thread; texts fixed at construction; button actions run on
    the message thread. */
class DownloadNewVersion : public VersionOffer
{
public:
    DownloadNewVersion (ZRTProcessorInterface* processorInterface, juce::String version, bool forced);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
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

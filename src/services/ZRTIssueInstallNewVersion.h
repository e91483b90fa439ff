#pragma once

#include "services/ZRTIssueNotification.h"
#include "services/ZRTIssueVersionOffer.h"

#include <optional>

namespace ZRTIssues
{
/** Offers the install of a downloaded version: "Install", after "Ignore" unless forced. The
    installer's size is recorded when the issue is
    made, so a file that changed afterwards is not opened.

    Constructing a forced one removes every queued "Download In Progress" notification (it runs
    on the download job's pool thread and locks the queue for that). */
class InstallNewVersion : public VersionOffer
{
public:
    InstallNewVersion (ZRTProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version,
                       bool forced, std::optional<juce::int64> installerSize = std::nullopt);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;

    const juce::File& getInstaller() const noexcept { return mInstaller; }
    juce::int64 getInstallerSize() const noexcept { return mInstallerSize; }

private:
    const juce::File mInstaller;
    const juce::int64 mInstallerSize;
};

/** Asks once more before the installer opens, warning that the DAW must be quit. Forced: only
    "Continue"; otherwise "Cancel" (back to the install offer) and "Continue". */
class InstallNewVersionConfirm : public VersionIssue
{
public:
    InstallNewVersionConfirm (ZRTProcessorInterface* processorInterface, const juce::File& installer,
                              const juce::String& version, bool forced, juce::int64 installerSize);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;

private:
    const juce::File mInstaller;
    const juce::int64 mInstallerSize;
};

/** "Update In Progress", shown once the installer has been handed to the system. A forced one has
    no button: the user is to quit the DAW. */
class ForcedVersionInstallerPopup : public Notification
{
public:
    ForcedVersionInstallerPopup (ZRTProcessorInterface* processorInterface, bool forced);

    std::vector<ButtonDescription> getButtonDescriptions() override;

    bool isForced() const noexcept { return mForced; }

private:
    const bool mForced;
};
} // namespace ZRTIssues

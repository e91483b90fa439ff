#pragma once

#include "services/ZRTIssueBase.h"
#include "services/ZRTIssueNotification.h"

#include <optional>

namespace ZRTIssues
{
/** Offers the install of a downloaded version. Forced: one "Install" button and the user cannot
    skip it; otherwise "Ignore" and "Install". The installer's size is recorded when the issue is
    made, so a file that changed afterwards is not opened.

    Constructing a forced one removes every queued "Download In Progress" notification (it runs
    on the download job's pool thread and locks the queue for that). */
class InstallNewVersion : public IssueBase
{
public:
    InstallNewVersion (ZRTProcessorInterface* processorInterface, const juce::File& installer, const juce::String& version,
                       bool forced, std::optional<juce::int64> installerSize = std::nullopt);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;
    IconData getPanelIconData() override;
    bool isUnskippable() override;
    /** While the last known version is newer than the last ignored one. Reads the settings. */
    bool shouldShowOnEditorConstruction() override;
    bool hasChangelog() override;

    bool isForced() const noexcept { return mForced; }
    const juce::File& getInstaller() const noexcept { return mInstaller; }
    juce::int64 getInstallerSize() const noexcept { return mInstallerSize; }

    /** The offered version; the issue view builds the changelog from it. */
    const juce::String mVersion;

private:
    const juce::File mInstaller;
    const bool mForced;
    const juce::int64 mInstallerSize;
};

/** Asks once more before the installer opens, warning that the DAW must be quit. Forced: only
    "Continue"; otherwise "Cancel" (back to the install offer) and "Continue". */
class InstallNewVersionConfirm : public IssueBase
{
public:
    InstallNewVersionConfirm (ZRTProcessorInterface* processorInterface, const juce::File& installer,
                              const juce::String& version, bool forced, juce::int64 installerSize);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;

    bool isForced() const noexcept { return mForced; }

    const juce::String mVersion;

private:
    const juce::File mInstaller;
    const bool mForced;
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

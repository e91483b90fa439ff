/*
 * Builds the chain from a downloaded installer to its launch: the install offer, a confirmation
 * that warns about quitting the DAW, and the "Update In Progress" notification. Install queues the
 * confirmation. Its Continue hands the file, version, forced flag and recorded size to
 * ZRTUpdateOffers::openInstaller, while Cancel queues a fresh non-forced install offer and hides
 * the popup. The installer size recorded with the first offer travels unchanged through every
 * step.
 */
#include "services/ZRTIssueInstallNewVersion.h"

#include "core/ZRTVersionHelpers.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTUpdateOffers.h"

namespace ZRTIssues
{
InstallNewVersion::InstallNewVersion (ZRTProcessorInterface* processorInterface, const juce::File& installer,
                                      const juce::String& version, bool forced, std::optional<juce::int64> installerSize)
    : VersionOffer (processorInterface, version, forced),
      mInstaller (installer),
      mInstallerSize (installerSize.value_or (installer.getSize()))
{
    // Only a forced offer clears the download notifications here; the download job also removes
    // them just before it builds the offer.
    if (mForced)
        ZRTUpdateOffers::removeDownloadNotifications (processorInterface);
}

std::vector<IssueBase::ButtonDescription> InstallNewVersion::getButtonDescriptions()
{
    auto* processor = mProcessorInterface;
    const auto installer = mInstaller;
    const auto version = mVersion;
    const bool forced = mForced;
    const auto size = mInstallerSize;

    return withIgnoreChoice ({ "Install", [processor, installer, version, forced, size]
    {
        // Choosing Install clears the last ignored version before the confirmation is queued.
        ZRTVersionHelpers::resetLastIgnoredVersion (processor);

        // A null processor or a missing manager leaves nothing queued, yet the press still
        // resolves the offer.
        if (auto* issues = processor != nullptr ? processor->getActionableIssueManager() : nullptr)
            issues->addActionableIssue (std::make_shared<InstallNewVersionConfirm> (processor, installer, version, forced, size),
                                        false, false);

        return true;
    } });
}

juce::String InstallNewVersion::getMessageToUser()
{
    return mForced ? "Update required" : "New update available";
}

juce::String InstallNewVersion::getSubMessageToUser()
{
    return mForced ? juce::String ("Please install the new version.") : "Version " + mVersion + " is ready to install.";
}

//==============================================================================
InstallNewVersionConfirm::InstallNewVersionConfirm (ZRTProcessorInterface* processorInterface, const juce::File& installer,
                                                    const juce::String& version, bool forced, juce::int64 installerSize)
    : VersionIssue (processorInterface, version, forced), mInstaller (installer), mInstallerSize (installerSize)
{
}

std::vector<IssueBase::ButtonDescription> InstallNewVersionConfirm::getButtonDescriptions()
{
    auto* processor = mProcessorInterface;
    const auto installer = mInstaller;
    const auto version = mVersion;
    const bool forced = mForced;
    const auto size = mInstallerSize;

    ButtonDescription proceed { "Continue", [processor, installer, version, forced, size]
    {
        // The size recorded with the offer, not a fresh measurement, goes on to openInstaller.
        ZRTUpdateOffers::openInstaller (processor, installer, version, forced, size);
        return true;
    } };

    if (forced)
        return { proceed };

    // Needs no forced flag because it exists only for non-forced offers; it queues a new
    // InstallNewVersion with the same file and size, so the user returns to the offer.
    ButtonDescription cancel { "Cancel", [processor, installer, version, size]
    {
        if (auto* issues = processor != nullptr ? processor->getActionableIssueManager() : nullptr)
            issues->addActionableIssue (std::make_shared<InstallNewVersion> (processor, installer, version, false, size), false, false);

        ZRTUpdateOffers::post (processor, ZRTUpdateOffers::HIDE_POPUP_MESSAGE);
        return true;
    } };

    // Cancel is listed before Continue.
    return { cancel, proceed };
}

juce::String InstallNewVersionConfirm::getMessageToUser() { return "DAW Restart Required"; }
juce::String InstallNewVersionConfirm::getSubMessageToUser() { return "Please quit your DAW once installation begins."; }

//==============================================================================
ForcedVersionInstallerPopup::ForcedVersionInstallerPopup (ZRTProcessorInterface* processorInterface, bool forced)
    : Notification (processorInterface, "Update In Progress", "Continue with installation after quitting your DAW.",
                    "Please quit your DAW now.", forced ? ZRTIssueIcons::urgentIcon() : ZRTIssueIcons::bellIcon()),
      mForced (forced)
{
}

std::vector<IssueBase::ButtonDescription> ForcedVersionInstallerPopup::getButtonDescriptions()
{
    // A forced popup offers no way out; otherwise Notification's default buttons are used.
    if (mForced)
        return {};

    return Notification::getButtonDescriptions();
}
} // namespace ZRTIssues

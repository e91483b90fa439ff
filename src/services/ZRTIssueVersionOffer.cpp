/*
 * Implements the shared base of version issues, which only stores the version and the forced flag,
 * and the offer behaviour built on it. The forced flag picks the urgent or the bell icon and makes
 * the offer unskippable. Derived offers pass their accepting button through withIgnoreChoice to
 * get their full button list.
 */
#include "services/ZRTIssueVersionOffer.h"

#include "core/ZRTVersionHelpers.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTUpdateOffers.h"

namespace ZRTIssues
{
VersionIssue::VersionIssue (ZRTProcessorInterface* processorInterface, juce::String version, bool forced)
    : IssueBase (processorInterface), mVersion (std::move (version)), mForced (forced)
{
}

//==============================================================================
IssueBase::IconData VersionOffer::getPanelIconData()
{
    return mForced ? ZRTIssueIcons::urgentIconSmall() : ZRTIssueIcons::bellIconSmall();
}

bool VersionOffer::isUnskippable() { return mForced; }

bool VersionOffer::shouldShowOnEditorConstruction()
{
    // The offer opens with the editor only while the last known version compares as newer than the
    // last ignored one.
    return ZRTVersionHelpers::_newVersionGreater (ZRTVersionHelpers::getLastIgnoredVersion (mProcessorInterface),
                                                  ZRTVersionHelpers::getLastKnownVersion (mProcessorInterface), false);
}

bool VersionOffer::hasChangelog() { return true; }

std::vector<IssueBase::ButtonDescription> VersionOffer::withIgnoreChoice (ButtonDescription accept) const
{
    if (mForced)
        return { std::move (accept) };

    ButtonDescription ignore { "Ignore", [processor = mProcessorInterface]
    {
        ZRTUpdateOffers::ignoreLatestVersion (processor);
        // Returning false records the choice without resolving the issue through this press.
        return false;
    } };

    return { std::move (ignore), std::move (accept) };
}
} // namespace ZRTIssues

#pragma once

#include "services/ZRTIssueBase.h"

/** The panel icons of the issue popup, drawn for this product as small SVG documents. */
namespace ZRTIssueIcons
{
/** The red exclamation mark: the default icon of issues. */
ZRTIssues::IssueBase::IconData urgentIcon() noexcept;
/** The bell: the default icon of notifications. */
ZRTIssues::IssueBase::IconData bellIcon() noexcept;
/** A small bell: offers of a new version. */
ZRTIssues::IssueBase::IconData bellIconSmall() noexcept;
/** A small red exclamation mark: offers the user cannot skip. */
ZRTIssues::IssueBase::IconData urgentIconSmall() noexcept;
/** The product's mark: the notification shown while a required download runs. */
ZRTIssues::IssueBase::IconData logoIcon() noexcept;
} // namespace ZRTIssueIcons

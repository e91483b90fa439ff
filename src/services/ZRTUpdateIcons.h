#pragma once

#include "services/ZRTIssueBase.h"

/** The panel icons of the update issues, drawn for this product as small SVG documents. */
namespace ZRTUpdateIcons
{
/** A small bell: offers of a new version. */
ZRTIssues::IssueBase::IconData bellIconSmall() noexcept;
/** A small red exclamation mark: offers the user cannot skip. */
ZRTIssues::IssueBase::IconData urgentIconSmall() noexcept;
/** The product's mark: the notification shown while a required download runs. */
ZRTIssues::IssueBase::IconData logoIcon() noexcept;
} // namespace ZRTUpdateIcons

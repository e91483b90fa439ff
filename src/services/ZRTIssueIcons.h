#pragma once

#include "services/ZRTIssueBase.h"

/** The panel icons of the issue popup, drawn for this product as small SVG documents. */
namespace ZRTIssueIcons
{
/** The red exclamation mark: the default icon of issues. */
ZRTIssues::IssueBase::IconData urgentIcon() noexcept;
/** The bell: the default icon of notifications. */
ZRTIssues::IssueBase::IconData bellIcon() noexcept;
} // namespace ZRTIssueIcons

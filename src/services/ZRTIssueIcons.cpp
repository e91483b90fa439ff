#include "services/ZRTIssueIcons.h"

#include <cstring>

namespace
{
// A red disc with a white exclamation mark.
const char urgentSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
    R"(<circle cx="24" cy="24" r="22" fill="#E5484D"/>)"
    R"(<rect x="21.5" y="10" width="5" height="19" rx="2.5" fill="#FFFFFF"/>)"
    R"(<circle cx="24" cy="36" r="3" fill="#FFFFFF"/>)"
    R"(</svg>)";

// A bell with its clapper, in a soft white.
const char bellSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
    R"(<path d="M24 6c-7 0-12 5.2-12 12.5v8.2L8 32.5V35h32v-2.5l-4-5.8v-8.2C36 11.2 31 6 24 6z" fill="#F2F2F2"/>)"
    R"(<path d="M19 38a5 5 0 0 0 10 0z" fill="#F2F2F2"/>)"
    R"(</svg>)";
} // namespace

ZRTIssues::IssueBase::IconData ZRTIssueIcons::urgentIcon() noexcept
{
    return { urgentSvg, (int) std::strlen (urgentSvg) };
}

ZRTIssues::IssueBase::IconData ZRTIssueIcons::bellIcon() noexcept
{
    return { bellSvg, (int) std::strlen (bellSvg) };
}

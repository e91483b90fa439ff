/*
 * Holds the popup's panel icons as SVG text in static char arrays and hands each one out as a
 * pointer and a byte count, the shape of IssueBase's IconData. The arrays have static storage, so
 * the returned pointers stay valid for the whole program, and the adjacent raw-string pieces join
 * into a single literal at compile time.
 */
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

// The bell drawn again in a 24-unit box for smaller panels.
const char bellSmallSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path d="M12 3c-3.5 0-6 2.6-6 6.2v4.1L4 16.2V17.5h16v-1.3l-2-2.9V9.2C18 5.6 15.5 3 12 3z" fill="#F2F2F2"/>)"
    R"(<path d="M9.5 19a2.5 2.5 0 0 0 5 0z" fill="#F2F2F2"/>)"
    R"(</svg>)";

// The urgent mark in a 24-unit box, each coordinate half of the 48-unit one.
const char urgentSmallSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<circle cx="12" cy="12" r="11" fill="#E5484D"/>)"
    R"(<rect x="10.75" y="5" width="2.5" height="9.5" rx="1.25" fill="#FFFFFF"/>)"
    R"(<circle cx="12" cy="18" r="1.5" fill="#FFFFFF"/>)"
    R"(</svg>)";

// Three offset rings: the chorus voices.
const char logoSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
    R"(<circle cx="18" cy="24" r="10" fill="none" stroke="#B9A6FF" stroke-width="3"/>)"
    R"(<circle cx="24" cy="24" r="10" fill="none" stroke="#8F7CF2" stroke-width="3"/>)"
    R"(<circle cx="30" cy="24" r="10" fill="none" stroke="#F2F2F2" stroke-width="3"/>)"
    R"(</svg>)";
} // namespace

ZRTIssues::IssueBase::IconData ZRTIssueIcons::urgentIcon() noexcept
{
    // strlen stops at the terminating zero, so the count covers the SVG text without it; it is
    // computed again on each call.
    return { urgentSvg, (int) std::strlen (urgentSvg) };
}

ZRTIssues::IssueBase::IconData ZRTIssueIcons::bellIcon() noexcept
{
    return { bellSvg, (int) std::strlen (bellSvg) };
}

ZRTIssues::IssueBase::IconData ZRTIssueIcons::bellIconSmall() noexcept
{
    return { bellSmallSvg, (int) std::strlen (bellSmallSvg) };
}

ZRTIssues::IssueBase::IconData ZRTIssueIcons::urgentIconSmall() noexcept
{
    return { urgentSmallSvg, (int) std::strlen (urgentSmallSvg) };
}

ZRTIssues::IssueBase::IconData ZRTIssueIcons::logoIcon() noexcept
{
    // No array holds a zero byte inside its text, so strlen measures the whole document.
    return { logoSvg, (int) std::strlen (logoSvg) };
}

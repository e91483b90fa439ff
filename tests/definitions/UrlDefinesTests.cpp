/*
 * Checks the web-link constants listed in links() against their full address text and their parts.
 * It also checks that openInBrowser hands each link to the platform launcher as a web link, once
 * per call, through a Recorder that captures the requests.
 */
#include <gtest/gtest.h>

#include "definitions/ZRTUrlDefines.h"
#include "platform/ZRTPlatformLauncher.h"

#include <vector>

namespace
{
struct LinkCase
{
    const char* name;
    const juce::URL& link;
    const char* address;
    const char* path;
};

const std::vector<LinkCase>& links()
{
    static const std::vector<LinkCase> cases {
        { "SUPPORT_URL", ZRTUrlDefines::SUPPORT_URL, "https://quorvel.example/support", "support" },
        { "ACCOUNT_PRODUCTS_URL", ZRTUrlDefines::ACCOUNT_PRODUCTS_URL, "https://quorvel.example/account/products",
          "account/products" },
    };
    return cases;
}
} // namespace

TEST (WebLinks, AreTheSiteAddressFollowedByTheirPath)
{
    for (const auto& c : links())
    {
        SCOPED_TRACE (c.name);
        // Both forms of toString must give the same text, since the links carry no parameters.
        EXPECT_EQ (c.link.toString (true), c.address);
        EXPECT_EQ (c.link.toString (false), c.address);
        EXPECT_EQ (c.link.getScheme(), "https");
        EXPECT_EQ (c.link.getDomain(), "quorvel.example");
        // A port of 0 means the address names no port.
        EXPECT_EQ (c.link.getPort(), 0) << "no port";
        EXPECT_EQ (c.link.getSubPath(), c.path);
        EXPECT_TRUE (c.link.getParameterNames().isEmpty()) << "no query";
        EXPECT_FALSE (c.link.toString (true).containsAnyOf ("?#"));
        EXPECT_FALSE (c.link.toString (true).endsWithChar ('/'));
    }
}

TEST (WebLinks, OpenThroughTheLauncherAsAWebLink)
{
    for (const auto& c : links())
    {
        SCOPED_TRACE (c.name);
        ZRTPlatformLauncher::Recorder recorder;
        ZRTUrlDefines::openInBrowser (c.link);

        const auto requests = recorder.getRequests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].kind, ZRTPlatformLauncher::Kind::WebLink);
        // Only the last argument is checked, and it must be the address itself.
        EXPECT_EQ (requests[0].arguments[requests[0].arguments.size() - 1], c.address);
    }
}

TEST (WebLinks, AFailingLauncherChangesNothingAndIsNotRetried)
{
    for (const auto& c : links())
    {
        SCOPED_TRACE (c.name);
        // Constructed with false, the recorder makes the launches fail; two calls must still give
        // two requests, and the link must be unchanged.
        ZRTPlatformLauncher::Recorder recorder (false);
        ZRTUrlDefines::openInBrowser (c.link);
        ZRTUrlDefines::openInBrowser (c.link);

        EXPECT_EQ (recorder.getRequests().size(), 2u) << "one attempt per call";
        EXPECT_EQ (c.link.toString (true), c.address);
    }
}

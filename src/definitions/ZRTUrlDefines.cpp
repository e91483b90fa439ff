#include "definitions/ZRTUrlDefines.h"

#include "platform/ZRTPlatformLauncher.h"

namespace ZRTUrlDefines
{
// Complete address texts, not joined from a shared base at run time.
const juce::URL SUPPORT_URL ("https://quorvel.example/support");
const juce::URL ACCOUNT_PRODUCTS_URL ("https://quorvel.example/account/products");

void openInBrowser (const juce::URL& link, const juce::String& what)
{
    [[maybe_unused]] const bool started = ZRTPlatformLauncher::openWebLink (link.toString (false), what);
}
} // namespace ZRTUrlDefines

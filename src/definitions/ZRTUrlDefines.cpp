#include "definitions/ZRTUrlDefines.h"

namespace ZRTUrlDefines
{
// Complete address texts, not joined from a shared base at run time.
const juce::URL SUPPORT_URL ("https://quorvel.example/support");
const juce::URL ACCOUNT_PRODUCTS_URL ("https://quorvel.example/account/products");

void openInBrowser (const juce::URL& link, const juce::String& what, ZRTPlatformLauncher::LogSink logTo)
{
    [[maybe_unused]] const bool started = ZRTPlatformLauncher::openWebLink (link.toString (false), what, std::move (logTo));
}
} // namespace ZRTUrlDefines

#pragma once

#include "platform/ZRTPlatformLauncher.h"

#include <juce_core/juce_core.h>

/** Web pages of the maker's site that the interface opens in the browser. */
namespace ZRTUrlDefines
{
/** The support page ("Get help" in the settings menu). */
extern const juce::URL SUPPORT_URL;

/** The product list of the user's account, where the installer can be downloaded again. */
extern const juce::URL ACCOUNT_PRODUCTS_URL;

/** Opens a link in the default browser through the platform launcher. Whether the browser
    could be started is not reported to the caller: a failure shows nothing and leaves one log
    line naming `what`, written by `logTo` when it is not empty. Message thread. */
void openInBrowser (const juce::URL& link, const juce::String& what = "the web link", ZRTPlatformLauncher::LogSink logTo = {});
} // namespace ZRTUrlDefines

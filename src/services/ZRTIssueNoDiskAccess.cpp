#include "services/ZRTIssueNoDiskAccess.h"

#include "core/ZRTLogger.h"
#include "platform/ZRTPlatformLauncher.h"

namespace ZRTIssues
{
namespace
{
// The account's product page, from which the installer can be downloaded again.
const char* const accountProductsUrl = "https://quorvel.example/account/products";
} // namespace

std::vector<IssueBase::ButtonDescription> NoDiskAccess::getButtonDescriptions()
{
    // Opening the page does not resolve the issue: the folder is still missing.
    return { { "Download installer", [logTo = ZRTLogger::launchFailureSinkOf (mProcessorInterface)]
               {
                   ZRTPlatformLauncher::openWebLink (accountProductsUrl, "the web link", logTo);
                   return false;
               } } };
}

juce::String NoDiskAccess::getMessageToUser() { return "Missing support directory"; }
juce::String NoDiskAccess::getSubMessageToUser() { return "The required support directory is unavailable."; }
juce::String NoDiskAccess::getPromptToUser() { return "Please quit and re-install the plugin to resolve the issue."; }
std::string NoDiskAccess::getUniqueHashableString() { return "NO_DISK_ACCESS"; }
bool NoDiskAccess::isUnskippable() { return true; }
} // namespace ZRTIssues

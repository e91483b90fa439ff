/*
 * Builds the issue for a path that cannot be written, and the static check that raises it. The
 * constructor steps up one level when the path is empty or missing and then fixes the word
 * "folder" or "file" from the resulting path. The texts show that path, while the Reveal button
 * climbs further, to an existing ancestor.
 */
#include "services/ZRTIssueDiskPermissionsFailed.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLogger.h"
#include "platform/ZRTPlatformLauncher.h"
#include "services/ZRTActionableIssueManagerInterface.h"

namespace ZRTIssues
{
DiskPermissionsFailed::DiskPermissionsFailed (ZRTProcessorInterface* processorInterface, juce::File file)
    : IssueBase (processorInterface), mPath (std::move (file))
{
    // Example: a missing /a/b/log.txt becomes /a/b, which reads as "folder" if it exists; if /a/b
    // is missing too, isDirectory is false and it reads as "file".
    if (mPath.getFullPathName().isEmpty() || ! mPath.exists())
        mPath = mPath.getParentDirectory();

    mPathKind = mPath.isDirectory() ? "folder" : "file";
}

bool DiskPermissionsFailed::checkAccess (ZRTProcessorInterface* processorInterface, juce::File file)
{
    // A null interface fails the check without queueing anything.
    if (processorInterface == nullptr)
        return false;

    if (ZRTFolderManager::verifyReadWriteAccess (file))
        return true;

    if (auto* issues = processorInterface->getActionableIssueManager())
        issues->addActionableIssue (std::make_shared<DiskPermissionsFailed> (processorInterface, file), true, true);

    return false;
}

juce::File DiskPermissionsFailed::getPathToReveal() const
{
    auto path = mPath;

    // Up to 8 parents are tried; if none of them exists, the eighth parent is returned anyway.
    for (int step = 0; step < 8 && ! path.exists(); ++step)
        path = path.getParentDirectory();

    return path;
}

std::vector<IssueBase::ButtonDescription> DiskPermissionsFailed::getButtonDescriptions()
{
    const auto toReveal = getPathToReveal();

    return { { "Dismiss", [] { return true; } },
             { "Reveal " + mPathKind, [toReveal, logTo = ZRTLogger::launchFailureSinkOf (mProcessorInterface)]
               {
                   ZRTPlatformLauncher::revealFile (toReveal, "the folder", logTo);
                   return true;
               } } };
}

juce::String DiskPermissionsFailed::getMessageToUser()
{
    return "Incorrect " + mPathKind + " permissions";
}

juce::String DiskPermissionsFailed::getSubMessageToUser()
{
    return "Please create or add write access permissions to:\n" + mPath.getFullPathName();
}
} // namespace ZRTIssues

#pragma once

#include "services/ZRTIssueBase.h"

namespace ZRTIssues
{
/** A file or folder that cannot be written. Names the nearest existing folder when the file does
    not exist yet. */
class DiskPermissionsFailed : public IssueBase
{
public:
    DiskPermissionsFailed (ZRTProcessorInterface* processorInterface, juce::File file);

    /** For callers about to write a file: true when it can be written, otherwise queues this issue
        (with popup) and returns false. */
    static bool checkAccess (ZRTProcessorInterface* processorInterface, juce::File file);

    std::vector<ButtonDescription> getButtonDescriptions() override;
    juce::String getMessageToUser() override;
    juce::String getSubMessageToUser() override;

    juce::File getPath() const { return mPath; }
    juce::String getPathKind() const { return mPathKind; }

    /** The path the "Reveal" button shows: the nearest existing ancestor, at most 8 steps up. */
    juce::File getPathToReveal() const;

private:
    juce::File mPath;
    juce::String mPathKind;
};
} // namespace ZRTIssues

/*
 * Sets up a GET download of one item into a target file, and agrees to retry after any response.
 */
#include "services/ZRTDownloadRequest.h"

void ZRTDownloadRequest::initialize (const juce::String& url, const juce::String& itemName, const juce::File& target)
{
    mEndpoint = url;
    mItemName = itemName;
    mTargetFile = target;
    mKind = ZRTRequestKind::Download;
    mUsePost = false;
    mOnSuccess = [] (const ZRTRequestResponse&) {};
    mOnFailure = [] (const ZRTRequestResponse&) {};
}

bool ZRTDownloadRequest::shouldRetry (const ZRTRequestResponse&)
{
    return true;
}

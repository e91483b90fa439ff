#pragma once

#include "services/ZRTRequestBase.h"

/** A file download into a target file. Retries once after an HTTP code other than 200. The
    target is replaced only by a complete download (temporary file beside it, then a rename);
    a download that stalls, breaks off, grows past its cap or cannot be written leaves no file
    behind and the previous target untouched. */
class ZRTDownloadRequest : public ZRTRequestBase
{
public:
    using ZRTRequestBase::ZRTRequestBase;

    /** Sets the address, the item's label, the target file, kind Download and callbacks that do
        nothing (the creator may replace them). */
    void initialize (const juce::String& url, const juce::String& itemName, const juce::File& target);

    bool shouldRetry (const ZRTRequestResponse& response) override;
};

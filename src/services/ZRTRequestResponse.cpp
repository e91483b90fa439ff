/*
 * Builds a request outcome whose status and HTTP code always agree about success.
 */
#include "services/ZRTRequestResponse.h"

// Traced: Success with 404 gets code 200; Unknown with 200 loses its code; Unknown with 500
// becomes BadStatus; a non-success status without a code is left alone.
ZRTRequestResponse::ZRTRequestResponse (ZRTRequestCompletionStatus statusIn,
                                        std::optional<int> responseCodeIn,
                                        std::optional<juce::String> responseTextIn)
    : status (statusIn), responseCode (responseCodeIn), responseText (std::move (responseTextIn))
{
    // Only code 200 is a success; the first rule that applies wins.
    if (status == ZRTRequestCompletionStatus::Success && ! hasCode (200))
        responseCode = 200;
    else if (hasCode (200) && status != ZRTRequestCompletionStatus::Success)
        responseCode.reset();
    else if (responseCode.has_value() && ! hasCode (200) && status != ZRTRequestCompletionStatus::BadStatus)
        status = ZRTRequestCompletionStatus::BadStatus;
}

/*
 * Sets up the update request: the endpoint is the API base joined with getEndpointPath, the
 * running version travels as product_version, the response is read as text and connection issues
 * are suppressed.
 */
#include "services/ZRTUpdateCheckRequest.h"

#include "core/ZRTVersion.h"
#include "services/ZRTServiceEndpoints.h"

ZRTCheckForUpdateRequest::ZRTCheckForUpdateRequest (ZRTProcessorInterface* processorInterface)
    : ZRTRequestBase ("Update Request", processorInterface)
{
    mEndpoint = ZRTServiceEndpoints::join (ZRTServiceEndpoints::getApiBaseUrl (processorInterface), getEndpointPath());
    mParameters.set ("product_version", ZRTVersion::VERSION);
    mKind = ZRTRequestKind::StringResponse;
    mSuppressesConnectionIssues = true;
}

juce::String ZRTCheckForUpdateRequest::getEndpointPath()
{
    return "/api/v2/products/" + ZRTVersion::PRODUCT_SLUG + "/versions/latest";
}

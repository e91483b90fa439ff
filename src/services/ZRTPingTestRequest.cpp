/*
 * Sets up the health check as a string request with no-op callbacks, marked not to raise
 * connection issues, so only its completion status matters.
 */
#include "services/ZRTPingTestRequest.h"

#include "services/ZRTServiceEndpoints.h"

ZRTPingTestRequest::ZRTPingTestRequest (ZRTProcessorInterface* processorInterface)
    : ZRTRequestBase ("Ping Test", processorInterface)
{
    mEndpoint = ZRTServiceEndpoints::join (ZRTServiceEndpoints::getApiBaseUrl (processorInterface), "/api/v1/health");
    mKind = ZRTRequestKind::StringResponse;
    mOnSuccess = [] (const ZRTRequestResponse&) {};
    mOnFailure = [] (const ZRTRequestResponse&) {};
    mSuppressesConnectionIssues = true;
}

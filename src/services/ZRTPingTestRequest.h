#pragma once

#include "services/ZRTRequestBase.h"

/** The health check sent when a processor is constructed: GET <API>/api/v1/health. Its only
    effect is the connection state it reports; it never raises a connection issue. Offline (no
    API address) it is not sent and completes as NetworkFailure. */
class ZRTPingTestRequest : public ZRTRequestBase
{
public:
    explicit ZRTPingTestRequest (ZRTProcessorInterface* processorInterface);
};

#pragma once

#include "services/ZRTRequestBase.h"

/** GET of the latest version of this product from the API service, with the running version as
    "product_version". A failed answer moves the connection state but queues no connection
    issue. Run synchronously by the update jobs on their pool thread. */
class ZRTCheckForUpdateRequest : public ZRTRequestBase
{
public:
    explicit ZRTCheckForUpdateRequest (ZRTProcessorInterface* processorInterface);

    /** "/api/v2/products/" + slug + "/versions/latest" */
    static juce::String getEndpointPath();
};

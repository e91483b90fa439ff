#pragma once

#include "services/ZRTRequestCompletionStatus.h"

#include <optional>

/** The outcome of one request run: a status, maybe an HTTP code, maybe a body. A plain value.
    The constructor makes the three agree: only code 200 is a success. */
struct ZRTRequestResponse
{
    ZRTRequestResponse() = default;
    ZRTRequestResponse (ZRTRequestCompletionStatus status,
                        std::optional<int> responseCode = std::nullopt,
                        std::optional<juce::String> responseText = std::nullopt);

    bool hasCode (int code) const noexcept { return responseCode.has_value() && *responseCode == code; }
    bool isSuccess() const noexcept { return hasCode (200); }

    ZRTRequestCompletionStatus status = ZRTRequestCompletionStatus::Unknown;
    std::optional<int> responseCode;
    std::optional<juce::String> responseText;
};

#pragma once

/** How a request's answer is processed. */
enum class ZRTRequestKind : int
{
    StringResponse = 0,
    Download = 1,
    Custom = 2
};

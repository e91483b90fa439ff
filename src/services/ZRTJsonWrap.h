#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

/** A JSON value that is always an object: the payload of analytics operations. Constructing it
    from anything else throws std::invalid_argument. */
class ZRTJsonWrap
{
public:
    ZRTJsonWrap() : mJson (nlohmann::json::object()) {}

    explicit ZRTJsonWrap (nlohmann::json json) : mJson (std::move (json))
    {
        if (! mJson.is_object())
            throw std::invalid_argument ("ZRTJsonWrap must be constructed with an object");
    }

    const nlohmann::json& get() const noexcept { return mJson; }
    nlohmann::json& get() noexcept { return mJson; }

private:
    nlohmann::json mJson;
};

/** Builds a payload object from (key, value) pairs, in order. */
inline ZRTJsonWrap make_payload (std::initializer_list<std::pair<std::string, nlohmann::json>> entries)
{
    auto object = nlohmann::json::object();

    for (const auto& [key, value] : entries)
        object[key] = value;

    return ZRTJsonWrap (std::move (object));
}

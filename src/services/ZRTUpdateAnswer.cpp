#include "services/ZRTUpdateAnswer.h"

#include "services/ZRTUpdateRules.h"

#include <nlohmann/json.hpp>

namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

std::optional<ZRTUpdateAnswer> ZRTUpdateAnswer::parse (const juce::String& body, juce::String& error, juce::String& warning)
{
    error.clear();
    warning.clear();

    const auto json = nlohmann::json::parse (body.toStdString(), nullptr, false);

    if (json.is_discarded())
    {
        error = "the answer is not JSON";
        return std::nullopt;
    }

    if (! json.is_object())
    {
        error = "the answer is not a JSON object";
        return std::nullopt;
    }

    const auto version = json.find ("version");

    if (version == json.end() || ! version->is_string())
    {
        error = "the answer has no \"version\" text";
        return std::nullopt;
    }

    // Checked on the raw bytes, so that an embedded NUL or other trickery cannot hide.
    const auto& versionText = version->get_ref<const std::string&>();

    if (! ZRTUpdateRules::isAcceptableVersion (versionText))
    {
        error = "the answer's version is not usable: " + fromUtf8 (versionText).substring (0, 40).quoted();
        return std::nullopt;
    }

    ZRTUpdateAnswer answer;
    answer.mVersion = fromUtf8 (versionText);

    if (const auto forced = json.find ("last_forced_update_version"); forced != json.end() && forced->is_string())
    {
        const auto& forcedText = forced->get_ref<const std::string&>();

        if (ZRTUpdateRules::isAcceptableVersion (forcedText))
            answer.mForcedVersion = fromUtf8 (forcedText);
        else
            warning = "the answer's forced version is not usable, taken as 0.0.0: " + fromUtf8 (forcedText).substring (0, 40).quoted();
    }

    if (const auto changelog = json.find ("changelog"); changelog != json.end() && changelog->is_string())
        answer.mChangelog = fromUtf8 (changelog->get_ref<const std::string&>());

    if (const auto url = json.find ("download_url_mac"); url != json.end() && url->is_string())
        answer.mDownloadUrl = fromUtf8 (url->get_ref<const std::string&>());

    return answer;
}

bool ZRTUpdateAnswer::forcesUpdate() const
{
    return ZRTUpdateRules::isNewerThanRunning (mForcedVersion);
}

juce::String ZRTUpdateAnswer::withCrLfLineEnds (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
}

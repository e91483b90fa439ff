// Outcome values, request ids, log preambles, identifiers and URLs of the request framework.
#include <gtest/gtest.h>

#include "services/ZRTDownloadRequest.h"
#include "services/ZRTPingTestRequest.h"
#include "services/ZRTRequestBase.h"
#include "services/ZRTRequestLoggingHelpers.h"
#include "services/ZRTRequestResponse.h"

#include <regex>
#include <set>

namespace
{
using Status = ZRTRequestCompletionStatus;

// One row of the response table: the status and optional code given to the constructor, then the
// status and code the response should hold afterwards.
struct ResponseCase
{
    Status status;
    std::optional<int> code;
    Status expectedStatus;
    std::optional<int> expectedCode;
};

TEST (RequestResponse, ConstructorMakesStatusAndCodeAgree)
{
    // The rows encode the rule: Success always ends with code 200; a 200 with any other status is
    // dropped to no code; any other code makes the status BadStatus, so NetworkFailure with 503
    // becomes BadStatus/503; with no code the status is kept as given.
    const ResponseCase cases[] = {
        { Status::Success, std::nullopt, Status::Success, 200 },          // success always carries 200
        { Status::Success, 404, Status::Success, 200 },
        { Status::Success, 200, Status::Success, 200 },
        { Status::BadStatus, 200, Status::BadStatus, std::nullopt },      // 200 only with success
        { Status::NetworkFailure, 200, Status::NetworkFailure, std::nullopt },
        { Status::BadStatus, 204, Status::BadStatus, 204 },
        { Status::NetworkFailure, 503, Status::BadStatus, 503 },          // any other code is a bad status
        { Status::Unknown, 500, Status::BadStatus, 500 },
        { Status::FileFailure, std::nullopt, Status::FileFailure, std::nullopt },
        { Status::Unknown, std::nullopt, Status::Unknown, std::nullopt },
    };

    for (const auto& c : cases)
    {
        const ZRTRequestResponse response (c.status, c.code, juce::String ("body"));
        // A missing code is printed as -1 so that each failing row can be told apart in the
        // output.
        SCOPED_TRACE (completionStatusToString (c.status) + " " + juce::String (c.code.value_or (-1)));
        EXPECT_EQ (response.status, c.expectedStatus);
        EXPECT_EQ (response.responseCode, c.expectedCode);
        // isSuccess must agree with the final code alone: true exactly when the code ended as 200.
        EXPECT_EQ (response.isSuccess(), c.expectedCode == 200);
        EXPECT_EQ (response.responseText, juce::String ("body"));
    }
}

TEST (RequestResponse, StatusNames)
{
    // Maps integer values to expected names; 8 and -1 lie outside the enumeration, and both must
    // give the fallback name.
    const std::pair<int, const char*> names[] = { { 0, "Success" },        { 1, "BadStatus" },
                                                  { 2, "NetworkFailure" }, { 3, "PermissionsFailure" },
                                                  { 4, "FileFailure" },    { 5, "EarlyTermination" },
                                                  { 6, "JSONParseFailure" }, { 7, "Unknown" },
                                                  { 8, "UNKNOWN REASON" }, { -1, "UNKNOWN REASON" } };

    for (const auto& [value, name] : names)
        EXPECT_EQ (completionStatusToString (static_cast<Status> (value)), juce::String (name)) << value;
}

TEST (RequestIds, AreLowerCaseVersionFourUuidsAndDistinct)
{
    // Requires the version digit 4 at the start of the third group, a variant digit of 8, 9, a or
    // b at the start of the fourth group, and lowercase hex only.
    const std::regex pattern ("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    std::set<char> variantDigits;

    // 2000 draws are enough to catch repeats and to expect all four variant digits to appear at
    // least once.
    for (int i = 0; i < 2000; ++i)
    {
        const auto id = ZRTRequestBase::createRequestId().toStdString();
        ASSERT_TRUE (std::regex_match (id, pattern)) << id;
        // Index 19 is the first character of the fourth group: 8 + 1 + 4 + 1 + 4 + 1 = 19.
        variantDigits.insert (id[19]);
        seen.insert (id);
    }

    // A set drops duplicates, so a size of 2000 means no id repeated.
    EXPECT_EQ (seen.size(), 2000u);
    EXPECT_EQ (variantDigits.size(), 4u) << "all four variant digits 8, 9, a, b occur";
}

TEST (RequestLogging, PreamblePadsNamesAndCutsIds)
{
    const juce::String id ("0123abcd-ffff-4fff-8fff-ffffffffffff");
    // The preamble pads the name with '-' up to 22 characters, then adds the first 8 characters of
    // the id: "Ping Test" has 9 characters and gets 13 dashes. Longer names get no dashes and are
    // not cut, and an id shorter than 8, like "abc", is kept whole.
    const struct
    {
        juce::String name;
        juce::String requestId;
        juce::String expected;
    } cases[] = {
        { "Ping Test", id, "[Ping Test-------------0123abcd] " },
        { "Short", id, "[Short-----------------0123abcd] " },
        { "", id, "[----------------------0123abcd] " },
        { "A name of thirty characters!!", id, "[A name of thirty characters!!0123abcd] " },
        { "Event Request", "abc", "[Event Request---------abc] " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZRTRequestLoggingHelpers::getLogLinePreamble (c.requestId, c.name), c.expected) << c.name;

    // Shows that the "thirty characters" name is really 29 long, so its row tests a name past the
    // padding width.
    EXPECT_EQ (juce::String ("A name of thirty characters!!").length(), 29);
    // A full 30-character name is also kept whole, showing that names are never shortened.
    EXPECT_EQ (ZRTRequestLoggingHelpers::getLogLinePreamble (id, juce::String::repeatedString ("x", 30)),
               "[" + juce::String::repeatedString ("x", 30) + "0123abcd] ");
}

TEST (RequestLogging, ServerTextIsEscapedAndCutAtWholeCharacters)
{
    using ZRTRequestLoggingHelpers::escapeServerText;
    // Builds strings from UTF-8 bytes, so one accented character counts once as a character but as
    // two bytes against maxBytes.
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };

    const struct
    {
        juce::String text;
        int maxBytes;
        juce::String expected;
    } cases[] = {
        { "plain text", 100, "plain text" },
        { "two\nlines\r\n", 100, "two\\nlines\\r\\n" },
        { "tab\there, bell\a, escape\x1b[0m, delete\x7f", 100, "tab\\there, bell\\u0007, escape\\u001b[0m, delete\\u007f" },
        { "back\\slash", 100, "back\\\\slash" },
        { utf8 ("line\xe2\x80\xa8separator, next\xc2\x85line"), 100, "line\\u2028separator, next\\u0085line" },
        { utf8 ("caf\xc3\xa9 stays"), 100, utf8 ("caf\xc3\xa9 stays") },
        { "0123456789", 4, "0123 [... 6 more bytes]" },
        // Never half a character: the two bytes of the accent do not fit after "caf".
        { utf8 ("caf\xc3\xa9"), 4, "caf [... 2 more bytes]" },
        { "\n\n\n", 3, "\\n [... 2 more bytes]" },
        { "", 10, "" },
    };

    // For "\n\n\n" with a limit of 3, each escape takes 2 output bytes, so only one fits and the 2
    // remaining source bytes are reported. The limit applies to the escaped output, and the count
    // refers to the input.
    for (const auto& c : cases)
        EXPECT_EQ (escapeServerText (c.text, c.maxBytes), c.expected) << c.text;

    // The default excerpt is bounded, however long the text.
    EXPECT_LT (escapeServerText (juce::String::repeatedString ("\n", 1000000)).length(),
               ZRTRequestLoggingHelpers::kMaxLoggedServerTextBytes + 40);
}

TEST (RequestFields, DefaultsHeadersAndIdentifier)
{
    // Built with a null processor interface; every call below is expected to work without one.
    ZRTRequestBase request ("Some Request", nullptr);

    EXPECT_EQ (request.mName, "Some Request");
    EXPECT_EQ (request.getJobName(), "Some Request");
    // Exactly two default headers; the second must carry this request's own id.
    ASSERT_EQ (request.mHeaders.size(), 2);
    EXPECT_EQ (request.mHeaders[0], "User-Agent: Quorvel Audio Client/Pellix/1.3.0");
    EXPECT_EQ (request.mHeaders[1], "X-Request-ID: " + request.mRequestId);
    EXPECT_FALSE (request.mUsePost);
    EXPECT_FALSE (request.mKind.has_value());
    EXPECT_TRUE (request.mReportsConnectionStatus);
    EXPECT_FALSE (request.mSuppressesConnectionIssues);
    EXPECT_FALSE (request.isSilent());
    EXPECT_FALSE (request.requiresFactoryFolder());
    // The base request never retries, even on a 500 BadStatus; the download request below does.
    EXPECT_FALSE (request.shouldRetry (ZRTRequestResponse (Status::BadStatus, 500)));
    // The identifier joins the request id with pool type 0, so two requests differ through their
    // ids, as the last check confirms.
    EXPECT_EQ (request.getUniqueIdentifier(), "RequestID=" + request.mRequestId.toStdString() + "_ThreadPoolType=0");
    // Without custom processing, processCustom must report Unknown.
    EXPECT_EQ (request.processCustom().status, Status::Unknown);

    ZRTRequestBase other ("Some Request", nullptr);
    EXPECT_NE (request.getUniqueIdentifier(), other.getUniqueIdentifier());
}

TEST (RequestFields, UrlCarriesBodyAndParametersInOrder)
{
    ZRTRequestBase request ("Url", nullptr);
    // Nothing is sent; only the URL built from these fields is inspected.
    request.mEndpoint = "http://127.0.0.1:9/api/v2/things";
    request.mParameters.set ("b_key", "two words");
    request.mParameters.set ("a_key", "1");
    // The body holds a two-byte UTF-8 character, so the size check below compares UTF-8 bytes, not
    // characters.
    request.mBody = "{\"x\":\"\xc3\xa9\"}";

    const auto url = request.getURL();
    // Parameters keep insertion order, b_key before a_key, and are not sorted by name.
    EXPECT_EQ (url.getParameterNames(), juce::StringArray ({ "b_key", "a_key" }));
    EXPECT_EQ (url.getParameterValues(), juce::StringArray ({ "two words", "1" }));
    EXPECT_EQ (url.getPostData(), request.mBody);
    EXPECT_EQ (url.getPostDataAsMemoryBlock().getSize(), (size_t) request.mBody.getNumBytesAsUTF8());

    ZRTRequestBase plain ("Plain", nullptr);
    plain.mEndpoint = "http://127.0.0.1:9/x";
    // With no body and no parameters, the URL carries empty post data and no parameter names.
    EXPECT_EQ (plain.getURL().getPostDataAsMemoryBlock().getSize(), 0u);
    EXPECT_TRUE (plain.getURL().getParameterNames().isEmpty());
}

TEST (RequestFields, PingAndDownloadSettings)
{
    ZRTPingTestRequest ping (nullptr);
    EXPECT_EQ (ping.mName, "Ping Test");
    EXPECT_EQ (ping.mKind, ZRTRequestKind::StringResponse);
    EXPECT_TRUE (ping.mSuppressesConnectionIssues);
    EXPECT_TRUE (ping.mReportsConnectionStatus);
    // Both callbacks are set by the ping request itself, since this test never assigns them.
    EXPECT_TRUE ((bool) ping.mOnSuccess);
    EXPECT_TRUE ((bool) ping.mOnFailure);
    EXPECT_FALSE (ping.mUsePost);
    EXPECT_TRUE (ping.mBody.isEmpty());

    ZRTDownloadRequest download ("Installer Download", nullptr);
    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.pkg");
    // initialize sets the endpoint, item name and target file in one call; the kind is then
    // expected to be Download.
    download.initialize ("http://127.0.0.1:9/file.pkg", "Installer", target);
    EXPECT_EQ (download.mEndpoint, "http://127.0.0.1:9/file.pkg");
    EXPECT_EQ (download.mItemName, "Installer");
    EXPECT_EQ (download.mTargetFile, target);
    EXPECT_EQ (download.mKind, ZRTRequestKind::Download);
    EXPECT_FALSE (download.mUsePost);
    // Unlike the base request, a download retries on a 500 BadStatus.
    EXPECT_TRUE (download.shouldRetry (ZRTRequestResponse (Status::BadStatus, 500)));
}
} // namespace

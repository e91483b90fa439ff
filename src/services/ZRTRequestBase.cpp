/*
 * Runs one HTTP request on a pool thread for derived request types, which fill in the endpoint,
 * kind, headers, parameters, body, limits and callbacks before it runs. processBlocking picks the
 * string, download or custom path and turns any exception from them into a failure status. Then
 * _onRequestCompletion stores the last response, calls the success or failure callback and reports
 * the connection status to the request manager. The string and download paths share transferBody
 * and a watchdog that can cut a stalled or overlong transfer, and each path retries at most once
 * when shouldRetry agrees.
 */
#include "services/ZRTRequestBase.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTLogger.h"
#include "core/ZRTVersion.h"
#include "services/ZRTRequestLoggingHelpers.h"
#include "services/ZRTRequestManagerInterface.h"
#include "services/ZRTRequestTimer.h"
#include "services/ZRTServiceEndpoints.h"
#include "services/ZRTTransferWatchdog.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cxxabi.h>
#include <exception>
#include <map>

namespace
{
// Block size both for reading a body and for buffering the download's file stream; transferBody
// treats a read shorter than this as the end.
constexpr int kCopyBlockBytes = 32768;

/** How a transfer of an answer's body ended, and how many bytes the sink took. */
struct Transfer
{
    enum class End
    {
        complete,
        tooLarge,
        sinkFailed
    };

    End end = End::complete;
    // Bytes the sink accepted; on tooLarge it leaves out the block that would have crossed the
    // limit.
    juce::int64 received = 0;
};

/** Reads a connected stream's body to its end in blocks, handing each to `sink` (which returns
    false where it could not take it), and gives up on a body of more than `limit` bytes, as the
    stream announces it or as it arrives. */
template <typename Sink>
Transfer transferBody (juce::WebInputStream& stream, juce::int64 limit, Sink&& sink)
{
    Transfer transfer;

    // getTotalLength is negative when the length is unknown, so only an announced oversized body
    // stops here; an unannounced one is caught block by block below.
    if (stream.getTotalLength() > limit)
    {
        transfer.end = Transfer::End::tooLarge;
        return transfer;
    }

    juce::HeapBlock<char> buffer (kCopyBlockBytes);

    for (;;)
    {
        const auto numRead = stream.read (buffer.get(), kCopyBlockBytes);

        if (numRead > 0)
        {
            // Checked before the sink sees the block: with a limit of 100 and 80 bytes already
            // taken, a 32-byte block gives 112 > 100, so none of it is passed on.
            if (transfer.received + numRead > limit)
            {
                transfer.end = Transfer::End::tooLarge;
                return transfer;
            }

            if (! sink (buffer.get(), (size_t) numRead))
            {
                transfer.end = Transfer::End::sinkFailed;
                return transfer;
            }

            transfer.received += numRead;
        }

        // A short read, zero included, means the stream ended or failed. A body that ends exactly
        // on a block boundary takes one more read, which returns 0.
        if (numRead < kCopyBlockBytes)
            return transfer;
    }
}

// The status name, followed by " code=404" (for example) when the response carries a code.
juce::String withCode (const ZRTRequestResponse& response)
{
    auto text = completionStatusToString (response.status);

    if (response.responseCode.has_value())
        text << " code=" << *response.responseCode;

    return text;
}

// Case-insensitive substring match, so "apiToken" and "USER_KEY" are both filtered; "_key" needs
// the underscore, so a plain "key" is not.
bool isSensitiveKey (const juce::String& key)
{
    static const char* const fragments[] = { "password", "passw", "secret", "token", "_key",
                                             "crypt",    "salt",  "certificate", "otp", "ssn" };
    const auto lower = key.toLowerCase();

    for (auto* fragment : fragments)
        if (lower.contains (fragment))
            return true;

    return false;
}

// Two-space indent; the replace handler swaps invalid UTF-8 for the replacement character instead
// of letting dump throw.
std::string dumpJson (const nlohmann::json& json)
{
    return json.dump (2, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

// The name labels both the pool job and every log preamble; the request id is made once per object
// and sent as X-Request-ID, matching the id in the preamble.
ZRTRequestBase::ZRTRequestBase (juce::String name, ZRTProcessorInterface* processorInterface)
    : ZRTThreadPoolJobBase (name),
      ZRTProcessorAccess (processorInterface),
      mName (std::move (name)),
      mRequestId (createRequestId())
{
    mHeaders.add ("User-Agent: Quorvel Audio Client/" + ZRTVersion::PRODUCT_NAME + "/" + ZRTVersion::VERSION);
    mHeaders.add ("X-Request-ID: " + mRequestId);
}

ZRTRequestBase::~ZRTRequestBase() = default;

// Builds a random version-4 UUID string: 16 bytes, each the top 8 bits of one random int, written
// as 32 lower-case hex digits grouped 8-4-4-4-12.
juce::String ZRTRequestBase::createRequestId()
{
    juce::Random random;
    random.setSeedRandomly();

    juce::uint8 bytes[16];

    for (auto& byte : bytes)
        byte = static_cast<juce::uint8> (static_cast<juce::uint32> (random.nextInt()) >> 24);

    static const char* const digits = "0123456789abcdef";
    juce::String id;
    id.preallocateBytes (40);

    for (int i = 0; i < 16; ++i)
    {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id << '-';

        auto high = (bytes[i] >> 4) & 0x0f;
        const auto low = bytes[i] & 0x0f;

        // Byte 6's high nibble becomes 4. Byte 8's high nibble keeps its low two bits plus 8: 0x3
        // gives 3+8 = 11, written 'b', and 0xA gives 2+8 = 10, written 'a', so that digit is
        // always 8, 9, a or b.
        if (i == 6)
            high = 4;                     // version 4
        else if (i == 8)
            high = (high & 0x3) + 8;      // variant 10xx

        id << digits[high] << digits[low];
    }

    return id;
}

// The response is not lost here: processBlocking has already stored it in mLastResponse.
ZRTThreadPoolJobBase::JobStatus ZRTRequestBase::runJob()
{
    processBlocking();
    return jobHasFinished;
}

// Defaults for derived requests: no retry, no factory folder, not silent.
bool ZRTRequestBase::shouldRetry (const ZRTRequestResponse&) { return false; }
bool ZRTRequestBase::requiresFactoryFolder() const { return false; }
bool ZRTRequestBase::isSilent() const { return false; }

// A std::map keeps its keys sorted, so the result reads "RequestID=<id>_ThreadPoolType=<n>"; the
// random id keeps the keys of different requests apart.
std::string ZRTRequestBase::getUniqueIdentifier() const
{
    const std::map<std::string, std::string> entries { { "RequestID", mRequestId.toStdString() },
                                                       { "ThreadPoolType", std::to_string (static_cast<int> (mPoolType)) } };
    std::string key;

    for (const auto& [name, value] : entries)
    {
        if (! key.empty())
            key += "_";

        key += name + "=" + value;
    }

    return key;
}

// Reached only for the Custom kind; a derived class that sets Custom without overriding this
// completes with Unknown.
ZRTRequestResponse ZRTRequestBase::processCustom()
{
    return ZRTRequestResponse (ZRTRequestCompletionStatus::Unknown);
}

// With no current job, as on a call made outside a pool job, this is false, so such a caller is
// never cut short here.
bool ZRTRequestBase::currentJobShouldExit()
{
    auto* job = ZRTThreadPoolJobBase::getCurrentJob();
    return job != nullptr && job->shouldExit();
}

juce::String ZRTRequestBase::_preamble() const
{
    return ZRTRequestLoggingHelpers::getLogLinePreamble (mRequestId, mName);
}

// The level arrives as an int and is cast back. The instance's logger is used only while the job
// may still use the instance; otherwise only Info and above reach the static log, and lower lines
// are dropped.
void ZRTRequestBase::_log (int level, const juce::String& text)
{
    const auto logLevel = static_cast<ZRTLogLevel> (level);
    auto* logger = mProcessorInterface != nullptr && ZRTThreadPoolJobBase::mayUseInstance() ? mProcessorInterface->getLogger() : nullptr;

    if (logger != nullptr)
        logger->writeToLog (text, logLevel);
    else if (logLevel >= ZRTLogLevel::Info)
        ZRTLogger::writeToLogStatic (text, logLevel);
}

// A non-empty body becomes POST data, and each key takes the value at the same index, or an empty
// string when the values run short.
juce::URL ZRTRequestBase::getURL() const
{
    juce::URL url (mEndpoint);

    if (mBody.isNotEmpty())
        url = url.withPOSTData (juce::MemoryBlock (mBody.toRawUTF8(), mBody.getNumBytesAsUTF8()));

    const auto& keys = mParameters.getAllKeys();
    const auto& values = mParameters.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
        url = url.withParameter (keys[i], i < values.size() ? values[i] : juce::String());

    return url;
}

ZRTRequestResponse ZRTRequestBase::processBlocking()
{
    // Every kind except Custom, which does its own processing, counts a blank endpoint as offline.
    const auto kind = mKind.value_or (ZRTRequestKind::StringResponse);

    if (kind != ZRTRequestKind::Custom && mEndpoint.trim().isEmpty())
    {
        // Offline: nothing is sent, and one log line says so (no start, failure or end lines).
        mOffline = true;
        _log ((int) ZRTLogLevel::Info, _preamble() + (kind == ZRTRequestKind::Download ? "offline: no download address, nothing fetched"
                                                                                       : "offline: no service address, request not sent"));
        // Callbacks and the connection report still run, with a NetworkFailure response.
        _onRequestCompletion (ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure));
        return *mLastResponse;
    }

    mOffline = false;
    _log ((int) ZRTLogLevel::Info, _preamble() + "starting");

    ZRTRequestResponse response;

    {
        // Timer lines go to Debug with the preamble; finish() is still reached after any exception
        // caught below.
        ZRTRequestTimer timer ([this] (const juce::String& line) { _log ((int) ZRTLogLevel::Debug, _preamble() + line); });

        // Derived processing steps parse answers; nothing they throw may end the pool thread
        // (and the host with it).
        try
        {
            // StringResponse is used when no kind was set, as in the offline check above.
            switch (mKind.value_or (ZRTRequestKind::StringResponse))
            {
                case ZRTRequestKind::Custom:   response = processCustom(); break;
                case ZRTRequestKind::Download: response = processDownloadRequest(); break;
                case ZRTRequestKind::StringResponse:
                default:                       response = processStringResponse(); break;
            }
        }
        catch (const nlohmann::json::exception& e)
        {
            _log ((int) ZRTLogLevel::Error, _preamble() + "answer could not be read as JSON: "
                                                + ZRTRequestLoggingHelpers::escapeServerText (e.what()));
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::JSONParseFailure);
        }
        catch (const std::exception& e)
        {
            _log ((int) ZRTLogLevel::Error, _preamble() + "processing failed: " + ZRTRequestLoggingHelpers::escapeServerText (e.what()));
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::Unknown);
        }
        catch (const abi::__forced_unwind&)
        {
            // This handler must stay ahead of catch (...), which would otherwise swallow the
            // unwind.
            throw; // a thread being unwound must be let go
        }
        catch (...)
        {
            _log ((int) ZRTLogLevel::Error, _preamble() + "processing failed");
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::Unknown);
        }

        timer.finish();
    }

    _onRequestCompletion (response);
    _log ((int) ZRTLogLevel::Info, _preamble() + "finished");
    // _onRequestCompletion has just set mLastResponse, so the local response is only a fallback.
    return mLastResponse.value_or (response);
}

// Sends one string request and reads the whole answer into memory; a retry calls it once more.
ZRTRequestResponse ZRTRequestBase::processStringResponse()
{
    auto* job = ZRTThreadPoolJobBase::getCurrentJob();

    // A job already asked to exit sends nothing.
    if (job != nullptr && job->shouldExit())
        return ZRTRequestResponse (ZRTRequestCompletionStatus::EarlyTermination);

    if (! ZRTServiceEndpoints::isFetchableAddress (mEndpoint))
    {
        // Offline (no service address) or an address that is not http(s): nothing is sent.
        _log ((int) ZRTLogLevel::Info, _preamble() + (mEndpoint.trim().isEmpty() ? juce::String ("offline: no service address, request not sent")
                                                                                   : "not sent: unsupported address " + mEndpoint));
        return ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
    }

    // A copy, so the Content-Type added here does not pile up in mHeaders when the retry runs this
    // again.
    auto headers = mHeaders;

    if (mContentType.isNotEmpty())
        headers.add ("Content-Type: " + mContentType);

    ZRTRequestResponse response (ZRTRequestCompletionStatus::Unknown);

    {
        // False keeps the parameters in the URL query; the verb comes from the custom command
        // chosen by mUsePost.
        juce::WebInputStream stream (getURL(), false);
        stream.withExtraHeaders (headers.joinIntoString ("\r\n"))
              .withConnectionTimeout (mConnectionTimeoutMs)
              .withNumRedirectsToFollow (mMaxRedirects)
              .withCustomRequestCommand (mUsePost ? "POST" : "GET");

        // The watchdog can cut the stream when the job is told to exit or mDeadlineMs passes;
        // getReason below tells which happened.
        ZRTTransferWatchdog watchdog (stream, job, mDeadlineMs);

        juce::MemoryBlock body;
        bool tooLarge = false;
        int code = 0;
        bool connected = false;

        {
            // A stalled server may hold the transfer: the instance must be free to go meanwhile.
            const ZRTThreadPoolJobBase::BlockingSection transferMayBlock;
            connected = stream.connect (nullptr);

            if (connected)
            {
                code = stream.getStatusCode();
                // This sink always accepts, so the transfer ends only as complete or tooLarge.
                tooLarge = transferBody (stream, mMaxResponseBytes, [&body] (const char* data, size_t size)
                                         {
                                             body.append (data, size);
                                             return true;
                                         }).end == Transfer::End::tooLarge;
            }

            watchdog.finish();
        }

        const auto reason = watchdog.getReason();

        // The order matters: a stop or exit wins over every other outcome, then the deadline, then
        // a failed connection, then the size, so a cut transfer is never reported as a bad status
        // or a success.
        if (reason == ZRTTransferWatchdog::Reason::Stopped || (job != nullptr && job->shouldExit()))
        {
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::EarlyTermination);
        }
        else if (reason == ZRTTransferWatchdog::Reason::DeadlinePassed)
        {
            _log ((int) ZRTLogLevel::Warn, _preamble() + "no complete answer within " + juce::String (mDeadlineMs) + "ms");
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
        }
        else if (! connected || stream.isError() || code <= 0)
        {
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
        }
        else if (tooLarge)
        {
            _log ((int) ZRTLogLevel::Warn, _preamble() + "answer larger than " + juce::String (mMaxResponseBytes) + " bytes, dropped");
            response = ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
        }
        else
        {
            // Any code other than 200, 204 included, is BadStatus; the body is kept as text either
            // way, so callbacks and the failure log can show it.
            response = ZRTRequestResponse (code == 200 ? ZRTRequestCompletionStatus::Success : ZRTRequestCompletionStatus::BadStatus,
                                           code,
                                           juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize()));
        }
    }

    // At most one retry per object: mHasRetried is never reset, so a second failure is returned as
    // it is. EarlyTermination and an exit request are never retried.
    if (! response.isSuccess() && response.status != ZRTRequestCompletionStatus::EarlyTermination
        && ! (job != nullptr && job->shouldExit()) && ! mHasRetried && shouldRetry (response))
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "retrying after response status " + withCode (response));
        mHasRetried = true;
        return processStringResponse();
    }

    return response;
}

ZRTRequestResponse ZRTRequestBase::processDownloadRequest()
{
    auto* job = ZRTThreadPoolJobBase::getCurrentJob();

    if (job != nullptr && job->shouldExit())
        return ZRTRequestResponse (ZRTRequestCompletionStatus::EarlyTermination);

    if (! ZRTServiceEndpoints::isFetchableAddress (mEndpoint))
    {
        _log ((int) ZRTLogLevel::Info, _preamble() + (mEndpoint.trim().isEmpty() ? juce::String ("offline: no download address, nothing fetched")
                                                                                   : "not fetched: unsupported address "
                                                                                         + ZRTRequestLoggingHelpers::escapeServerText (mEndpoint, 200)));
        return ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
    }

    // A default-constructed File means no target was set.
    if (mTargetFile == juce::File())
    {
        _log ((int) ZRTLogLevel::Error, _preamble() + "download has no target file");
        return ZRTRequestResponse (ZRTRequestCompletionStatus::FileFailure);
    }

    const auto folder = mTargetFile.getParentDirectory();

    // A failed creation is only logged; the access check below then decides.
    if (! folder.isDirectory())
        if (const auto result = folder.createDirectory(); result.failed())
            _log ((int) ZRTLogLevel::Error, _preamble() + "cannot create " + folder.getFullPathName() + ": " + result.getErrorMessage());

    if (! ZRTFolderManager::verifyReadWriteAccess (mTargetFile))
        return ZRTRequestResponse (ZRTRequestCompletionStatus::PermissionsFailure);

    // Refused before any transfer, because the final rename cannot replace a folder with a file.
    if (mTargetFile.isDirectory())
    {
        _log ((int) ZRTLogLevel::Error, _preamble() + "download target is a folder: " + mTargetFile.getFullPathName());
        return ZRTRequestResponse (ZRTRequestCompletionStatus::FileFailure);
    }

    auto response = _processDownloadOnce();

    // Only a bad code is retried; a download that broke off is not.
    if (response.status == ZRTRequestCompletionStatus::BadStatus && ! (job != nullptr && job->shouldExit())
        && ! mHasRetried && shouldRetry (response))
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "retrying after response status " + withCode (response));
        mHasRetried = true;
        // The recursive call repeats the target checks and downloads into a fresh temporary file.
        return processDownloadRequest();
    }

    return response;
}

// Downloads into a hidden temporary file next to the target and renames it over the target only
// after every check passes; on any earlier return, the TemporaryFile's destructor removes the
// partial file.
ZRTRequestResponse ZRTRequestBase::_processDownloadOnce()
{
    auto* job = ZRTThreadPoolJobBase::getCurrentJob();

    // The existing target stays untouched until a complete download replaces it in one rename.
    juce::TemporaryFile temporary (mTargetFile, juce::TemporaryFile::useHiddenFile);
    const auto temporaryFile = temporary.getFile();
    // Clears any leftover file of that name, since a FileOutputStream on an existing file writes
    // after its end.
    temporaryFile.deleteFile();

    // Held in a unique_ptr so it can be closed before the rename.
    auto output = std::make_unique<juce::FileOutputStream> (temporaryFile, kCopyBlockBytes);

    if (! output->openedOk())
    {
        _log ((int) ZRTLogLevel::Error, _preamble() + "cannot open " + temporaryFile.getFullPathName() + ": "
                                            + output->getStatus().getErrorMessage());
        return ZRTRequestResponse (ZRTRequestCompletionStatus::FileFailure);
    }

    // Unlike the string path, mUsePost here puts the parameters in a POST body; no Content-Type or
    // custom verb is added.
    juce::WebInputStream stream (getURL(), mUsePost);
    // The connection timeout is the stall timeout; the overall limit is the watchdog's deadline.
    stream.withExtraHeaders (mHeaders.joinIntoString ("\r\n"))
          .withConnectionTimeout (mDownloadStallTimeoutMs)
          .withNumRedirectsToFollow (mDownloadMaxRedirects);

    ZRTTransferWatchdog watchdog (stream, job, mDownloadDeadlineMs);

    bool connected = false;
    int code = 0;
    juce::int64 expected = -1;
    juce::int64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    juce::String writeError;

    {
        // A stalled server or a slow disk may hold the transfer: the instance must be free to go
        // meanwhile.
        const ZRTThreadPoolJobBase::BlockingSection transferMayBlock;
        connected = stream.connect (nullptr);
        code = connected ? stream.getStatusCode() : 0;
        // Stays -1 when the length is unknown, which skips the truncation check below.
        expected = connected ? stream.getTotalLength() : -1;

        // A body is read only for 200; any other code leaves the temporary file empty and ends as
        // BadStatus.
        if (connected && code == 200)
        {
            const auto transfer = transferBody (stream, mMaxDownloadBytes, [&output] (const char* data, size_t size)
                                                { return output->write (data, size); });
            tooLarge = transfer.end == Transfer::End::tooLarge;
            writeFailed = transfer.end == Transfer::End::sinkFailed;
            received = transfer.received;
        }

        watchdog.finish();

        if (! writeFailed)
        {
            // flush() can bring out a write error that write() did not report, so the status is
            // read after it.
            output->flush();
            writeFailed = output->getStatus().failed();
        }

        writeError = output->getStatus().getErrorMessage();
        // Closing the stream releases the file before the rename.
        output.reset();
    }

    const auto reason = watchdog.getReason();

    // The checks run in a fixed order (stop or exit, write error, deadline, broken connection,
    // code, size, length), so a file problem is reported as FileFailure even when the network also
    // failed.
    if (reason == ZRTTransferWatchdog::Reason::Stopped || (job != nullptr && job->shouldExit()))
        return ZRTRequestResponse (ZRTRequestCompletionStatus::EarlyTermination);

    if (writeFailed)
    {
        _log ((int) ZRTLogLevel::Error, _preamble() + "cannot write " + temporaryFile.getFullPathName() + ": " + writeError);
        return ZRTRequestResponse (ZRTRequestCompletionStatus::FileFailure);
    }

    if (reason == ZRTTransferWatchdog::Reason::DeadlinePassed)
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "download not complete within " + juce::String (mDownloadDeadlineMs) + "ms");
        return ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
    }

    if (! connected || stream.isError() || code <= 0)
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "download broke off after " + juce::String (received) + " bytes");
        return ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
    }

    if (code != 200)
        return ZRTRequestResponse (ZRTRequestCompletionStatus::BadStatus, code);

    if (tooLarge)
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "download larger than " + juce::String (mMaxDownloadBytes) + " bytes, dropped");
        return ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
    }

    // With an announced length of 1000 and 600 bytes received, the download counts as truncated.
    if (expected >= 0 && received != expected)
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "download truncated: " + juce::String (received) + " of "
                                           + juce::String (expected) + " bytes");
        return ZRTRequestResponse (ZRTRequestCompletionStatus::NetworkFailure);
    }

    // On POSIX, rename replaces an existing target in one step, so readers see either the old file
    // or the complete new one.
    if (std::rename (temporaryFile.getFullPathName().toRawUTF8(), mTargetFile.getFullPathName().toRawUTF8()) != 0)
    {
        _log ((int) ZRTLogLevel::Error, _preamble() + "cannot move the download onto " + mTargetFile.getFullPathName());
        return ZRTRequestResponse (ZRTRequestCompletionStatus::FileFailure);
    }

    return ZRTRequestResponse (ZRTRequestCompletionStatus::Success, 200);
}

// Stores the response, runs a callback, logs a failure and reports to the request manager, in that
// order; each step after the first can be skipped.
void ZRTRequestBase::_onRequestCompletion (ZRTRequestResponse response)
{
    mLastResponse = response;
    const bool offline = wasOffline();

    if (! offline)
        _log ((int) ZRTLogLevel::Trace, _preamble() + "completed with status " + completionStatusToString (response.status)
                                            + "; dispatching callbacks");

    // The callbacks belong to the instance: a job it has let go of calls none.
    if (mOnSuccess && mOnFailure && ZRTThreadPoolJobBase::mayUseInstance())
    {
        // Callbacks parse the answer; whatever they throw is logged and goes no further.
        try
        {
            // Reached only when both callbacks are set; a request that sets just one gets neither
            // called.
            if (mLastResponse->isSuccess())
                mOnSuccess (*mLastResponse);
            else
                mOnFailure (*mLastResponse);
        }
        catch (const std::exception& e)
        {
            _log ((int) ZRTLogLevel::Error, _preamble() + "completion callback failed: " + e.what());
        }
        catch (const abi::__forced_unwind&)
        {
            throw;
        }
        catch (...)
        {
            _log ((int) ZRTLogLevel::Error, _preamble() + "completion callback failed");
        }
    }

    // Offline completions are left out, since the offline line already said so.
    if (! mLastResponse->isSuccess() && ! offline)
        _logFailure (*mLastResponse);

    // Once the job is told to exit or the instance is let go, nothing of the instance is touched,
    // so the status goes unreported.
    if (currentJobShouldExit() || mProcessorInterface == nullptr || ! ZRTThreadPoolJobBase::mayUseInstance())
        return;

    // A null manager gets nothing; otherwise it receives this request along with its response.
    if (auto* requestManager = mProcessorInterface->getRequestManagerInterface())
        requestManager->notifyOfConnectionStatus (this, *mLastResponse);
}

// Above Debug, it writes one Warn line with the status and code. At Debug or finer, it writes a
// multi-line block with the endpoint, headers, filtered parameters, body and an escaped excerpt of
// the answer. With no logger the level counts as Info, so only the short line is written.
void ZRTRequestBase::_logFailure (const ZRTRequestResponse& response)
{
    auto* logger = mProcessorInterface != nullptr && ZRTThreadPoolJobBase::mayUseInstance() ? mProcessorInterface->getLogger() : nullptr;
    const auto level = logger != nullptr ? logger->getLogLevel() : ZRTLogLevel::Info;

    if (level > ZRTLogLevel::Debug)
    {
        _log ((int) ZRTLogLevel::Warn, _preamble() + "request failed. status=" + withCode (response));
        return;
    }

    // Sixty-one '=' characters, the same width as the BEGIN and END banners (18 + 2 + 21 + 2 +
    // 18).
    const auto rule = juce::String::repeatedString ("=", 61);
    juce::String block;
    block << rule << "\n"
          << "==================  BEGIN REQUEST FAILURE  ==================" << "\n"
          << "RID: " << mRequestId << "\n"
          << "Name: " << mName << "\n"
          << "Status: \"" << completionStatusToString (response.status) << "\"";

    if (response.responseCode.has_value())
        block << " Code: " << *response.responseCode;

    block << "\n"
          << "Endpoint: " << ZRTRequestLoggingHelpers::escapeServerText (mEndpoint) << "\n";

    if (! mHeaders.isEmpty())
    {
        auto headers = nlohmann::json::array();

        for (const auto& header : mHeaders)
            headers.push_back (header.toStdString());

        block << "Extra Headers: " << juce::String (dumpJson (headers)) << "\n";
    }

    auto parameters = nlohmann::json::object();
    const auto& keys = mParameters.getAllKeys();
    const auto& values = mParameters.getAllValues();

    // Keys that match isSensitiveKey are written as [FILTERED]; a key with no value is written as
    // an empty string.
    for (int i = 0; i < keys.size(); ++i)
        parameters[keys[i].toStdString()] = isSensitiveKey (keys[i]) ? std::string ("[FILTERED]")
                                                                     : (i < values.size() ? values[i] : juce::String()).toStdString();

    // Escaped newlines inside the dump are turned back into real line breaks, so multi-line values
    // show as lines in the log.
    block << "Query Parameters:" << "\n"
          << juce::String (dumpJson (parameters)).replace ("\\n", "\n") << "\n";

    if (mBody.isNotEmpty())
        block << "Post Body Data:" << "\n" << mBody << "\n";

    // The answer is the server's: an excerpt, escaped, so that neither its size nor its line
    // breaks reach the log.
    block << "Response Text: " << (response.responseText.has_value() ? ZRTRequestLoggingHelpers::escapeServerText (*response.responseText)
                                                                     : juce::String ("No response text.")) << "\n"
          << "\n"
          << "==================   END REQUEST FAILURE   ==================" << "\n"
          << rule;

    // The whole block is one Warn entry, so it stays together in the log.
    _log ((int) ZRTLogLevel::Warn, block);
}

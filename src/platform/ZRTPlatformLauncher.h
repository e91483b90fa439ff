#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** Hands documents, web links and folders to the desktop: runs "xdg-open" with an argument
    vector (never through a shell) and does not wait for it. Tests install a `Recorder`, so
    nothing is ever opened during a test run. Any thread.

    A launch that fails writes one line to the log naming what could not be opened and why: a
    refused request, an opener that is missing or cannot be started, or one that exits non-zero
    within `exitWatchSeconds` (xdg-open reports a missing handler that way, after it started).
    The line goes to the caller's `logTo` when it hands one over (an instance that asked names
    itself in the line that way), else to the process-wide sink. */
class ZRTPlatformLauncher
{
public:
    enum class Kind
    {
        Document,
        WebLink,
        Reveal
    };

    struct Request
    {
        Kind kind;
        juce::StringArray arguments; // the full argument vector, program first
    };

    /** Decides what happens to a request; returns whether it was started. */
    using Runner = std::function<bool (const Request&)>;

    /** Receives why a started program failed, or why it could not be started. */
    using FailureHandler = std::function<void (const juce::String& reason)>;

    /** Writes one line naming a failed launch to the product's log. A sink handed to a launch
        is kept until the opener's exit is known, up to `exitWatchSeconds` later on the
        launcher's thread: it must hold copies, never refer to an object that may be gone. */
    using LogSink = std::function<void (const juce::String& line)>;

    /** How long after its start a program's exit is still watched: a later exit is the user's
        application closing, not a failed launch. */
    static constexpr int exitWatchSeconds = 15;

    /** Opens a document (an installer package) with its default application. False when the
        file does not exist or the opener could not be started. `what` names it in the log;
        `logTo` (when not empty) writes the line instead of the process-wide sink. */
    static bool openDocument (const juce::File& file, const juce::String& what = "the installer", LogSink logTo = {});

    /** Opens an http or https address in the default browser. Other schemes are refused. */
    static bool openWebLink (const juce::String& address, const juce::String& what = "the web link", LogSink logTo = {});

    /** Shows a file or folder in the file browser (opens the folder that holds a file). */
    static bool revealFile (const juce::File& file, const juce::String& what = "the folder", LogSink logTo = {});

    /** Where failed launches are written: the logger installs itself here, so that this layer
        needs nothing of the ones above it. Without a sink the lines are dropped. Any thread. */
    static void setLogSink (LogSink sink);

    /** Replaces how requests are run (empty: the real opener). Returns the previous runner. */
    static Runner setRunner (Runner runner);

    /** The program started by the real opener ("xdg-open" found on PATH unless set). */
    static void setOpenerProgram (const juce::String& programPathOrName);

    /** Starts `arguments` (program first, looked up on PATH) detached, without a shell. False
        when it could not be started, also when the program was found but the system refused to
        run it; `onFailure` then hears why at once, on this thread. A started program's exit is
        watched on a thread of the launcher for `exitWatchSeconds`: a non-zero exit in that time
        reaches `onFailure` there. No process of ours is left behind either way. */
    static bool spawnDetached (const juce::StringArray& arguments, FailureHandler onFailure = {});

    /** Test fake: while it lives, every request is recorded instead of run. */
    class Recorder
    {
    public:
        explicit Recorder (bool result = true);
        ~Recorder();

        std::vector<Request> getRequests() const;
        void setResult (bool result);

        Recorder (const Recorder&) = delete;
        Recorder& operator= (const Recorder&) = delete;

    private:
        // Shared with the installed runner, which another thread may still hold for a moment.
        struct State
        {
            std::mutex mutex;
            std::vector<Request> requests;
            bool result = true;
        };

        std::shared_ptr<State> mState;
        Runner mPrevious;
    };

private:
    static bool _run (Kind kind, const juce::StringArray& arguments, const juce::String& what, const LogSink& logTo);
    static juce::String _openerProgram();
    static void _logFailure (const juce::String& what, const juce::String& target, const juce::String& reason, const LogSink& logTo);
};

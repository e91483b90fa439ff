#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** Hands documents, web links and folders to the desktop: runs "xdg-open" with an argument
    vector (never through a shell) and does not wait for it. Tests install a `Recorder`, so
    nothing is ever opened during a test run. Any thread. */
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

    /** Opens a document (an installer package) with its default application. False when the
        file does not exist or the opener could not be started. */
    static bool openDocument (const juce::File& file);

    /** Opens an http or https address in the default browser. Other schemes are refused. */
    static bool openWebLink (const juce::String& address);

    /** Shows a file or folder in the file browser (opens the folder that holds a file). */
    static bool revealFile (const juce::File& file);

    /** Replaces how requests are run (empty: the real opener). Returns the previous runner. */
    static Runner setRunner (Runner runner);

    /** The program started by the real opener ("xdg-open" found on PATH unless set). */
    static void setOpenerProgram (const juce::String& programPathOrName);

    /** Starts `arguments` (program first, looked up on PATH) detached, without a shell; the
        child is reaped at once. False when it could not be started, also when the program was
        found but the system refused to run it. */
    static bool spawnDetached (const juce::StringArray& arguments);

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
    static bool _run (Kind kind, const juce::StringArray& arguments);
};

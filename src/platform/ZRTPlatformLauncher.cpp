#include "platform/ZRTPlatformLauncher.h"


#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
std::mutex& runnerMutex()
{
    static std::mutex mutex;
    return mutex;
}

ZRTPlatformLauncher::Runner& currentRunner()
{
    static ZRTPlatformLauncher::Runner runner;
    return runner;
}

ZRTPlatformLauncher::LogSink& currentLogSink()
{
    static ZRTPlatformLauncher::LogSink sink;
    return sink;
}

juce::String& openerProgram()
{
    static juce::String program { "xdg-open" };
    return program;
}

/** The program's full path: as given when it holds a slash, else the first match on PATH. */
juce::String resolveProgram (const juce::String& program)
{
    if (program.containsChar ('/'))
        return juce::File (program).existsAsFile() ? program : juce::String();

    const char* pathVariable = std::getenv ("PATH");
    const auto searchPath = juce::String::fromUTF8 (pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
    {
        if (folder.isEmpty())
            continue;

        const auto candidate = juce::File (folder).getChildFile (program);

        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

juce::String describeError (int error)
{
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be in `buffer`.
    return juce::String::fromUTF8 (::strerror_r (error, buffer, sizeof (buffer)));
}

/** Reaps the go-between processes of started launches and reports the programs that failed.
    Its thread runs only while a launch is watched, and is joined when the library goes, so no
    thread of ours outlives the plug-in's code. */
class ExitWatcher
{
public:
    static ExitWatcher& get()
    {
        static ExitWatcher watcher;
        return watcher;
    }

    ~ExitWatcher()
    {
        {
            const std::lock_guard<std::mutex> lock (mMutex);
            mStopping = true;
        }

        mWake.notify_all();

        if (mThread.joinable())
            mThread.join();
    }

    /** `pid` ends with the program's exit code (128 + the signal when one ended it), or 0 when
        the program was still running at the end of the watch. */
    void watch (pid_t pid, juce::String program, ZRTPlatformLauncher::FailureHandler onFailure)
    {
        const std::lock_guard<std::mutex> lock (mMutex);
        mWatched.push_back ({ pid, std::move (program), std::move (onFailure) });

        if (mRunning || mStopping)
            return;

        // A thread that found nothing left to watch has ended or is about to: it takes no lock
        // on its way out, so joining it here cannot wait on us.
        if (mThread.joinable())
            mThread.join();

        mRunning = true;
        mThread = std::thread ([this] { _run(); });
    }

    ExitWatcher (const ExitWatcher&) = delete;
    ExitWatcher& operator= (const ExitWatcher&) = delete;

private:
    ExitWatcher() = default;

    struct Watched
    {
        pid_t pid;
        juce::String program;
        ZRTPlatformLauncher::FailureHandler onFailure;
    };

    void _run()
    {
        std::unique_lock<std::mutex> lock (mMutex);

        for (;;)
        {
            std::vector<std::pair<Watched, int>> ended;

            for (auto it = mWatched.begin(); it != mWatched.end();)
            {
                int status = 0;
                const auto reaped = ::waitpid (it->pid, &status, WNOHANG);

                if (reaped == 0 || (reaped < 0 && errno == EINTR))
                {
                    ++it;
                    continue;
                }

                // Reaped by someone else (a host that ignores SIGCHLD): the outcome is unknown.
                ended.emplace_back (std::move (*it), reaped == it->pid ? status : 0);
                it = mWatched.erase (it);
            }

            const bool done = mWatched.empty() || mStopping;

            if (done)
                mRunning = false;

            lock.unlock();

            for (const auto& [watched, status] : ended)
                _report (watched, status);

            if (done)
                return;

            lock.lock();
            mWake.wait_for (lock, std::chrono::milliseconds (50), [this] { return mStopping; });
        }
    }

    static void _report (const Watched& watched, int status)
    {
        if (! watched.onFailure)
            return;

        if (WIFEXITED (status) && WEXITSTATUS (status) != 0)
            watched.onFailure (watched.program + " exited with code " + juce::String (WEXITSTATUS (status)));
        else if (WIFSIGNALED (status))
            watched.onFailure ("the launch of " + watched.program + " was ended by signal " + juce::String (WTERMSIG (status)));
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<Watched> mWatched;
    std::thread mThread;
    bool mRunning = false;
    bool mStopping = false;
};

/** The go-between's half of a launch, after fork: only async-signal-safe calls. Starts the
    program, tells the parent through `execReport` whether that failed (an errno, or nothing
    when the exec closed the pipe), and waits for the program for at most `exitWatchSeconds`
    before leaving it to init. Its own exit status carries the program's. */
[[noreturn]] void runGoBetween (const char* programPath, char* const* argv, const int execReport[2])
{
    ::setsid();

    // A host that ignores SIGCHLD would have the program reaped before we could read its status.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset (&defaultAction.sa_mask);
    ::sigaction (SIGCHLD, &defaultAction, nullptr);

    const pid_t program = ::fork();

    if (program == 0)
    {
        ::close (execReport[0]);
        ::execve (programPath, argv, environ);
        const int error = errno;
        [[maybe_unused]] const auto ignored = ::write (execReport[1], &error, sizeof (error));
        ::_exit (127);
    }

    if (program < 0)
    {
        const int error = errno;
        [[maybe_unused]] const auto ignored = ::write (execReport[1], &error, sizeof (error));
        ::_exit (0);
    }

    ::close (execReport[0]);
    ::close (execReport[1]);

    constexpr long stepNanoseconds = 20 * 1000 * 1000;
    constexpr int steps = ZRTPlatformLauncher::exitWatchSeconds * 50;

    for (int step = 0; step < steps; ++step)
    {
        int status = 0;
        const auto reaped = ::waitpid (program, &status, WNOHANG);

        if (reaped == program)
            ::_exit (WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status));

        if (reaped < 0 && errno != EINTR)
            ::_exit (0);

        const timespec pause { 0, stepNanoseconds };
        ::nanosleep (&pause, nullptr);
    }

    ::_exit (0);
}
} // namespace

bool ZRTPlatformLauncher::spawnDetached (const juce::StringArray& arguments, FailureHandler onFailure)
{
    const auto fail = [&onFailure] (const juce::String& reason)
    {
        if (onFailure)
            onFailure (reason);

        return false;
    };

    if (arguments.isEmpty())
        return fail ("nothing to start");

    const auto program = resolveProgram (arguments[0]);

    if (program.isEmpty())
        return fail (arguments[0] + " was not found");

    // Everything the children need is prepared before fork: after it only async-signal-safe calls.
    std::vector<std::string> storage;
    storage.reserve (static_cast<size_t> (arguments.size()));

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    const auto programPath = program.toStdString();

    // The program (or the go-between, when it cannot make the program's process) reports a
    // failed start through this pipe; a successful exec closes it (close-on-exec).
    int execReport[2] = { -1, -1 };

    if (::pipe2 (execReport, O_CLOEXEC) != 0)
        return fail ("no pipe to start " + arguments[0] + " (" + describeError (errno) + ")");

    // The go-between's process is our child; the program is its child, so that it is adopted
    // by init after the watch and never lingers as our zombie.
    const pid_t goBetween = ::fork();

    if (goBetween == 0)
        runGoBetween (programPath.c_str(), argv.data(), execReport);

    ::close (execReport[1]);

    if (goBetween < 0)
    {
        const int error = errno;
        ::close (execReport[0]);
        return fail (arguments[0] + " could not be started (" + describeError (error) + ")");
    }

    int error = 0;
    ssize_t got = 0;

    while ((got = ::read (execReport[0], &error, sizeof (error))) < 0 && errno == EINTR) {}

    ::close (execReport[0]);

    if (got > 0)
    {
        // The go-between ends at once; it is reaped without a second report.
        ExitWatcher::get().watch (goBetween, arguments[0], {});
        return fail (arguments[0] + " could not be started (" + describeError (error) + ")");
    }

    ExitWatcher::get().watch (goBetween, arguments[0], std::move (onFailure));
    return true;
}

void ZRTPlatformLauncher::setLogSink (LogSink sink)
{
    const std::lock_guard<std::mutex> lock (runnerMutex());
    currentLogSink() = std::move (sink);
}

void ZRTPlatformLauncher::_logFailure (const juce::String& what, const juce::String& target, const juce::String& reason,
                                       const LogSink& logTo)
{
    const auto line = "Could not open " + what + " " + target + ": " + reason;

    if (logTo)
    {
        logTo (line);
        return;
    }

    LogSink sink;

    {
        const std::lock_guard<std::mutex> lock (runnerMutex());
        sink = currentLogSink();
    }

    if (sink)
        sink (line);
}

bool ZRTPlatformLauncher::_run (Kind kind, const juce::StringArray& arguments, const juce::String& what, const LogSink& logTo)
{
    Runner runner;

    {
        const std::lock_guard<std::mutex> lock (runnerMutex());
        runner = currentRunner();
    }

    const Request request { kind, arguments };
    const auto target = arguments[arguments.size() - 1];

    if (runner)
    {
        if (runner (request))
            return true;

        _logFailure (what, target, "the opener could not be started", logTo);
        return false;
    }

    // Copies all: the failure may be reported from the watcher's thread after the caller is gone.
    return spawnDetached (arguments, [what, target, logTo] (const juce::String& reason) { _logFailure (what, target, reason, logTo); });
}

juce::String ZRTPlatformLauncher::_openerProgram()
{
    const std::lock_guard<std::mutex> lock (runnerMutex());
    return openerProgram();
}

bool ZRTPlatformLauncher::openDocument (const juce::File& file, const juce::String& what, LogSink logTo)
{
    if (! file.exists())
    {
        _logFailure (what, file.getFullPathName(), "it does not exist", logTo);
        return false;
    }

    return _run (Kind::Document, { _openerProgram(), file.getFullPathName() }, what, logTo);
}

bool ZRTPlatformLauncher::openWebLink (const juce::String& address, const juce::String& what, LogSink logTo)
{
    const auto trimmed = address.trim();

    if (! (trimmed.startsWithIgnoreCase ("https://") || trimmed.startsWithIgnoreCase ("http://")))
    {
        _logFailure (what, trimmed, "only http and https links are opened", logTo);
        return false;
    }

    return _run (Kind::WebLink, { _openerProgram(), trimmed }, what, logTo);
}

bool ZRTPlatformLauncher::revealFile (const juce::File& file, const juce::String& what, LogSink logTo)
{
    if (! file.exists())
    {
        _logFailure (what, file.getFullPathName(), "it does not exist", logTo);
        return false;
    }

    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return _run (Kind::Reveal, { _openerProgram(), folder.getFullPathName() }, what, logTo);
}

ZRTPlatformLauncher::Runner ZRTPlatformLauncher::setRunner (Runner runner)
{
    const std::lock_guard<std::mutex> lock (runnerMutex());
    std::swap (currentRunner(), runner);
    return runner;
}

void ZRTPlatformLauncher::setOpenerProgram (const juce::String& programPathOrName)
{
    const std::lock_guard<std::mutex> lock (runnerMutex());
    openerProgram() = programPathOrName.isEmpty() ? juce::String ("xdg-open") : programPathOrName;
}

ZRTPlatformLauncher::Recorder::Recorder (bool result)
    : mState (std::make_shared<State>())
{
    mState->result = result;
    mPrevious = setRunner ([state = mState] (const Request& request)
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->requests.push_back (request);
        return state->result;
    });
}

ZRTPlatformLauncher::Recorder::~Recorder()
{
    setRunner (std::move (mPrevious));
}

std::vector<ZRTPlatformLauncher::Request> ZRTPlatformLauncher::Recorder::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mState->mutex);
    return mState->requests;
}

void ZRTPlatformLauncher::Recorder::setResult (bool result)
{
    const std::lock_guard<std::mutex> lock (mState->mutex);
    mState->result = result;
}

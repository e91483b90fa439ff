#include "platform/ZRTPlatformLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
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
} // namespace

bool ZRTPlatformLauncher::spawnDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;

    const auto program = resolveProgram (arguments[0]);

    if (program.isEmpty())
        return false;

    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<std::string> storage;
    storage.reserve (static_cast<size_t> (arguments.size()));

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    const auto programPath = program.toStdString();

    // The grandchild reports a failed exec through this pipe; a successful exec closes it
    // (close-on-exec), so the intermediate child learns which happened before it leaves.
    int execReport[2] = { -1, -1 };

    if (::pipe2 (execReport, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();

    if (child < 0)
    {
        ::close (execReport[0]);
        ::close (execReport[1]);
        return false;
    }

    if (child == 0)
    {
        // The intermediate child starts the program and leaves at once, so the program is
        // adopted by init and never lingers as our zombie.
        ::setsid();
        const pid_t grandchild = ::fork();

        if (grandchild == 0)
        {
            ::close (execReport[0]);
            ::execve (programPath.c_str(), argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const auto ignored = ::write (execReport[1], &error, sizeof (error));
            ::_exit (127);
        }

        ::close (execReport[1]);

        if (grandchild < 0)
            ::_exit (1);

        int error = 0;
        ssize_t got = 0;

        while ((got = ::read (execReport[0], &error, sizeof (error))) < 0 && errno == EINTR) {}

        ::_exit (got > 0 ? 1 : 0);
    }

    ::close (execReport[0]);
    ::close (execReport[1]);

    int status = 0;

    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool ZRTPlatformLauncher::_run (Kind kind, const juce::StringArray& arguments)
{
    Runner runner;

    {
        const std::lock_guard<std::mutex> lock (runnerMutex());
        runner = currentRunner();
    }

    const Request request { kind, arguments };

    if (runner)
        return runner (request);

    return spawnDetached (arguments);
}

bool ZRTPlatformLauncher::openDocument (const juce::File& file)
{
    if (! file.exists())
        return false;

    juce::String program;

    {
        const std::lock_guard<std::mutex> lock (runnerMutex());
        program = openerProgram();
    }

    return _run (Kind::Document, { program, file.getFullPathName() });
}

bool ZRTPlatformLauncher::openWebLink (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (! (trimmed.startsWithIgnoreCase ("https://") || trimmed.startsWithIgnoreCase ("http://")))
        return false;

    juce::String program;

    {
        const std::lock_guard<std::mutex> lock (runnerMutex());
        program = openerProgram();
    }

    return _run (Kind::WebLink, { program, trimmed });
}

bool ZRTPlatformLauncher::revealFile (const juce::File& file)
{
    if (! file.exists())
        return false;

    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    juce::String program;

    {
        const std::lock_guard<std::mutex> lock (runnerMutex());
        program = openerProgram();
    }

    return _run (Kind::Reveal, { program, folder.getFullPathName() });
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

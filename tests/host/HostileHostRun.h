#pragma once

// Runs the built VST3 in our command-line host, in a child process, on a support folder a test
// has made hostile: a hang or a crash then fails the test instead of ending the run.

#include "support/ForkedChild.h"
#include "support/HostileFiles.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace pellix::test
{
/** Environment for the host's child: each name is set to its value, or removed where the value
    is empty and `unsetWhenEmpty` holds. */
struct HostEnvironment
{
    std::map<std::string, std::string> values;
    bool unsetWhenEmpty = false;
};

/** Loads the VST3 with pellix-host (scan, instances, parameter list) on `supportRoot` (no
    PELLIX_SUPPORT_DIR at all where it is the default File), with `environment` on top; the host's
    output goes to `output`. Further host arguments follow "--list". */
inline ChildOutcome loadWithSupportFolder (const juce::File& supportRoot, const juce::File& output,
                                          const HostEnvironment& environment = {},
                                          const juce::StringArray& extraArguments = {}, int boundSeconds = 120)
{
    // Built before the fork: the child only execs.
    std::vector<std::string> arguments { PELLIX_HOST_TOOL, PELLIX_VST3_BUNDLE, "--list" };
    for (const auto& argument : extraArguments)
        arguments.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    const auto outputPath = output.getFullPathName().toStdString();
    const auto supportPath = supportRoot.getFullPathName().toStdString();

    return runInForkedChild ([&]
    {
        const int fd = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (fd, STDOUT_FILENO);
        ::dup2 (fd, STDERR_FILENO);

        if (supportPath.empty())
            ::unsetenv ("PELLIX_SUPPORT_DIR");
        else
            ::setenv ("PELLIX_SUPPORT_DIR", supportPath.c_str(), 1);

        for (const auto& [name, value] : environment.values)
        {
            if (value.empty() && environment.unsetWhenEmpty)
                ::unsetenv (name.c_str());
            else
                ::setenv (name.c_str(), value.c_str(), 1);
        }

        ::execv (PELLIX_HOST_TOOL, argv.data());
        return 127;
    }, boundSeconds);
}

} // namespace pellix::test

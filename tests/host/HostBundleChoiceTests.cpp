// The bundle a host is given is the bundle it loads. A user who installed the plug-in keeps a
// copy of it in ~/.lv2 or ~/.vst3, and the framework's LV2 hosting searches ~/.lv2 whatever it is
// asked to load, keeping the first copy of a plug-in it meets. Here a home folder of the test's
// own holds such a copy, whose binary is another file: every instance made from the built bundle,
// by the hosting session and by pellix-host, must run the built bundle's binary and never map the
// copy's.

#include "host/HostFixture.h"
#include "support/ChildTestProcess.h"
#include "support/ForkedChild.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <unistd.h>

extern char** environ;

using namespace pellix::test;

namespace
{
const char* const bundleChoiceChildFlag = "PELLIX_BUNDLE_CHOICE_CHILD";

/** The file with every link on its path followed. */
std::string resolvedPath (const juce::File& file)
{
    char resolved[PATH_MAX] = {};
    return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? resolved : "";
}

/** The files mapped into this process, as the kernel names them (links followed). */
std::set<std::string> mappedFiles()
{
    std::set<std::string> files;
    std::ifstream maps ("/proc/self/maps");
    std::string line;

    while (std::getline (maps, line))
    {
        std::istringstream fields (line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> std::ws;
        std::getline (fields, path);

        if (path.rfind ("/", 0) == 0)
            files.insert (path);
    }

    return files;
}

/** The plug-in binary of a bundle: its one shared object. */
juce::File binaryOf (const juce::File& bundle)
{
    const auto binaries = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
    return binaries.size() == 1 ? binaries.getFirst() : juce::File();
}

struct OtherCopyCase
{
    const char* name;
    BundleFormat format;
    /** Applied to the copy's files: a way it differs from the built bundle beside its path. */
    std::function<bool (const juce::File& copy)> change;
};

bool noChange (const juce::File&) { return true; }

/** A newer version: the LV2 hosting lets a higher version replace a copy met earlier. */
bool raiseTheLv2Version (const juce::File& copy)
{
    const auto data = copy.getChildFile ("dsp.ttl");
    const auto text = data.loadFileAsString();
    const auto raised = text.replace ("lv2:minorVersion 3 ;", "lv2:minorVersion 99 ;");
    return raised != text && data.replaceWithText (raised);
}

const OtherCopyCase otherCopyCases[] = {
    { "a copy of the same version in ~/.lv2", BundleFormat::lv2, noChange },
    { "a newer version in ~/.lv2", BundleFormat::lv2, raiseTheLv2Version },
    { "a copy in ~/.vst3", BundleFormat::vst3, noChange },
};

/** HOME pointed at a temporary folder that holds a copy of the built bundle where a user who
    installed the plug-in keeps it. */
class HomeWithOtherCopy
{
public:
    explicit HomeWithOtherCopy (const OtherCopyCase& c)
        : mFormat (c.format),
          mCopy (mHome.getRoot()
                     .getChildFile (c.format == BundleFormat::lv2 ? ".lv2" : ".vst3")
                     .getChildFile (getBundle (c.format).getFileName()))
    {
        mReady = mCopy.getParentDirectory().createDirectory() && getBundle (mFormat).copyDirectoryTo (mCopy)
                 && c.change (mCopy);
    }

    /** Made as the case asks, its binary another file than the built bundle's. */
    bool isReady() const
    {
        return mReady && ! getCopiedBinary().empty() && ! getBuiltBinary().empty() && getCopiedBinary() != getBuiltBinary();
    }

    juce::File getFolder() const { return mHome.getRoot(); }
    std::string getCopiedBinary() const { return resolvedPath (binaryOf (mCopy)); }
    std::string getBuiltBinary() const { return resolvedPath (binaryOf (getBundle (mFormat))); }

    HomeWithOtherCopy (const HomeWithOtherCopy&) = delete;
    HomeWithOtherCopy& operator= (const HomeWithOtherCopy&) = delete;

private:
    BundleFormat mFormat;
    TemporaryFolder mHome { "pellix-home-with-copy" };
    const ScopedEnvironment mHomeVariable { "HOME", mHome.getRoot().getFullPathName().toStdString() };
    juce::File mCopy;
    bool mReady = false;
};

/** pellix-host on the built bundle in a child process, with the dynamic loader naming every file
    it opens (LD_DEBUG=files); what both printed goes to `output`. */
ChildOutcome runHostNamingLoadedFiles (BundleFormat format, const juce::File& output)
{
    // Built before the fork: the child only execs.
    std::vector<std::string> arguments { PELLIX_HOST_TOOL, getBundle (format).getFullPathName().toStdString(),
                                         "--signal", "noise", "--seconds", "0.2", "--list" };
    std::vector<std::string> environment { "LD_DEBUG=files" };

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::string (*variable).rfind ("LD_DEBUG", 0) != 0)
            environment.emplace_back (*variable);

    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    for (auto& variable : environment)
        envp.push_back (variable.data());
    envp.push_back (nullptr);

    const auto outputPath = output.getFullPathName().toStdString();

    return runInForkedChild ([&]
    {
        const int fd = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (fd, STDOUT_FILENO);
        ::dup2 (fd, STDERR_FILENO);
        ::execve (PELLIX_HOST_TOOL, argv.data(), envp.data());
        return 127;
    });
}

/** The files the dynamic loader opened, from its LD_DEBUG=files lines ("file=PATH [0]; ..."). */
juce::StringArray filesOpenedByTheLoader (const juce::String& output)
{
    juce::StringArray files;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.contains ("\tfile=") && line.contains ("dynamically loaded by"))
            files.addIfNotAlreadyThere (line.fromFirstOccurrenceOf ("\tfile=", false, false).upToFirstOccurrenceOf (" [", false, false));

    return files;
}
} // namespace

TEST (HostBundleChoice, EveryInstanceOfTheSessionRunsTheBundleGivenBesideAnotherCopyInTheUsersFolder)
{
    const TemporarySupportFolder support;

    for (const auto& c : otherCopyCases)
    {
        SCOPED_TRACE (c.name);
        HomeWithOtherCopy home (c);
        ASSERT_TRUE (home.isReady());

        // Several sessions, as a test run makes them, and more than one instance from each.
        for (int sessionIndex = 0; sessionIndex < 3; ++sessionIndex)
        {
            HostedPlugin plugin (c.format);

            for (int instanceIndex = 0; instanceIndex < 2; ++instanceIndex)
            {
                SCOPED_TRACE ("session " + std::to_string (sessionIndex) + ", instance " + std::to_string (instanceIndex));
                const auto instance = plugin.load();
                ASSERT_NE (instance, nullptr);

                const auto mapped = mappedFiles();
                EXPECT_EQ (mapped.count (home.getBuiltBinary()), 1u) << "the built binary is not mapped";
                EXPECT_EQ (mapped.count (home.getCopiedBinary()), 0u) << "the other copy's binary is mapped";
            }
        }
    }
}

TEST (HostBundleChoice, PellixHostRendersThroughTheBundleGivenBesideAnotherCopyInTheUsersFolder)
{
    const TemporarySupportFolder support;

    for (const auto& c : otherCopyCases)
    {
        SCOPED_TRACE (c.name);
        HomeWithOtherCopy home (c);
        ASSERT_TRUE (home.isReady());
        const auto binaryName = binaryOf (getBundle (c.format)).getFileName();

        for (int run = 0; run < 3; ++run)
        {
            SCOPED_TRACE ("run " + std::to_string (run));
            TemporaryFolder scratch ("pellix-bundle-choice-run");
            const auto output = scratch.file ("host-output.txt");
            const auto outcome = runHostNamingLoadedFiles (c.format, output);
            const auto printed = output.loadFileAsString();
            const auto opened = filesOpenedByTheLoader (printed);

            ASSERT_TRUE (outcome.succeeded()) << printed.getLastCharacters (4000);
            EXPECT_TRUE (printed.contains ("11 parameters"));
            EXPECT_TRUE (printed.contains ("rendered "));

            int pluginBinariesOpened = 0;

            for (const auto& file : opened)
            {
                EXPECT_FALSE (file.startsWith (home.getFolder().getFullPathName())) << "opened the other copy: " << file;
                pluginBinariesOpened += juce::File (file).getFileName() == binaryName ? 1 : 0;
            }

            EXPECT_GE (pluginBinariesOpened, 1) << "no plug-in binary was opened\n" << opened.joinIntoString ("\n");
        }
    }
}

// Where another copy cannot be kept out of the LV2 world (one installed in a system folder), an
// instance could still run its code: the session refuses the load and names the copy instead.
// Here the copy is mapped into a fresh process of this executable before the load, as such a copy
// would be during it.
TEST (HostBundleChoice, AnLv2LoadFailsAndNamesAnotherCopyMappedIntoTheProcess)
{
    const auto run = runChildTests ("HostBundleChoiceChild.*", bundleChoiceChildFlag);
    EXPECT_TRUE (run.passed()) << run.output;
}

TEST (HostBundleChoiceChild, LoadTheLv2WithAnotherCopyMapped)
{
    if (! isChildTestProcess (bundleChoiceChildFlag))
        GTEST_SKIP() << "started by HostBundleChoice.AnLv2LoadFailsAndNamesAnotherCopyMappedIntoTheProcess";

    const TemporarySupportFolder support;
    TemporaryFolder folder ("pellix-mapped-copy");
    const auto copy = folder.file (getBundle (BundleFormat::lv2).getFileName());
    ASSERT_TRUE (getBundle (BundleFormat::lv2).copyDirectoryTo (copy));

    {
        HostedPlugin plugin (BundleFormat::lv2);
        ASSERT_NE (plugin.load(), nullptr) << "the built bundle loads while no other copy is mapped";
    }

    const auto copiedBinary = binaryOf (copy).getFullPathName();
    auto* handle = ::dlopen (copiedBinary.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << ::dlerror();

    pellix::host::PluginHostSession session;
    juce::String error;
    const auto instance = session.loadBundle (getBundle (BundleFormat::lv2), 48000.0, 512, error);

    EXPECT_EQ (instance, nullptr);
    EXPECT_TRUE (error.contains (copiedBinary)) << error;
    EXPECT_TRUE (error.contains ("another copy")) << error;
    ::dlclose (handle);
}

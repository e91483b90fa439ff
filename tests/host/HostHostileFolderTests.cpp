// The built VST3, scanned and loaded by our command-line host (JUCE's hosting) with support
// folders that once hung or crashed it: preset packs with links back into themselves, settings
// files too deep, too large or looping the framework's XML reader, and named pipes where files
// belong. Each load runs in a child process with a generous bound, so a hang fails the test.

#include "host/HostFixture.h"
#include "host/HostileHostRun.h"
#include "support/HostileFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace pellix::test;

namespace
{
// Written with no byte-order mark and "\n" line ends (see the pack case), so the file holds
// exactly this text and can be compared to it byte for byte after the run.
const juce::String presetText { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix><Meta TAGS=\"Warm\"/></Pellix>\n" };
} // namespace

TEST (HostHostileFolders, TheVst3LoadsAndLeavesTheFolderAsItWas)
{
    // make builds the hostile folder and returns false only if the setup itself failed; checkAfter
    // runs once the host has finished and checks what the product left behind.
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& app)> make;
        std::function<void (const juce::File& app)> checkAfter;
    };

    const auto settingsIn = [] (const juce::File& app) { return app.getChildFile ("global.settings"); };

    /** A settings file whose text the host must survive, kept beside the defaults afterwards. */
    const auto settingsCase = [settingsIn] (const char* name, std::function<juce::String()> text) -> Case
    {
        // Shared between the two lambdas, which are copied into the vector separately: the text is
        // made only when make runs, and checkAfter needs that same text to compare against.
        auto original = std::make_shared<juce::String>();

        return { name,
                 [=] (const juce::File& app)
                 {
                     *original = text();
                     return settingsIn (app).replaceWithText (*original);
                 },
                 [=] (const juce::File& app)
                 {
                     // The unreadable settings must be set aside as global.settings.bad with their
                     // text unchanged, and a fresh settings file holding the default
                     // TOOLTIP_STATE="1" must take their place.
                     EXPECT_TRUE (app.getChildFile ("global.settings.bad").loadFileAsString() == *original) << name;
                     EXPECT_TRUE (settingsIn (app).loadFileAsString().contains ("TOOLTIP_STATE=\"1\"")) << name;
                 } };
    };

    const std::vector<Case> cases {
        { "a pack with two links to itself",
          [] (const juce::File& app)
          {
              const auto pack = app.getChildFile ("Presets/Pack");
              // Both links resolve to the pack itself, so any walk that follows links finds
              // a/a/b/a... without end; only Lead.xml is a real preset.
              return pack.createDirectory() && pack.getChildFile ("Lead.xml").replaceWithText (presetText, false, false, "\n")
                  && makeSymbolicLink (pack.getChildFile ("a"), ".") && makeSymbolicLink (pack.getChildFile ("b"), ".");
          },
          [] (const juce::File& app)
          {
              const auto pack = app.getChildFile ("Presets/Pack");
              EXPECT_TRUE (isSymbolicLinkTo (pack.getChildFile ("a"), "."));
              EXPECT_TRUE (isSymbolicLinkTo (pack.getChildFile ("b"), "."));
              EXPECT_EQ (pack.getChildFile ("Lead.xml").loadFileAsString(), presetText);
          } },
        settingsCase ("settings nested 30,000 levels", [] { return deeplyNestedSettings (30000); }),
        settingsCase ("settings nested 1,000 levels", [] { return deeplyNestedSettings (1000); }),
        settingsCase ("settings with a processing instruction", [] { return settingsWithProcessingInstruction(); }),
        { "settings of 50 MB",
          [settingsIn] (const juce::File& app) { return writeHugeSettings (settingsIn (app), 50 * 1024 * 1024); },
          [settingsIn] (const juce::File& app)
          {
              // Checked only by size: at over 50 MiB, the file that was set aside is still the one
              // the test wrote.
              EXPECT_GT (app.getChildFile ("global.settings.bad").getSize(), 50 * 1024 * 1024);
              EXPECT_TRUE (settingsIn (app).loadFileAsString().contains ("TOOLTIP_STATE=\"1\""));
          } },
        { "named pipes for the settings, the favourites, the log and a preset",
          [settingsIn] (const juce::File& app)
          {
              const auto pack = app.getChildFile ("Presets/Pack");
              // The failed && chain stops at the first setup step that fails. A reader that opens
              // any of these pipes waits for a writer that never comes, and only the run's bound
              // would end it.
              return pack.createDirectory() && makeNamedPipe (pack.getChildFile ("Pipe.xml"))
                  && makeNamedPipe (app.getChildFile ("Favorites")) && makeNamedPipe (settingsIn (app))
                  && app.getChildFile ("Logs").createDirectory() && makeNamedPipe (app.getChildFile ("Logs/Pellix.log"));
          },
          [] (const juce::File& app)
          {
              EXPECT_TRUE (isNamedPipe (app.getChildFile ("Presets/Pack/Pipe.xml")));
              EXPECT_TRUE (isNamedPipe (app.getChildFile ("Favorites")));
              // The settings pipe is moved aside like a bad file, but it must stay a pipe and must
              // not be replaced by a regular file.
              EXPECT_TRUE (isNamedPipe (app.getChildFile ("global.settings.bad")));
              EXPECT_TRUE (isNamedPipe (app.getChildFile ("Logs/Pellix.log")));
          } },
    };

    for (const auto& c : cases)
    {
        // A fresh folder for each case, so one case's leftovers cannot change the next one's run.
        TemporaryFolder folder ("pellix-hostile");
        const auto support = folder.getRoot().getChildFile ("support");
        const auto app = support.getChildFile ("Pellix");
        ASSERT_TRUE (app.createDirectory());
        ASSERT_TRUE (c.make (app)) << c.name;

        const auto output = folder.getRoot().getChildFile ("host-output.txt");
        const auto outcome = loadWithSupportFolder (support, output);
        const auto printed = output.loadFileAsString();

        // An ASSERT here returns from the whole test, so the cases after a hang do not run.
        ASSERT_TRUE (outcome.finished) << c.name << ": the host never finished loading\n" << printed;
        EXPECT_EQ (outcome.exitCode, 0) << c.name << "\n" << printed;
        EXPECT_TRUE (printed.contains ("11 parameters")) << c.name << "\n" << printed;
        c.checkAfter (app);
    }
}

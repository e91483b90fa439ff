// The built VST3, loaded by our command-line host with support folders whose favourites and
// preset files are far larger than the product makes them: a favourites file of a million
// tokens once cost every instance half a minute and a hundred megabytes of log, and a preset
// of many megabytes reached through twenty links as long. Each instance must do bounded work
// and log one line about it, and leave every file outside the support folder as it was.

#include "host/HostileHostRun.h"
#include "support/HostileFiles.h"
#include "support/LargePresetFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace pellix::test;

namespace
{
juce::String smallPreset (const juce::String& tags)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix><Meta TAGS=\"" + tags + "\"/><App_State/></Pellix>\n";
}

juce::StringArray linesWith (const juce::StringArray& lines, const juce::String& text)
{
    juce::StringArray found;

    for (const auto& line : lines)
        if (line.contains (text))
            found.add (line);

    return found;
}
} // namespace

TEST (HostLargePresetFiles, EachInstanceDoesBoundedWorkAndLogsOneLine)
{
    struct Case
    {
        const char* name;
        /** Fills the application folder, with files outside it in `outside`. */
        std::function<bool (const juce::File& app, const juce::File& outside)> make;
        /** What each instance's one line about it says. */
        juce::String expectedLine;
    };

    const std::vector<Case> cases {
        { "a favourites file of a million tokens after the user's own",
          [] (const juce::File& app, const juce::File& outside)
          {
              juce::StringArray own;

              for (int i = 0; i < 300; ++i)
              {
                  const auto preset = outside.getChildFile ("Preset " + juce::String (i) + ".xml");
                  own.add (preset.getFullPathName());

                  if (! preset.replaceWithText (smallPreset ("Own")))
                      return false;
              }

              return app.getChildFile ("Favorites").replaceWithText (own.joinIntoString (";") + ";" + repeatedFavorites ("a", 1000000));
          },
          "[WARN ] Favorites: ignored 1000000 entries (9700 not absolute, 990300 past the first 10000), e.g. \"a\": " },
        { "a preset of 15.7 MB and twenty links to it",
          [] (const juce::File& app, const juce::File& outside)
          {
              const auto huge = outside.getChildFile ("Huge.xml");
              const auto pack = app.getChildFile ("Presets/Pack");

              if (! writeLargePreset (huge, 16462643) || ! pack.createDirectory()
                  || ! pack.getChildFile ("Lead.xml").replaceWithText (smallPreset ("Warm")))
                  return false;

              for (int i = 1; i <= 20; ++i)
                  if (! makeSymbolicLink (pack.getChildFile ("Link " + juce::String (i) + ".xml"), huge.getFullPathName()))
                      return false;

              return true;
          },
          "[WARN ] Preset tags: 20 files larger than 262144 bytes not read for tags, e.g. " },
        { "links to a preset just small enough to read, past the scan's bytes",
          [] (const juce::File& app, const juce::File& outside)
          {
              const auto target = outside.getChildFile ("Near bound.xml");
              const auto pack = app.getChildFile ("Presets/Pack");

              if (! writeLargePreset (target, 255 * 1024) || ! pack.createDirectory())
                  return false;

              for (int i = 1; i <= 250; ++i)
                  if (! makeSymbolicLink (pack.getChildFile ("Link " + juce::String (i) + ".xml"), target.getFullPathName()))
                      return false;

              return true;
          },
          "[WARN ] Preset tags: scan ended at its bound of 10000 files or 33554432 bytes, after " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder ("pellix-large");
        const auto support = folder.getRoot().getChildFile ("support");
        const auto app = support.getChildFile ("Pellix");
        const auto outside = folder.getRoot().getChildFile ("outside");
        ASSERT_TRUE (app.createDirectory());
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_TRUE (c.make (app, outside));

        const auto outsideBefore = snapshotFolder (outside);
        const auto appBefore = snapshotFolder (app);

        const auto output = folder.getRoot().getChildFile ("host-output.txt");
        const auto outcome = loadWithSupportFolder (support, output);
        const auto printed = output.loadFileAsString();

        ASSERT_TRUE (outcome.finished) << "the host never finished loading\n" << printed;
        EXPECT_EQ (outcome.exitCode, 0) << printed;
        EXPECT_TRUE (printed.contains ("11 parameters")) << printed;

        // One line per instance, however many tokens or links: each instance starts its log
        // with a banner.
        const auto log = juce::StringArray::fromLines (app.getChildFile ("Logs/Pellix.log").loadFileAsString());
        const auto instances = linesWith (log, "BEGIN LOG").size();
        const auto aboutFavourites = linesWith (log, "Favorites");
        const auto aboutTags = linesWith (log, "Preset tags");
        const auto& about = aboutFavourites.isEmpty() ? aboutTags : aboutFavourites;
        ASSERT_GE (instances, 1);
        EXPECT_TRUE (aboutFavourites.isEmpty() || aboutTags.isEmpty());
        ASSERT_EQ (about.size(), instances) << about.joinIntoString ("\n").substring (0, 2000);

        for (const auto& line : about)
        {
            EXPECT_TRUE (line.contains (c.expectedLine)) << line;
            EXPECT_LT (line.getNumBytesAsUTF8(), 1024u) << line;
        }

        EXPECT_EQ (snapshotFolder (outside), outsideBefore);

        // What the test put in the support folder is as it was (the product adds its own files).
        const auto appAfter = snapshotFolder (app);

        for (const auto& key : appBefore.getAllKeys())
            EXPECT_EQ (appAfter[key], appBefore[key]) << key;
    }
}

// The release notes of an offered version: how a changelog file's lines become headings and body
// text, how the file is found and read (the version comes from a server), and the scrolling area.
#include "editor/ZRTChangelogViewport.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "services/ZRTUpdateAnswer.h"
#include "services/ZRTUpdateFiles.h"
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pellix::test
{
namespace
{
namespace Fonts = ZRTInterfaceDefines::Fonts;

/** Consecutive characters of one font size, as (text, large heading). */
using Runs = std::vector<std::pair<juce::String, bool>>;

Runs runsOf (const juce::AttributedString& text)
{
    Runs runs;
    const auto largeHeight = juce::Font (Fonts::INTERTEXT_LG).getHeight();

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        const auto piece = text.getText().substring (attribute.range.getStart(), attribute.range.getEnd());
        const auto large = attribute.font.getHeight() == largeHeight;

        if (! runs.empty() && runs.back().second == large)
            runs.back().first += piece;
        else
            runs.emplace_back (piece, large);
    }

    return runs;
}

std::string describe (const Runs& runs)
{
    std::string out;

    for (const auto& [text, large] : runs)
        out += (large ? "L[" : "S[") + text.replace ("\n", "\\n").toStdString() + "] ";

    return out;
}

juce::File writeChangelog (const juce::String& version, const juce::String& content)
{
    const auto file = ZRTUpdateFiles::getChangelogFile (version);
    EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE (file.replaceWithText (content, false, false, nullptr));
    return file;
}

struct ChangelogRig
{
    TemporarySupportFolder support;
    CoreServicesHarness services;
    ZRTChangelogViewport viewport { &services, "1.4.0" };

    ChangelogRig() { viewport.setBounds (0, 0, 404, 165); }
};
} // namespace

TEST (ChangelogViewport, LinesBecomeHeadingsAndBodyText)
{
    const struct
    {
        const char* name;
        const char* file;
        Runs expected;
    } cases[] = {
        { "heading then body", "1.4.0\nFixed a crash", { { "1.4.0\n", true }, { "Fixed a crash\n", false } } },
        // Every stored CR LF becomes two line breaks, so each line is followed by an empty one and a
        // later heading gets its spacer line as well.
        { "CR LF endings", "1.4.0\r\nFixed a crash\r\n1.3.5\r\nOlder fix\r\n",
          { { "1.4.0\n", true }, { "\nFixed a crash\n\n\n", false }, { "1.3.5\n", true }, { "\nOlder fix\n", false } } },
        { "LF endings, later heading", "1.4.0\nNew\n1.3.5\nOld",
          { { "1.4.0\n", true }, { "New\n\n", false }, { "1.3.5\n", true }, { "Old\n", false } } },
        { "not headings", "v1.3.5\n1.3.5 beta\n2024\n1-3-5", { { "v1.3.5\n1.3.5 beta\n2024\n1-3-5\n", false } } },
        { "body keeps its leading spaces", "1.4.0\n  - voices\n    - faster", { { "1.4.0\n", true }, { "  - voices\n    - faster\n", false } } },
        { "whole text and headings trimmed", "  \n  Intro line\n   1.3.0  \nx \n\n",
          { { "Intro line\n\n", false }, { "1.3.0\n", true }, { "x\n", false } } },
        { "empty lines inside stay", "a\n\n\nb", { { "a\n\n\nb\n", false } } },
        { "only white space", " \r\n\t ", {} },
        { "empty", "", {} },
    };

    for (const auto& c : cases)
    {
        const auto text = ZRTChangelogViewport::buildChangelogText (juce::String::fromUTF8 (c.file));
        EXPECT_EQ (describe (runsOf (text)), describe (c.expected)) << c.name;

        for (int i = 0; i < text.getNumAttributes(); ++i)
            EXPECT_EQ (text.getAttribute (i).colour, ZRTInterfaceDefines::Colors::MONO_100) << c.name;

        EXPECT_EQ (text.getWordWrap(), juce::AttributedString::byWord);
        EXPECT_EQ (text.getJustification(), juce::Justification (juce::Justification::topLeft));
        EXPECT_EQ (text.getLineSpacing(), 0.0f);
    }
}

TEST (ChangelogViewport, TheFileIsFoundOnlyThroughTheVersionsCheckedPath)
{
    TemporarySupportFolder support;
    CoreServicesHarness services;
    const auto notes = writeChangelog ("1.4.0", "1.4.0\r\nFaster voices");
    EXPECT_EQ (ZRTChangelogViewport::readChangelogFile ("1.4.0"), juce::String ("1.4.0\r\nFaster voices"));

    // A version from the server that is not one names no file at all, even when a file of that
    // name exists where the path would lead.
    const auto outside = support.getRoot().getChildFile ("Pellix/Changelog.txt");
    ASSERT_TRUE (outside.replaceWithText ("secret"));
    for (const auto* version : { "../", "..", "1.4", "1.4.0/../..", "", "1.4.0-beta" })
        EXPECT_FALSE (ZRTChangelogViewport::readChangelogFile (version).has_value()) << version;

    // Missing: nothing, quietly.
    EXPECT_FALSE (ZRTChangelogViewport::readChangelogFile ("1.5.0").has_value());

    // A link is never followed, even to a readable file.
    const auto linkVersion = ZRTUpdateFiles::getChangelogFile ("1.6.0");
    ASSERT_TRUE (linkVersion.getParentDirectory().createDirectory().wasOk());
    ASSERT_EQ (::symlink (notes.getFullPathName().toRawUTF8(), linkVersion.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (ZRTChangelogViewport::readChangelogFile ("1.6.0").has_value());

    // A pipe is never opened: reading it would block the message thread.
    const auto pipe = ZRTUpdateFiles::getChangelogFile ("1.7.0");
    ASSERT_TRUE (pipe.getParentDirectory().createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (ZRTChangelogViewport::readChangelogFile ("1.7.0").has_value());

    // A folder of that name is no file either.
    ASSERT_TRUE (ZRTUpdateFiles::getChangelogFile ("1.8.0").createDirectory().wasOk());
    EXPECT_FALSE (ZRTChangelogViewport::readChangelogFile ("1.8.0").has_value());
}

TEST (ChangelogViewport, AFileLargerThanTheUpdateCheckWritesIsRefused)
{
    TemporarySupportFolder support;
    CoreServicesHarness services;

    // The largest file the update check itself writes is read whole.
    bool shortened = false;
    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", juce::String::repeatedString ("Line of notes\n", 40000), {}, &shortened));
    ASSERT_TRUE (shortened);
    const auto written = ZRTUpdateFiles::getChangelogFile ("1.4.0");
    const auto kept = ZRTChangelogViewport::readChangelogFile ("1.4.0");
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ ((juce::int64) kept->getNumBytesAsUTF8(), written.getSize());

    writeChangelog ("1.5.0", juce::String::repeatedString ("x", ZRTUpdateAnswer::kMaxChangelogBytes + 4096));
    EXPECT_FALSE (ZRTChangelogViewport::readChangelogFile ("1.5.0").has_value());
}

TEST (ChangelogViewport, TheFileIsReadOnceAtTheFirstPaint)
{
    ChangelogRig rig;
    EXPECT_FALSE (rig.viewport.hasReadFile()) << "nothing is read before the area is painted";

    // Not there at the first paint: the area stays empty, and is not read again on later paints.
    renderComponent (rig.viewport);
    EXPECT_TRUE (rig.viewport.hasReadFile());
    EXPECT_EQ (rig.viewport.getChangelogComponent().textLayout.getNumLines(), 0);
    writeChangelog ("1.4.0", "1.4.0\nLate notes");
    renderComponent (rig.viewport);
    EXPECT_EQ (rig.viewport.getChangelogComponent().textLayout.getNumLines(), 0);

    // A new area reads it; a change of the file afterwards is not shown.
    ZRTChangelogViewport second (&rig.services, "1.4.0");
    second.setBounds (0, 0, 404, 165);
    renderComponent (second);
    const auto lines = second.getChangelogComponent().textLayout.getNumLines();
    EXPECT_EQ (lines, 2);
    writeChangelog ("1.4.0", "1.4.0\nOne\nTwo\nThree");
    renderComponent (second);
    EXPECT_EQ (second.getChangelogComponent().textLayout.getNumLines(), lines);
}

TEST (ChangelogViewport, LongNotesScrollVerticallyWithTheWheelAndWrapInsideTheirMargins)
{
    ChangelogRig rig;
    juce::String notes ("1.4.0\r\n");
    for (int i = 0; i < 40; ++i)
        notes << "Change number " << i << " makes the chorus voices a little smoother than before.\r\n";
    writeChangelog ("1.4.0", notes);

    const auto image = renderComponent (rig.viewport);
    saveSnapshotIfRequested (image, "changelog-viewport");

    auto& content = rig.viewport.getChangelogComponent();
    auto& viewport = rig.viewport.getViewport();
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 0, 404, 165));
    EXPECT_EQ (content.getWidth(), 400);
    // Lines wrap at 365 pixels: 400 less the 35-pixel margin.
    EXPECT_LE (content.textLayout.getWidth(), 365.0f);
    EXPECT_GT (content.textLayout.getWidth(), 330.0f);
    EXPECT_EQ (content.getHeight(), juce::roundToInt (content.textLayout.getHeight()) + 16);
    EXPECT_GT (content.getHeight(), 165);
    EXPECT_EQ (viewport.getScrollBarThickness(), 4);
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());

    // The text is drawn (in MONO_100 on nothing) from 14 pixels in.
    bool anyTextLeftOfInset = false, anyText = false;
    for (int y = 0; y < 165; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();
            anyText = anyText || (x >= 14 && alpha > 200);
            anyTextLeftOfInset = anyTextLeftOfInset || (x < 13 && alpha > 0);
        }
    EXPECT_TRUE (anyText);
    EXPECT_FALSE (anyTextLeftOfInset);

    EXPECT_EQ (viewport.getViewPositionY(), 0);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    viewport.mouseWheelMove (MouseEvents::make (viewport, { 200.0f, 80.0f }), wheel);
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_EQ (viewport.getViewPositionX(), 0);
}
} // namespace pellix::test

#pragma once

#include "ui/foundation/ZRTComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The release notes of an offered version inside an issue card: the version's "Changelog.txt"
    below "Updates" (written by the update check), shown as styled text in a vertically scrolling
    area: version numbers as large headings, every other line as small body text.

    The version comes from the service, so the file is only ever looked up through the checked
    update-file paths, must be a regular file of bounded size and is read at most once (at the
    first paint); a missing, odd or unreadable file leaves the area empty. Message thread only. */
class ZRTChangelogViewport : public ZRTComponent
{
public:
    /** Scroll-bar thickness of the area (the preset lists' scroll-bar look). */
    static constexpr int SCROLL_BAR_THICKNESS = 4;
    /** The text's right margin inside the scrolling component, beside the scroll bar. */
    static constexpr int TEXT_RIGHT_MARGIN = 35;
    /** The text starts this far in from the component's left edge. */
    static constexpr int TEXT_LEFT_INSET = 14;

    /** The laid-out notes, the viewport's viewed component. */
    class ChangelogComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        juce::TextLayout textLayout;
    };

    ZRTChangelogViewport (ZRTProcessorInterface* processorInterface, juce::String version);
    ~ZRTChangelogViewport() override;

    /** The styled text of a changelog file's content: the whole text trimmed, every carriage
        return turned into a line feed (a CR LF pair so becomes two line breaks), then line by
        line. A line whose trimmed form holds a "." and nothing but digits and dots is a version
        heading, drawn trimmed in the large font and, after the first line, preceded by one empty
        small line; every other line keeps its leading spaces and is drawn in the small font. */
    static juce::AttributedString buildChangelogText (const juce::String& fileContent);

    /** The changelog file's text, or nothing: the version must name a folder below "Updates", the
        file must be a regular file (no link, no device or pipe) of at most
        `ZRTUpdateAnswer::kMaxChangelogBytes` plus its shortening note. Refusals are logged. */
    static std::optional<juce::String> readChangelogFile (const juce::String& version);

    const juce::String& getVersion() const noexcept { return mVersion; }
    juce::Viewport& getViewport() noexcept { return mViewport; }
    ChangelogComponent& getChangelogComponent() noexcept { return mChangelogComponent; }
    bool hasReadFile() const noexcept { return mFileWasRead; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Reads the file (once) and lays the text out for the present width. */
    void _buildTextIfNeeded();

    const juce::String mVersion;
    juce::Viewport mViewport;
    ChangelogComponent mChangelogComponent;
    bool mFileWasRead = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTChangelogViewport)
};

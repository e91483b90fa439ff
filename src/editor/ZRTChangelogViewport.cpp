#include "editor/ZRTChangelogViewport.h"

#include "core/ZRTLogger.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "services/ZRTUpdateAnswer.h"
#include "services/ZRTUpdateFiles.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

#include <cmath>
#include <string>
#include <sys/stat.h>

namespace
{
namespace Fonts = ZRTInterfaceDefines::Fonts;

bool isVersionHeading (const juce::String& line)
{
    const auto trimmed = line.trim();
    return trimmed.containsChar ('.') && trimmed.containsOnly ("0123456789.");
}

/** The largest file the update check writes: the capped notes, the note that says so and the
    line end before it. */
constexpr juce::int64 maxChangelogFileBytes()
{
    return ZRTUpdateAnswer::kMaxChangelogBytes + (juce::int64) std::char_traits<char>::length (ZRTUpdateAnswer::kShortenedNote) + 2;
}

void logRefusal (const juce::File& file, const juce::String& reason)
{
    ZRTLogger::writeToLogStatic ("Changelog " + file.getFullPathName() + " not shown: " + reason, ZRTLogLevel::Warn);
}
} // namespace

void ZRTChangelogViewport::ChangelogComponent::paint (juce::Graphics& g)
{
    textLayout.draw (g, juce::Rectangle<float> ((float) TEXT_LEFT_INSET, 0.0f, (float) getWidth(), (float) getHeight()));
}

ZRTChangelogViewport::ZRTChangelogViewport (ZRTProcessorInterface* processorInterface, juce::String version)
    : ZRTComponent (processorInterface),
      mVersion (std::move (version))
{
    mViewport.setViewedComponent (&mChangelogComponent, false);
    // Vertical bar when needed, never a horizontal one; the wheel scrolls also without the bar.
    mViewport.setScrollBarsShown (true, false, true, false);
    ZRTGraphicHelpers::setPresetScrollBarStyle (mViewport);
    addAndMakeVisible (mViewport);
}

ZRTChangelogViewport::~ZRTChangelogViewport()
{
    mViewport.setViewedComponent (nullptr, false);
}

juce::AttributedString ZRTChangelogViewport::buildChangelogText (const juce::String& fileContent)
{
    juce::AttributedString text;
    text.setLineSpacing (0.0f);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);

    const auto content = fileContent.trim().replaceCharacter ('\r', '\n');

    if (content.isEmpty())
        return text;

    const auto lines = juce::StringArray::fromLines (content);
    const juce::Font small = Fonts::INTERTEXT_SM;
    const juce::Font large = Fonts::INTERTEXT_LG;

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (! isVersionHeading (line))
        {
            text.append (line + "\n", small);
            continue;
        }

        if (i > 0)
            text.append ("\n", small);

        text.append (line.trim() + "\n", large);
    }

    text.setColour (ZRTInterfaceDefines::Colors::MONO_100);
    return text;
}

std::optional<juce::String> ZRTChangelogViewport::readChangelogFile (const juce::String& version)
{
    const auto file = ZRTUpdateFiles::getChangelogFile (version);

    if (file == juce::File())
    {
        ZRTLogger::writeToLogStatic ("No changelog for the version \"" + version.substring (0, 40) + "\": not a version",
                                     ZRTLogLevel::Warn);
        return std::nullopt;
    }

    // lstat: a link is never followed, and a pipe or device is never opened (it could block the
    // message thread).
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt; // not written (yet): nothing to tell

    if (! S_ISREG (info.st_mode))
    {
        logRefusal (file, "not a regular file");
        return std::nullopt;
    }

    if ((juce::int64) info.st_size > maxChangelogFileBytes())
    {
        logRefusal (file, "larger than " + juce::String (maxChangelogFileBytes()) + " bytes");
        return std::nullopt;
    }

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
    {
        logRefusal (file, stream.getStatus().getErrorMessage());
        return std::nullopt;
    }

    // The file may have grown since it was measured: never read past the allowance.
    juce::MemoryBlock bytes;
    const auto read = stream.readIntoMemoryBlock (bytes, (ssize_t) maxChangelogFileBytes() + 1);

    if ((juce::int64) read > maxChangelogFileBytes())
    {
        logRefusal (file, "grew while it was read");
        return std::nullopt;
    }

    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

void ZRTChangelogViewport::_buildTextIfNeeded()
{
    if (mFileWasRead || mChangelogComponent.textLayout.getNumLines() > 0)
        return;

    // One attempt only: the card is built after the notes were written, so a file that is
    // missing now stays missing, and painting must not touch the disk frame after frame.
    mFileWasRead = true;
    const auto content = readChangelogFile (mVersion);

    if (! content.has_value())
        return;

    const auto textWidth = (float) (getWidth() - SCROLL_BAR_THICKNESS - TEXT_RIGHT_MARGIN);
    mChangelogComponent.textLayout.createLayout (buildChangelogText (*content), juce::jmax (1.0f, textWidth));

    const auto height = (int) std::lround (mChangelogComponent.textLayout.getHeight()) + 16;
    mChangelogComponent.setBounds (mChangelogComponent.getX(), mChangelogComponent.getY(),
                                   juce::jmax (0, getWidth() - SCROLL_BAR_THICKNESS), height);
}

void ZRTChangelogViewport::paint (juce::Graphics&)
{
    _buildTextIfNeeded();
}

void ZRTChangelogViewport::resized()
{
    mViewport.setBounds (getLocalBounds());
}

// The editor shell on a real processor: the scale factor it stores and opens with, the size
// rules against arranged screens, the messages it answers and the screenshot.
#include "editor/EditorTestRig.h"

#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManagerInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTEditorScreenshot.h"
#include "platform/ZRTPlatformLauncher.h"
#include "ui/foundation/ZRTLookAndFeel.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <cmath>
#include <regex>
#include <limits>

namespace pellix::test
{
namespace
{
using ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR;

void post (PellixAudioProcessor& processor, const juce::String& name)
{
    processor.getMessageManagerInterface()->postMessage (name);
}

// The main view is laid out at the 746 x 431 design size and only transformed, so mat00, the
// transform's x scale, is the factor it is drawn at.
double mainViewScale (PellixAudioProcessorEditor& editor)
{
    return editor.getMainView()->getTransform().mat00;
}
} // namespace

// A fresh support folder opens at the design size, and the editor writes factor 1 so the next
// instance finds a value.
TEST (EditorShell, AFreshSupportFolderOpensAtTheDesignSizeAndStoresOne)
{
    EditorRig rig;
    // No factor is stored yet, so anything stored after opening comes from the editor.
    ASSERT_TRUE (rig.storedScaleFactor().isVoid());

    auto& editor = rig.openEditor();

    // Setting the size limits squeezes the empty editor to the minimum first; that size must
    // never be taken for the user's.
    EXPECT_EQ (editor.getWidth(), 746);
    EXPECT_EQ (editor.getHeight(), 431);
    // The stored value is a var; the cast reads it as a number, so text such as "1" compares as
    // 1.0.
    EXPECT_EQ ((double) rig.storedScaleFactor(), 1.0);
    EXPECT_DOUBLE_EQ (mainViewScale (editor), 1.0);
    EXPECT_EQ (editor.getMainView()->getBounds(), juce::Rectangle<int> (0, 0, 746, 431));

    // The factor reached the file, for the next instance.
    EXPECT_TRUE (rig.settings().getGlobalSettingsFile().loadFileAsString().contains ("EDITOR_SCALE_FACTOR=\"1"));
}

// Each case gives the text written into the settings file, the size the editor opens at, and the
// factor found stored afterwards.
struct StoredFactorCase
{
    const char* stored;
    int width, height;
    double storedAfterOpening;
};

class EditorStoredFactor : public ::testing::TestWithParam<StoredFactorCase>
{
};

TEST_P (EditorStoredFactor, OpensAtTheStoredFactorOrTreatsAnUnusableOneAsAbsent)
{
    const auto& c = GetParam();
    EditorRig rig;
    rig.storeScaleFactorInFile (c.stored);

    auto& editor = rig.openEditor();

    EXPECT_EQ (editor.getWidth(), c.width) << "stored " << c.stored;
    EXPECT_EQ (editor.getHeight(), c.height) << "stored " << c.stored;
    // The main view's scale follows the width actually reached, not the stored text; for example
    // 932 / 746 is about 1.2493, not 1.25.
    EXPECT_NEAR (mainViewScale (editor), c.width / 746.0, 1.0e-6);
    // An unusable stored value must have been overwritten by opening, so reading it back always
    // yields a number.
    const auto stored = ZRTEditorBase::readStoredScaleFactor (rig.storedScaleFactor());
    ASSERT_TRUE (stored.has_value()) << "stored " << c.stored;
    EXPECT_DOUBLE_EQ (*stored, c.storedAfterOpening);
}

// A usable factor scales 746 x 431 and the fractional pixels are dropped, so 1.25 opens at 932 x
// 538 and the stored 1.25 is kept. 1.0723860589812333 is 800 / 746, so it opens exactly 800 wide.
// A factor that is zero, not finite, outside 0.5 to 4, or not a plain number opens at the design
// size and is replaced by 1.0.
INSTANTIATE_TEST_SUITE_P (
    Values, EditorStoredFactor,
    ::testing::Values (StoredFactorCase { "1.25", 932, 538, 1.25 },     // truncated on opening
                       StoredFactorCase { "0.5", 373, 215, 0.5 },
                       StoredFactorCase { "2", 1492, 862, 2.0 },
                       StoredFactorCase { "1.0723860589812333", 800, 462, 1.0723860589812333 },
                       StoredFactorCase { "0", 746, 431, 1.0 },
                       StoredFactorCase { "nan", 746, 431, 1.0 },
                       StoredFactorCase { "inf", 746, 431, 1.0 },
                       StoredFactorCase { "-1.25", 746, 431, 1.0 },
                       StoredFactorCase { "100", 746, 431, 1.0 },
                       StoredFactorCase { "0.49", 746, 431, 1.0 },
                       StoredFactorCase { "4.01", 746, 431, 1.0 },
                       StoredFactorCase { "large", 746, 431, 1.0 },
                       StoredFactorCase { "1.25x", 746, 431, 1.0 },
                       StoredFactorCase { "", 746, 431, 1.0 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// The rig's screen list replaces the real displays, so fitting is judged only against the case's
// user area.
TEST (EditorShell, AnEditorTooLargeForItsScreenShrinksToTheLargestFittingFactorAndStoresIt)
{
    struct Case
    {
        ZRTEditorDisplayArea screen;
        const char* stored; // nullptr: a fresh support folder
        int width, height;
        double storedAfterOpening;
    };
    // The stored factor becomes the width reached divided by 746. For example, 1119 / 746 is 1.5,
    // where 1.75 was asked on a 1280 x 720 screen.
    const Case cases[] = {
        // 4 is a usable factor, but 2984 pixels do not fit a 1920 x 1040 user area.
        { makeDisplay (0, 0, 1920, 1080, 40), "4", 1492, 862, 1492 / 746.0 },
        { makeDisplay (0, 0, 1280, 720), "1.75", 1119, 647, 1119 / 746.0 },
        // A fresh open snaps 1.0 down first (746 / 0.99 needs 754 pixels) and stores 0.9; the
        // first size truncates 671.4 and fits, so nothing else is stored.
        { makeDisplay (0, 0, 753, 600), nullptr, 671, 387, 0.9 },
    };

    for (const auto& c : cases)
    {
        // Each case builds its own rig, so the support folder and the display override start fresh
        // each time.
        EditorRig rig ({ c.screen });
        if (c.stored != nullptr)
            rig.storeScaleFactorInFile (c.stored);

        auto& editor = rig.openEditor();

        EXPECT_EQ (editor.getWidth(), c.width) << c.screen.userArea.toString();
        EXPECT_EQ (editor.getHeight(), c.height) << c.screen.userArea.toString();
        EXPECT_DOUBLE_EQ ((double) rig.storedScaleFactor(), c.storedAfterOpening) << c.screen.userArea.toString();
    }
}

// Host resizes keep the size within 0.5 to 4 times the design size, so 373 to 2984 wide and up to
// 1724 high, and keep the 746 : 431 ratio within 0.01.
TEST (EditorShell, TheHostsResizesKeepTheAspectRatioAndLimitsAndStoreTheWidthRatio)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    // The host or the corner resizer go through the editor's constrainer.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 800, 300), juce::Rectangle<int> (0, 0, 5000, 5000),
                               juce::Rectangle<int> (0, 0, 100, 100), juce::Rectangle<int> (0, 0, 1200, 900) })
    {
        // This is the path a host or the corner resizer takes, so the asked rectangle is only a
        // request.
        editor.setBoundsConstrained (asked);
        const auto w = editor.getWidth(), h = editor.getHeight();
        EXPECT_GE (w, 373) << asked.toString();
        EXPECT_GE (h, 216) << asked.toString();
        EXPECT_LE (w, 2984) << asked.toString();
        EXPECT_LE (h, 1724) << asked.toString();
        EXPECT_NEAR ((double) w / h, 746.0 / 431.0, 0.01) << asked.toString();
        // Only the width sets the stored factor; the height, after rounding to the aspect ratio,
        // plays no part.
        EXPECT_DOUBLE_EQ ((double) rig.storedScaleFactor(), w / 746.0) << asked.toString();
        EXPECT_NEAR (mainViewScale (editor), w / 746.0, 1.0e-6);
        // The main view's own bounds never change; resizing only changes its transform.
        EXPECT_EQ (editor.getMainView()->getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    }

    // A plain resize to 800 wide: 800 / 746 stored, the main view scaled by it.
    editor.setSize (800, 462);
    // 800 / 746 is about 1.0724, stored unrounded.
    EXPECT_DOUBLE_EQ ((double) rig.storedScaleFactor(), 800.0 / 746.0);
    EXPECT_NEAR (mainViewScale (editor), 800.0 / 746.0, 1.0e-6);
}

TEST (EditorShell, ASecondInstanceOpensAtTheFactorTheFirstStored)
{
    EditorRig rig;
    // 933 wide stores 933 / 746 in the shared settings file before the editor is closed.
    rig.openEditor().setSize (933, 539);
    rig.closeEditor();

    // Another processor in the same support folder re-reads the file when its editor opens.
    PellixAudioProcessor second;
    // The second processor shares the rig's support folder, which still exists, and createEditor
    // returns an editor the test owns.
    std::unique_ptr<juce::AudioProcessorEditor> editor (second.createEditor());
    EXPECT_EQ (editor->getWidth(), 933);
}

TEST (EditorShell, OpenEditorsShareOneDefaultLookAndFeelThatForgetsAClosedInstance)
{
    PellixAudioProcessor first, second;
    std::unique_ptr<juce::AudioProcessorEditor> firstEditor (first.createEditor());
    // The default look and feel must be the product's own, or the test stops here.
    auto* shared = dynamic_cast<ZRTLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (shared, nullptr);
    // The first editor points the shared look at its own processor.
    EXPECT_EQ (shared->processorInterface, static_cast<ZRTProcessorInterface*> (&first));

    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second.createEditor());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    // Opening a second editor reuses the same object and repoints it to the second processor.
    EXPECT_EQ (shared->processorInterface, static_cast<ZRTProcessorInterface*> (&second));

    // The instance that set it last goes first: the shared look must not keep its services.
    secondEditor.reset();
    // Closing the instance that set it last clears the pointer rather than restoring the first
    // one.
    EXPECT_EQ (shared->processorInterface, nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    // The first editor is closed explicitly, so the two editors go in a known order before their
    // processors.
    firstEditor.reset();
}

TEST (EditorShell, ScaleChangeMessagesResizeByRoundingTheStoredFactor)
{
    EditorRig rig;
    rig.storeScaleFactorInFile ("1.25");
    auto& editor = rig.openEditor();
    // 1.25 opens 932 wide because opening truncates.
    ASSERT_EQ (editor.getWidth(), 932);

    // The assertions read the editor straight after posting, so they assume the message is handled
    // before postMessage returns. Handling rounds the stored 1.25 instead: 932.5 becomes 933 and
    // 538.75 becomes 539, and 933 / 746 is stored back.
    post (rig.processor(), "EDITOR_SCALE_FACTOR_CHANGED");
    EXPECT_EQ (editor.getWidth(), 933);
    EXPECT_EQ (editor.getHeight(), 539);
    EXPECT_DOUBLE_EQ ((double) rig.storedScaleFactor(), 933.0 / 746.0);

    // The settings menu stores a new factor, then tells the editor.
    rig.settings().setSetting (EDITOR_SCALE_FACTOR, 0.7);
    // PRESET_LOAD_FINISHED also re-reads the setting. 0.7 gives 746 x 0.7 = 522.2, rounded to 522,
    // and 431 x 0.7 = 301.7, rounded to 302.
    post (rig.processor(), "PRESET_LOAD_FINISHED");
    EXPECT_EQ (editor.getWidth(), 522);
    EXPECT_EQ (editor.getHeight(), 302);

    // Messages the editor does not handle change nothing.
    post (rig.processor(), "SOMETHING_ELSE");
    EXPECT_EQ (editor.getWidth(), 522);
}

TEST (EditorShell, TheTooltipSwitchFollowsTheGlobalSetting)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    // The settings store true for it when it is absent.
    EXPECT_TRUE (editor.getTooltipWindow().areTooltipsEnabled());

    // A control with a tip lets getTipFor show whether the window would answer it.
    juce::TextButton control ("control");
    control.setTooltip ("A tip");

    // Changing the setting alone does nothing; the editor reads it only when TOOLTIP_STATE_CHANGED
    // arrives.
    rig.settings().setSetting (ZRTGlobalInfoDefines::TOOLTIP_STATE, false);
    EXPECT_TRUE (editor.getTooltipWindow().areTooltipsEnabled()) << "takes effect only with the message";
    post (rig.processor(), "TOOLTIP_STATE_CHANGED");
    EXPECT_FALSE (editor.getTooltipWindow().areTooltipsEnabled());
    // While switched off, the window gives an empty tip even for a control that has one.
    EXPECT_EQ (editor.getTooltipWindow().getTipFor (control), "");

    rig.settings().setSetting (ZRTGlobalInfoDefines::TOOLTIP_STATE, true);
    post (rig.processor(), "TOOLTIP_STATE_CHANGED");
    EXPECT_TRUE (editor.getTooltipWindow().areTooltipsEnabled());
    // Switched on, the window answers as the framework's own does (which also asks whether this
    // process has the focus; the window tests check the tip itself).
    juce::TooltipWindow plain;
    EXPECT_EQ (editor.getTooltipWindow().getTipFor (control), plain.getTipFor (control));

    // The window is a child of the editor, not of the desktop, and is see-through.
    EXPECT_EQ (editor.getTooltipWindow().getParentComponent(), &editor);
    EXPECT_FALSE (editor.getTooltipWindow().isOpaque());
}

TEST (EditorShell, DragOperationsAreAnnouncedOnTheBus)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    juce::StringArray heard;
    // The listener hears the processor's bus, and the callback records names in arrival order.
    ZRTMessageListener listener (&rig.processor());
    listener.mCallback = [&] (const ZRTMessage* m) { heard.add (m->name); };
    listener.listenToMessage ("GLOBAL_DRAG_STARTED");
    listener.listenToMessage ("GLOBAL_DRAG_FINISHED");

    juce::Component source;
    // Only the source component is set; the description and position are left empty.
    const juce::DragAndDropTarget::SourceDetails details ({}, &source, {});
    editor.dragOperationStarted (details);
    editor.dragOperationEnded (details);

    // Start and end are announced once each, in that order.
    EXPECT_EQ (heard, juce::StringArray ({ "GLOBAL_DRAG_STARTED", "GLOBAL_DRAG_FINISHED" }));
}

TEST (EditorShell, TheEditorIsOpaqueResizableAndPaintsItsDarkBackground)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    EXPECT_TRUE (editor.isOpaque());
    EXPECT_TRUE (editor.isResizable());

    // The dark background shows at the product view's rounded corners; the view covers the rest.
    const auto image = renderComponent (editor);
    // The first and last design-size pixels are the rounded corners, where only the background
    // shows, with no tolerance.
    EXPECT_TRUE (pixelNear (image, 0, 0, ZRTInterfaceDefines::Colors::MONO_900, 0));
    EXPECT_TRUE (pixelNear (image, 745, 430, ZRTInterfaceDefines::Colors::MONO_900, 0));
    // The centre belongs to the product view, so it must differ from the background by more than
    // 3.
    EXPECT_FALSE (pixelNear (image, 373, 215, ZRTInterfaceDefines::Colors::MONO_900, 3));
}

TEST (EditorShell, ScreenshotIsTwiceTheSizeOnTheDesktopAndIsRevealed)
{
    TemporaryFolder home;
    // HOME points into a temporary folder, so the screenshot's Desktop folder is created there.
    ScopedEnvironment homeVariable ("HOME", home.getRoot().getFullPathName().toStdString());
    // The recorder collects the launch requests that the test checks afterwards.
    ZRTPlatformLauncher::Recorder launcher;
    EditorRig rig;
    auto& editor = rig.openEditor();

    post (rig.processor(), "TAKE_UI_SCREENSHOT");

    const auto desktop = home.getRoot().getChildFile ("Desktop");
    // Only the Desktop folder itself is listed, not its subfolders, and exactly one file must
    // appear.
    const auto files = desktop.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (files.size(), 1);
    const auto& file = files.getFirst();
    // The name is the product, then day, short month, year and a 12-hour time with am or pm, as
    // makeFileName is tested below.
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(),
                                   std::regex (R"(Pellix \d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2}[ap]m\.png)")))
        << file.getFileName();

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    // 1492 x 862 is twice the 746 x 431 editor.
    EXPECT_EQ (image.getWidth(), 1492);
    EXPECT_EQ (image.getHeight(), 862);
    EXPECT_TRUE (pixelNear (image, 0, 0, ZRTInterfaceDefines::Colors::MONO_900, 0));
    // In the doubled image, 746, 431 is the editor's centre, inside the product view.
    EXPECT_FALSE (pixelNear (image, 746, 431, ZRTInterfaceDefines::Colors::MONO_900, 3)) << "the product view";

    const auto requests = launcher.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].kind, ZRTPlatformLauncher::Kind::Reveal);
    // The reveal request's second argument is the Desktop folder's path.
    EXPECT_EQ (requests[0].arguments[1], desktop.getFullPathName());

    // At another scale the image is still twice the editor's size.
    editor.setSize (933, 539);
    // At 933 wide the render is 1866, still twice the editor, with no file written.
    EXPECT_EQ (ZRTEditorScreenshot::render (editor).getWidth(), 1866);
}

TEST (EditorScreenshot, FileNameIsTheProductAndTheLocalTimeOnTheTwelveHourClock)
{
    // juce::Time months count from zero, so 11 is December, and the last argument means local
    // time. 16:51:09 becomes 4:51:09pm.
    const juce::Time afternoon (2026, 11, 10, 16, 51, 9, 0, true);
    EXPECT_EQ (ZRTEditorScreenshot::makeFileName ("Pellix", afternoon), "Pellix 10 Dec 2026 4:51:09pm.png");
    // Month 0 is January; the day and the hour carry no leading zero, but the minutes do.
    const juce::Time morning (2026, 0, 2, 9, 5, 0, 0, true);
    EXPECT_EQ (ZRTEditorScreenshot::makeFileName ("Pellix", morning), "Pellix 2 Jan 2026 9:05:00am.png");
}

TEST (EditorScreenshot, ANewImageReplacesTheOldFileOnlyOnceItIsComplete)
{
    TemporaryFolder folder;
    const auto target = folder.file ("Pellix shot.png");
    // An older file already stands at the target, to show that it is replaced.
    ASSERT_TRUE (target.replaceWithText ("an older screenshot"));

    juce::Image image (juce::Image::ARGB, 20, 10, true);
    image.clear (image.getBounds(), juce::Colours::red);
    ASSERT_TRUE (ZRTEditorScreenshot::writePng (image, target));
    const auto written = juce::ImageFileFormat::loadFrom (target);
    ASSERT_TRUE (written.isValid());
    EXPECT_EQ (written.getWidth(), 20);
    // After writing, the folder holds only the target, so the image replaced it under the same
    // name.
    EXPECT_EQ (folder.getRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
    // No hidden file stays behind from the write.
    EXPECT_EQ (folder.getRoot().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "temporary file left";

    // A folder that cannot be made (a file is in its way): nothing is written, nothing revealed,
    // and an invalid image never replaces a good file.
    ZRTPlatformLauncher::Recorder launcher;
    const auto blocked = folder.file ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("a file, not a folder"));
    juce::Component editorStandIn;
    editorStandIn.setSize (10, 10);
    // blocked is a plain file, so it cannot serve as the screenshot folder. save then returns an
    // empty File and asks for no reveal.
    EXPECT_EQ (ZRTEditorScreenshot::save (editorStandIn, "Pellix", blocked, juce::Time::getCurrentTime()), juce::File());
    EXPECT_TRUE (launcher.getRequests().empty());
    // An empty image is refused, and the previous good file still loads.
    EXPECT_FALSE (ZRTEditorScreenshot::writePng ({}, target));
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (target).isValid());
}

TEST (EditorScaleFactor, StoredValuesAreUsableOnlyAsFiniteNumbersWithinHalfToFour)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // Numbers of any integer or floating kind and numeric text with surrounding spaces are
    // accepted. Text with trailing words, booleans and arrays are rejected, and 0.5 and 4.0 are
    // themselves usable.
    const std::vector<std::pair<juce::var, std::optional<double>>> cases {
        { juce::var(), std::nullopt },     { juce::var (1.25), 1.25 },     { juce::var (2), 2.0 },
        { juce::var ((juce::int64) 3), 3.0 }, { juce::var ("1.5"), 1.5 },   { juce::var (" 1.5 "), 1.5 },
        { juce::var (0.0), std::nullopt }, { juce::var (nan), std::nullopt }, { juce::var (inf), std::nullopt },
        { juce::var (100), std::nullopt }, { juce::var (0.4999), std::nullopt }, { juce::var (4.0001), std::nullopt },
        { juce::var (0.5), 0.5 },          { juce::var (4.0), 4.0 },       { juce::var ("text"), std::nullopt },
        { juce::var ("1.5 wide"), std::nullopt }, { juce::var (true), std::nullopt },
        { juce::var (juce::Array<juce::var> { 1.0 }), std::nullopt },
    };

    for (const auto& [stored, expected] : cases)
        EXPECT_EQ (ZRTEditorBase::readStoredScaleFactor (stored), expected) << stored.toString();
}

TEST (EditorScaleFactor, SnapsToTheNearestPredefinedFactorThatFitsTheDisplay)
{
    struct Case
    {
        double requested;
        std::optional<ZRTEditorDisplayArea> display;
        double expected;
    };
    const auto screen = [] (int w, int h) { return std::optional<ZRTEditorDisplayArea> (makeDisplay (0, 0, w, h)); };

    // Fitting leaves a margin: the width must fit 0.99 and the height 0.95 of the user area. So
    // 754 x 0.99 = 746.46 fits 746, but 753 x 0.99 = 745.47 does not. The smallest factor, 0.5, is
    // returned even when nothing fits. Without a display the request is only capped at 2, so 1.1
    // stays 1.1.
    const Case cases[] = {
        { 1.0, screen (754, 454), 1.0 },   // 746 / 0.99 = 753.5, 431 / 0.95 = 453.7
        { 1.0, screen (753, 454), 0.9 },
        { 1.0, screen (754, 453), 0.9 },
        { 1.75, screen (1280, 720), 1.5 }, // at most 1.699 wide, 1.587 high
        { 2.0, screen (3840, 2160), 2.0 },
        { 1.3, screen (1920, 1080), 1.25 },
        { 1.625, screen (1920, 1080), 1.5 }, // equally near 1.5 and 1.75: the smaller
        { 0.1, screen (1920, 1080), 0.5 },
        { 1.0, screen (300, 200), 0.5 },   // nothing fits
        { 4.0, std::nullopt, 2.0 },        // no display: up to 2
        { 1.1, std::nullopt, 1.1 },
    };

    // 746 and 431 are the design size that each factor scales.
    for (const auto& c : cases)
        EXPECT_EQ (ZRTEditorDisplays::snapToDefinedScaleFactor (c.requested, c.display, 746, 431), c.expected)
            << c.requested << " on " << (c.display ? c.display->userArea.toString() : juce::String ("no display"));
}

TEST (EditorScaleFactor, TheEditorsDisplayIsTheOneHoldingItsCentreElseTheNearest)
{
    const std::vector<ZRTEditorDisplayArea> screens { makeDisplay (0, 0, 1000, 800), makeDisplay (1000, 0, 2000, 1200),
                                                      makeDisplay (-800, 0, 800, 600) };
    // -12345 marks that no display was found.
    const auto find = [&] (juce::Rectangle<int> bounds) {
        const auto found = ZRTEditorDisplays::findDisplayFor (bounds, screens);
        return found ? found->totalArea.getX() : -12345;
    };

    // The centre, at 473, 315, lies inside the first screen.
    EXPECT_EQ (find ({ 100, 100, 746, 431 }), 0);
    EXPECT_EQ (find ({ 800, 100, 746, 431 }), 1000);   // centre at x 1173
    EXPECT_EQ (find ({ -700, 0, 200, 200 }), -800);
    // The centre at 300, 5100 lies on no screen, and the first screen's centre at 500, 400 is
    // nearest.
    EXPECT_EQ (find ({ 200, 5000, 200, 200 }), 0);     // below everything: nearest centre
    EXPECT_EQ (find ({ 2500, 5000, 200, 200 }), 1000);

    // Equally far from two centres: the later display.
    const std::vector<ZRTEditorDisplayArea> twins { makeDisplay (0, 0, 100, 100), makeDisplay (200, 0, 100, 100) };
    // The centres at 50, 50 and 250, 50 are both 100 across and 300 down from 150, 350, so the tie
    // goes to the later display.
    const auto between = ZRTEditorDisplays::findDisplayFor ({ 100, 300, 100, 100 }, twins); // centre (150, 350)
    ASSERT_TRUE (between.has_value());
    EXPECT_EQ (between->totalArea.getX(), 200);

    // With no displays at all, nothing is found.
    EXPECT_FALSE (ZRTEditorDisplays::findDisplayFor ({ 0, 0, 10, 10 }, {}).has_value());
}

TEST (EditorRenderEngine, OnlyAnEngineThePeerOffersIsChosen)
{
    // The result is an index into the offered engine names. An empty list and a list with only the
    // software renderer both give 0, while a list that also offers "CoreGraphics Renderer" gives
    // its index, 1.
    EXPECT_EQ (ZRTEditorBase::pickRenderingEngine ({}), 0);
    EXPECT_EQ (ZRTEditorBase::pickRenderingEngine ({ "Software Renderer" }), 0);
    EXPECT_EQ (ZRTEditorBase::pickRenderingEngine ({ "Software Renderer", "CoreGraphics Renderer" }), 1);
}
} // namespace pellix::test

// The general issue classes: texts, buttons, flags, identity and the disk-permission helpers.
#include <gtest/gtest.h>

#include "platform/ZRTPlatformLauncher.h"
#include "services/ServicesTestProcessor.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssues.h"
#include "support/TestSupportFolder.h"

namespace
{
using namespace ZRTIssues;

// Collects an issue's button captions in order so a case can compare them against one StringArray.
juce::StringArray buttonTexts (IssueBase& issue)
{
    juce::StringArray texts;

    for (const auto& button : issue.getButtonDescriptions())
        texts.add (button.buttonText);

    return texts;
}

// One row: a factory so each check can build a fresh instance, the three texts, the button
// captions, the unskippable flag and the expected identity string.
struct IssueCase
{
    const char* label;
    std::function<std::shared_ptr<IssueBase>()> make;
    juce::String message;
    juce::String subMessage;
    juce::String prompt;
    juce::StringArray buttons;
    bool unskippable;
    std::string identity;
};

// Identity is the message followed directly by the sub-message, so an empty sub-message gives just
// "Only"; NoDiskAccess is the exception, with a fixed key. Every kind here shows on editor
// construction, has no changelog and starts with mHash at 0.
TEST (Issues, TextsButtonsFlagsAndIdentity)
{
    const auto urgent = ZRTIssueIcons::urgentIcon();
    const auto bell = ZRTIssueIcons::bellIcon();

    const IssueCase cases[] = {
        { "ConnectionFailed", [] { return std::make_shared<ConnectionFailed> (nullptr); }, "Connection failed",
          "Please check your internet connection.", "", { "Dismiss" }, false,
          "Connection failedPlease check your internet connection." },
        { "MaintenanceMode", [] { return std::make_shared<MaintenanceMode> (nullptr); }, "Maintenance Mode",
          "We're in maintenance mode, please try again later.", "", { "Dismiss" }, false,
          "Maintenance ModeWe're in maintenance mode, please try again later." },
        { "NoDiskAccess", [] { return std::make_shared<NoDiskAccess> (nullptr); }, "Missing support directory",
          "The required support directory is unavailable.", "Please quit and re-install the plugin to resolve the issue.",
          { "Download installer" }, true, "NO_DISK_ACCESS" },
        { "Notification", [] { return std::make_shared<Notification> (nullptr, "Title", "Sub", "Prompt"); }, "Title", "Sub",
          "Prompt", { "Dismiss" }, true, "TitleSub" },
        { "Notification without sub-message", [] { return std::make_shared<Notification> (nullptr, "Only", "", ""); }, "Only",
          "", "", { "Dismiss" }, true, "Only" },
        { "YesNo", [] { return std::make_shared<YesNo> (nullptr, "Q", "Sub", "P", [] {}); }, "Q", "Sub", "P", { "Yes", "No" },
          true, "QSub" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto issue = c.make();
        EXPECT_EQ (issue->getMessageToUser(), c.message);
        EXPECT_EQ (issue->getSubMessageToUser(), c.subMessage);
        EXPECT_EQ (issue->getPromptToUser(), c.prompt);
        EXPECT_EQ (buttonTexts (*issue), c.buttons);
        EXPECT_EQ (issue->isUnskippable(), c.unskippable);
        EXPECT_EQ (issue->getUniqueHashableString(), c.identity);
        EXPECT_TRUE (issue->shouldShowOnEditorConstruction());
        EXPECT_FALSE (issue->hasChangelog());
        EXPECT_EQ (issue->mHash.load(), 0u);
        // Identity depends only on the constructor arguments: a second instance from the same
        // factory gives the same string.
        EXPECT_EQ (c.make()->getUniqueHashableString(), c.identity) << "a second instance is equal";
    }

    // ConnectionFailed and YesNo use the urgent icon; Notification defaults to the bell but takes
    // an icon as an optional last argument.
    EXPECT_EQ (ConnectionFailed (nullptr).getPanelIconData(), urgent);
    EXPECT_EQ (Notification (nullptr, "a", "b", "c").getPanelIconData(), bell);
    EXPECT_EQ (Notification (nullptr, "a", "b", "c", urgent).getPanelIconData(), urgent);
    EXPECT_EQ (YesNo (nullptr, "a", "b", "c", [] {}).getPanelIconData(), urgent);

    // Each icon is a pointer and byte count of UTF-8 text that must be a whole SVG document that
    // parses as XML.
    for (const auto& icon : { urgent, bell })
    {
        const auto svg = juce::String::fromUTF8 (icon.first, icon.second);
        ASSERT_GT (icon.second, 0);
        EXPECT_TRUE (svg.startsWith ("<svg") && svg.endsWith ("</svg>"));
        EXPECT_NE (juce::parseXML (svg), nullptr);
    }
}

// Button actions return whether the issue is resolved; the Yes and No buttons run the given
// callbacks in button order.
TEST (Issues, ButtonActionsResolveAsDescribed)
{
    juce::StringArray calls;
    YesNo question (nullptr, "Q", "S", "P", [&] { calls.add ("yes"); }, [&] { calls.add ("no"); });
    auto buttons = question.getButtonDescriptions();
    EXPECT_TRUE (buttons[0].action());
    EXPECT_TRUE (buttons[1].action());
    EXPECT_EQ (calls, juce::StringArray ({ "yes", "no" }));

    // Without a No callback the second button still resolves and calls nothing, so calls stays at
    // two.
    YesNo withoutNo (nullptr, "Q", "S", "P", [&] { calls.add ("yes2"); });
    EXPECT_TRUE (withoutNo.getButtonDescriptions()[1].action()) << "\"No\" without an action only resolves";
    EXPECT_EQ (calls.size(), 2);

    EXPECT_TRUE (ConnectionFailed (nullptr).getButtonDescriptions()[0].action());
    EXPECT_TRUE (Notification (nullptr, "a", "", "").getButtonDescriptions()[0].action());

    // Collects the launch requests made while it exists, read back after the button press below.
    ZRTPlatformLauncher::Recorder launcher;
    // The download button returns false because the support folder is still missing, and asks for
    // exactly one web link.
    EXPECT_FALSE (NoDiskAccess (nullptr).getButtonDescriptions()[0].action()) << "the folder is still missing";
    const auto launched = launcher.getRequests();
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0].kind, ZRTPlatformLauncher::Kind::WebLink);
    EXPECT_TRUE (launched[0].arguments.joinIntoString (" ").contains ("https://quorvel.example/account/products"));
}

TEST (Issues, DiskPermissionsNameTheNearestFolderAndRevealIt)
{
    pellix::test::TemporarySupportFolder support;
    const auto folder = support.getRoot().getChildFile ("Presets");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto existingFile = folder.getChildFile ("a.xml");
    ASSERT_TRUE (existingFile.replaceWithText ("x"));

    // A missing file in an existing folder names that folder, and an existing file or folder names
    // itself. A missing file under missing folders names its missing parent as a "file", while
    // revealing the nearest existing folder.
    const struct
    {
        const char* label;
        juce::File file;
        juce::File expectedPath;
        juce::String kind;
        juce::File revealed;
    } cases[] = {
        { "missing file in an existing folder", folder.getChildFile ("new.xml"), folder, "folder", folder },
        { "existing file", existingFile, existingFile, "file", existingFile },
        { "existing folder", folder, folder, "folder", folder },
        { "missing file in a missing folder", folder.getChildFile ("x/y/new.xml"), folder.getChildFile ("x/y"), "file", folder },
    };

    // One recorder for all cases: each Reveal button press adds one request, four in all, counted
    // after the loop.
    ZRTPlatformLauncher::Recorder launcher;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DiskPermissionsFailed issue (nullptr, c.file);
        EXPECT_EQ (issue.getPath(), c.expectedPath);
        EXPECT_EQ (issue.getMessageToUser(), "Incorrect " + c.kind + " permissions");
        EXPECT_EQ (issue.getSubMessageToUser(), "Please create or add write access permissions to:\n" + c.expectedPath.getFullPathName());
        EXPECT_EQ (issue.getPromptToUser(), "What would you like to do?");
        EXPECT_EQ (buttonTexts (issue), juce::StringArray (juce::String ("Dismiss"), "Reveal " + c.kind));
        EXPECT_FALSE (issue.isUnskippable());
        EXPECT_EQ (issue.getPathToReveal(), c.revealed);
        EXPECT_TRUE (issue.getButtonDescriptions()[1].action());
    }

    const auto requests = launcher.getRequests();
    ASSERT_EQ (requests.size(), std::size (cases));
    EXPECT_EQ (requests.back().kind, ZRTPlatformLauncher::Kind::Reveal);

    // Issues about different paths must have different identities.
    EXPECT_NE (DiskPermissionsFailed (nullptr, folder.getChildFile ("a")).getUniqueHashableString(),
               DiskPermissionsFailed (nullptr, support.getRoot().getChildFile ("b/c")).getUniqueHashableString());
}

// With a processor, a writable file gives true and queues nothing, while a path whose folders are
// missing gives false and queues one DiskPermissionsFailed naming the file's parent; a null
// processor gives false even for a writable file.
TEST (Issues, CheckAccessQueuesAnIssueOnlyWhenTheFileCannotBeWritten)
{
    pellix::test::TemporarySupportFolder support;
    pellix::test::ServicesTestProcessor processor;

    EXPECT_FALSE (DiskPermissionsFailed::checkAccess (nullptr, support.getRoot().getChildFile ("a.xml")));
    EXPECT_TRUE (DiskPermissionsFailed::checkAccess (&processor, support.getRoot().getChildFile ("a.xml")));
    EXPECT_EQ (processor.issues().getNumIssues(), 0);

    const auto unreachable = support.getRoot().getChildFile ("missing/folder/a.xml");
    EXPECT_FALSE (DiskPermissionsFailed::checkAccess (&processor, unreachable));
    ASSERT_EQ (processor.issues().getNumIssues(), 1);
    auto* issue = dynamic_cast<DiskPermissionsFailed*> (processor.issues().getActiveIssue().get());
    ASSERT_NE (issue, nullptr);
    EXPECT_EQ (issue->getPath(), unreachable.getParentDirectory());
}
} // namespace

// The cards of the issue popup: one panel per issue and its navigator. The popup that holds
// them, and keeps them in step with the queue, is in ZRTActionableIssueView.cpp.

#include "editor/ZRTActionableIssueView.h"

#include "core/ZRTProcessorInterface.h"
#include "core/ZRTVersion.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTUpdateOffers.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/styles/ZRTBS_ActionableIssuePanelButton.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
namespace Fonts = ZRTInterfaceDefines::Fonts;

// Corner radius used when the card's parent is not a ZRTFloatingPanelBase, and always for the
// backplate in paint.
constexpr float cardCornerSize = 8.0f;

// Turns a null processor interface into a null manager, and every use of the manager below checks
// that result.
ZRTActionableIssueManagerInterface* issueManagerOf (ZRTProcessorInterface* processorInterface)
{
    return processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
}

// Icon buttons act on click only and never toggle; the style must be set before the icon data,
// because the icon lives on the style object.
void setUpIconButton (ZRTButton& button, ZRTButtonStyle style, const char* iconData, int iconSize)
{
    button.setClickingTogglesState (false);
    button.setButtonStyle (style);
    button.styleObject->icon.setData (iconData, (size_t) iconSize);
}

void setUpActionButton (ZRTButton& button, const juce::String& text)
{
    button.setClickingTogglesState (false);
    button.setButtonStyle (ZRTButtonStyle::ActionableIssuePanelButton);
    button.setButtonText (text);
}

/** Draws the icon at its own size, centred on (x, y). */
void drawIconCentredOn (juce::Graphics& g, const ZRTSvg& icon, float x, float y)
{
    // The rectangle only fixes the centre: a 20000-pixel square around (x, y) has (x, y) as its
    // middle, and centred justification places the icon there.
    icon.paintSVG (g, { x - 10000.0f, y - 10000.0f, 20000.0f, 20000.0f }, juce::Justification::centred, 0.0f);
}
} // namespace

//==============================================================================
ZRTActionableIssueView::Panel::IssueNavigator::IssueNavigator (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface),
      mLeftArrow (processorInterface),
      mRightArrow (processorInterface)
{
    setUpIconButton (mLeftArrow, ZRTButtonStyle::FlatSVG, BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize);
    setUpIconButton (mRightArrow, ZRTButtonStyle::FlatSVG, BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize);

    // The manager wraps around and announces the change, which updates the whole view.
    mLeftArrow.onClick = [this]
    {
        if (auto* issues = issueManagerOf (mProcessorInterface))
            issues->incrementActiveIssue (true);
    };
    mRightArrow.onClick = [this]
    {
        if (auto* issues = issueManagerOf (mProcessorInterface))
            issues->incrementActiveIssue (false);
    };

    // Added hidden: refresh shows the arrows only when two or more issues are queued.
    addChildComponent (mLeftArrow);
    addChildComponent (mRightArrow);
    refresh();
}

void ZRTActionableIssueView::Panel::IssueNavigator::refresh()
{
    auto* issues = issueManagerOf (mProcessorInterface);
    // With no manager or with a single issue there is nothing to step to, so both arrows stay
    // hidden.
    const auto several = issues != nullptr && issues->getNumIssues() >= 2;
    mLeftArrow.setVisible (several);
    mRightArrow.setVisible (several);
    repaint();
}

juce::String ZRTActionableIssueView::Panel::IssueNavigator::getPositionText() const
{
    auto* issues = issueManagerOf (mProcessorInterface);

    if (issues == nullptr)
        return {};

    const auto count = issues->getNumIssues();
    // If the manager reports position 2 with 3 issues, the text is "2/3". With fewer than two
    // issues it is empty, and paint draws nothing.
    return count < 2 ? juce::String() : juce::String (issues->getActiveIssuePosition()) + "/" + juce::String (count);
}

void ZRTActionableIssueView::Panel::IssueNavigator::paint (juce::Graphics& g)
{
    const auto text = getPositionText();

    if (text.isEmpty())
        return;

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_SM);
    // The 27-pixel box starting at x 6 fills the gap between the arrows, which resized places at x
    // 0 and x 31, each 7 wide.
    g.drawText (text, 6, 0, 27, getHeight(), juce::Justification::centred, true);
}

void ZRTActionableIssueView::Panel::IssueNavigator::resized()
{
    mLeftArrow.setBounds (0, 3, 7, 11);
    // The navigator is 39 wide (see Panel::resized), so the right arrow, at 31 + 7 = 38, ends one
    // pixel inside it.
    mRightArrow.setBounds (31, 3, 7, 11);
}

//==============================================================================
ZRTActionableIssueView::Panel::Panel (ZRTProcessorInterface* processorInterface, std::shared_ptr<ZRTIssues::IssueBase> issue)
    : ZRTComponent (processorInterface),
      mCloseButton (processorInterface),
      mNavigator (processorInterface),
      mIssue (std::move (issue))
{
    // Closing leaves the queue as it is; the bell brings the popup back.
    setUpIconButton (mCloseButton, ZRTButtonStyle::FlatSVGAlt, BinaryData::Floating_Panel_Exit_Icon_svg,
                     BinaryData::Floating_Panel_Exit_Icon_svgSize);
    mCloseButton.onClick = [this] { _hidePopup(); };
    addAndMakeVisible (mCloseButton);
    addAndMakeVisible (mNavigator);
    setWantsKeyboardFocus (true);

    // A null issue gives the default card: one Close button and no changelog, while the close
    // button and the navigator keep the visibility they were given above.
    if (mIssue == nullptr)
    {
        auto& close = *mActionButtons.emplace_back (std::make_unique<ZRTButton> (processorInterface));
        setUpActionButton (close, "Close");
        close.onClick = [this] { _hidePopup(); };
        addAndMakeVisible (close);
        return;
    }

    // Only issues for which changelogVersionOf yields a version get the scrolling notes viewport,
    // built for that version.
    if (const auto version = ZRTUpdateOffers::changelogVersionOf (mIssue.get()))
    {
        mChangelog = std::make_unique<ZRTChangelogViewport> (processorInterface, *version);
        addAndMakeVisible (*mChangelog);
    }

    for (auto& description : mIssue->getButtonDescriptions())
    {
        auto& button = *mActionButtons.emplace_back (std::make_unique<ZRTButton> (processorInterface));
        setUpActionButton (button, description.buttonText);
        // The action is moved out of the description into the click handler, which owns it from
        // then on.
        button.onClick = [this, action = std::move (description.action)] { _runIssueAction (action); };
        addAndMakeVisible (button);
    }

    // Issues do not change once queued, so neither does the way past them.
    const auto skippable = ! mIssue->isUnskippable();
    // An unskippable issue hides both ways out, so only its action buttons can take the card away.
    mCloseButton.setVisible (skippable);
    mNavigator.setVisible (skippable);
}

ZRTActionableIssueView::Panel::~Panel() = default;

bool ZRTActionableIssueView::Panel::hasChangelogLayout() const
{
    // A null issue always gets the full layout.
    return mIssue != nullptr && mIssue->hasChangelog();
}

void ZRTActionableIssueView::Panel::_hidePopup()
{
    // Hides the parent popup, not the card itself; with no parent, nothing happens.
    if (auto* popup = getParentComponent())
        popup->setVisible (false);
}

void ZRTActionableIssueView::Panel::_runIssueAction (const std::function<bool()>& action)
{
    // What the pop needs is taken now: an action may change the queue, and the updates that
    // follow must not delete this card while its button is still in its click.
    const auto issue = mIssue;
    auto* issues = issueManagerOf (mProcessorInterface);
    const juce::Component::SafePointer<Panel> self (this);

    mBusy = true;
    // A null action counts as unresolved, so its issue stays queued.
    const auto resolved = action != nullptr && action();

    // The issue is popped through the copy taken above, so the one removed is the issue this card
    // showed, even if the action changed the queue.
    if (resolved && issues != nullptr)
        issues->popActionableIssue (issue);

    // The SafePointer becomes null if the action or the pop deleted this card; in that case mBusy
    // is not touched.
    if (self != nullptr)
        self->mBusy = false;
}

juce::String ZRTActionableIssueView::Panel::getDefaultTitle() const
{
    // Used as the title by _paintFull when there is no issue.
    return ZRTVersion::PRODUCT_NAME + " v" + ZRTVersion::VERSION;
}

juce::String ZRTActionableIssueView::Panel::getDefaultStatus() const
{
    const auto downloading = ZRTUpdateOffers::isInstallerDownloadRunning (mProcessorInterface);
    // Checked on every paint, so the no-issue card shows the current state the next time it
    // repaints.
    return downloading ? "Downloading update..." : "You're up to date!";
}

// Tries the base, small and extra-small fonts in that order and returns the first in which the
// text fits within limit; the extra-small font is returned even if the text is still too wide for
// it.
juce::Font ZRTActionableIssueView::Panel::chooseFittingFont (const juce::String& text, int limit)
{
    const auto widthIn = [&text] (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // The box includes whitespace (third argument true) and is rounded up, so a text 100.2
        // wide counts as 101 against the limit.
        return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    };

    const juce::Font base = Fonts::INTERTEXT_BASE;

    if (widthIn (base) <= limit)
        return base;

    const juce::Font small = Fonts::INTERTEXT_SM;
    // The last branch is wrapped in juce::Font because the two results of the conditional must
    // have one type, and INTERTEXT_XSM is a lazy constant.
    return widthIn (small) <= limit ? small : juce::Font (Fonts::INTERTEXT_XSM);
}

void ZRTActionableIssueView::Panel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto* popup = dynamic_cast<const ZRTFloatingPanelBase*> (getParentComponent());
    // The outline follows the popup's corner radius when it has one, so the card and the popup
    // match.
    const auto corner = popup != nullptr ? popup->getCardCornerSize() : cardCornerSize;
    mCardOutline.clear();
    // Inset by half a pixel and shrunk by one so that a one-pixel stroke along it stays inside the
    // bounds; jmax keeps the size from going negative on a card less than one pixel across.
    mCardOutline.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), corner);

    // An equal outline keeps the shadow's cached image.
    componentShadow->setShadowActive (true);
    componentShadow->setShadowMode (ZRTFloatingPanelBase::CARD_SHADOW_MODE);
    componentShadow->setCustomPath (mCardOutline);

    // A card without buttons has no row to divide.
    const auto count = (int) mActionButtons.size();

    if (count > 0)
    {
        // Each button gets an equal share after a 2-pixel gap per button: at width 300 with 3
        // buttons, (300 - 6) / 3 = 98, placed at x 1, 101 and 201.
        const auto buttonWidth = juce::jmax ((w - 2 * count) / count, 0);
        auto x = 1;

        for (int i = 0; i < count; ++i)
        {
            auto& button = *mActionButtons[(size_t) i];

            if (auto* look = dynamic_cast<ZRTBS_ActionableIssuePanelButton*> (button.styleObject.get()))
            {
                // Only the outer buttons round their bottom corners, so the row follows the card's
                // rounded bottom; a single button rounds both.
                look->roundBottomLeft = i == 0;
                look->roundBottomRight = i == count - 1;
            }

            // The row starts 40 pixels above the bottom edge, whatever the card's height.
            button.setBounds (x, h - 40, buttonWidth, ACTION_BUTTON_HEIGHT);
            // The rounding flags can change without the bounds changing, and setBounds alone would
            // not repaint in that case.
            button.repaint();
            x += buttonWidth + 2;
        }
    }

    mCloseButton.setBounds (w - 30, 10, 20, 20);
    mNavigator.setBounds (8, 4, 39, 16);

    if (mChangelog != nullptr)
        mChangelog->setBounds (h < 433 ? juce::Rectangle<int> (8, 164, w - 16, 165) : juce::Rectangle<int> (8, 170, w - 16, 214));
}

void ZRTActionableIssueView::Panel::paint (juce::Graphics& g)
{
    ZRTGraphicHelpers::paintPopupPanelBackplate (g, getLocalBounds(), cardCornerSize, false);

    // A null issue shows the logo.
    const auto icon = mIssue != nullptr ? mIssue->getPanelIconData() : ZRTIssueIcons::logoIcon();

    // The icon is reloaded on every paint; null or empty data keeps the icon that was set before.
    if (icon.first != nullptr && icon.second > 0)
        mIcon.setData (icon.first, (size_t) icon.second);

    if (hasChangelogLayout())
        _paintCompact (g);
    else
        _paintFull (g);
}

void ZRTActionableIssueView::Panel::_paintCompact (juce::Graphics& g)
{
    const auto w = getWidth();
    // w / 2 is integer division, so on an odd width the icon centre sits half a pixel left of the
    // true middle.
    drawIconCentredOn (g, mIcon, (float) (w / 2), 45.0f);

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG);
    // mIssue is not null here, because hasChangelogLayout checked it before this was chosen.
    g.drawText (mIssue->getMessageToUser(), 12, 79, w - 24, 22, juce::Justification::centred, true);
    g.drawText (mIssue->getSubMessageToUser(), 24, 113, w - 48, 22, juce::Justification::centred, true);

    // The rule above the notes.
    g.setColour (Colors::MONO_400);
    g.fillRect (0, 154, w, 1);
}

void ZRTActionableIssueView::Panel::_paintFull (juce::Graphics& g)
{
    const auto w = getWidth();
    drawIconCentredOn (g, mIcon, (float) (w / 2), 89.0f);

    auto title = getDefaultTitle();
    // Only the no-issue card shows the download status; in that case the prompt stays empty.
    auto status = mIssue == nullptr ? getDefaultStatus() : juce::String();
    juce::String prompt;

    if (mIssue != nullptr)
    {
        title = mIssue->getMessageToUser();
        status = mIssue->getSubMessageToUser();
        prompt = mIssue->getPromptToUser();
    }

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG);
    g.drawText (title, 12, 146, w - 24, 22, juce::Justification::centred, true);

    // Status and prompt each get the largest of the three fonts that fits on one line.
    // drawFittedText may still wrap the status over up to 4 lines in its 48-pixel box.
    g.setFont (chooseFittingFont (status, w - 48));
    g.drawFittedText (status, 24, 172, w - 48, 48, juce::Justification::centred, 4);

    g.setFont (chooseFittingFont (prompt, w - 24));
    g.drawText (prompt, 12, 256, w - 24, 24, juce::Justification::centred, true);

    // A field of 19 x 4 dots under the status text.
    g.setColour (Colors::MONO_900);

    // The dots are 2 wide and 4 apart. The first starts at w/2 - 38 and the last, at w/2 + 34,
    // ends at w/2 + 36, so the field is centred one pixel left of the card's middle.
    for (int i = 0; i < 19; ++i)
        for (const auto y : { 228.0f, 232.0f, 236.0f, 240.0f })
            g.fillEllipse ((float) i * 4.0f + (float) w / 2.0f - 38.0f, y, 2.0f, 2.0f);
}

#include "editor/ZRTActionableIssueView.h"

#include "core/ZRTProcessorInterface.h"
#include "core/ZRTThreadPoolManagerInterface.h"
#include "core/ZRTVersion.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "services/ZRTActionableIssueManager.h"
#include "services/ZRTInstallerDownloadJob.h"
#include "services/ZRTIssueDownloadNewVersion.h"
#include "services/ZRTIssueIcons.h"
#include "services/ZRTIssueInstallNewVersion.h"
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

constexpr float cardCornerSize = 8.0f;

ZRTActionableIssueManagerInterface* issueManagerOf (ZRTProcessorInterface* processorInterface)
{
    return processorInterface != nullptr ? processorInterface->getActionableIssueManager() : nullptr;
}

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

/** The version whose notes an issue shows: only the download and install offers carry them. */
std::optional<juce::String> changelogVersionOf (ZRTIssues::IssueBase& issue)
{
    if (! issue.hasChangelog())
        return std::nullopt;

    if (const auto* download = dynamic_cast<const ZRTIssues::DownloadNewVersion*> (&issue))
        return download->mVersion;

    if (const auto* install = dynamic_cast<const ZRTIssues::InstallNewVersion*> (&issue))
        return install->mVersion;

    return std::nullopt;
}

/** Draws the icon at its own size, centred on (x, y). */
void drawIconCentredOn (juce::Graphics& g, const ZRTSvg& icon, float x, float y)
{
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

    addChildComponent (mLeftArrow);
    addChildComponent (mRightArrow);
    refresh();
}

void ZRTActionableIssueView::Panel::IssueNavigator::refresh()
{
    auto* issues = issueManagerOf (mProcessorInterface);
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
    return count < 2 ? juce::String() : juce::String (issues->getActiveIssuePosition()) + "/" + juce::String (count);
}

void ZRTActionableIssueView::Panel::IssueNavigator::paint (juce::Graphics& g)
{
    const auto text = getPositionText();

    if (text.isEmpty())
        return;

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_SM);
    g.drawText (text, 6, 0, 27, getHeight(), juce::Justification::centred, true);
}

void ZRTActionableIssueView::Panel::IssueNavigator::resized()
{
    mLeftArrow.setBounds (0, 3, 7, 11);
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
    // The card lies over the editor's live displays, which repaint every frame under the dimming
    // layer; drawn from its own image, its gradients, icon and text layout are not rendered again
    // for each of those frames (costly at large editor scales), only when the card itself changes.
    setBufferedToImage (true);

    if (mIssue == nullptr)
    {
        auto& close = *mActionButtons.emplace_back (std::make_unique<ZRTButton> (processorInterface));
        setUpActionButton (close, "Close");
        close.onClick = [this] { _hidePopup(); };
        addAndMakeVisible (close);
        return;
    }

    if (const auto version = changelogVersionOf (*mIssue))
    {
        mChangelog = std::make_unique<ZRTChangelogViewport> (processorInterface, *version);
        addAndMakeVisible (*mChangelog);
    }

    for (auto& description : mIssue->getButtonDescriptions())
    {
        auto& button = *mActionButtons.emplace_back (std::make_unique<ZRTButton> (processorInterface));
        setUpActionButton (button, description.buttonText);
        button.onClick = [this, action = std::move (description.action)] { _runIssueAction (action); };
        addAndMakeVisible (button);
    }

    // Issues do not change once queued, so neither does the way past them.
    const auto skippable = ! mIssue->isUnskippable();
    mCloseButton.setVisible (skippable);
    mNavigator.setVisible (skippable);
}

ZRTActionableIssueView::Panel::~Panel() = default;

bool ZRTActionableIssueView::Panel::hasChangelogLayout() const
{
    return mIssue != nullptr && mIssue->hasChangelog();
}

void ZRTActionableIssueView::Panel::_hidePopup()
{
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
    const auto resolved = action != nullptr && action();

    if (resolved && issues != nullptr)
        issues->popActionableIssue (issue);

    if (self != nullptr)
        self->mBusy = false;
}

juce::String ZRTActionableIssueView::Panel::getDefaultTitle() const
{
    return ZRTVersion::PRODUCT_NAME + " v" + ZRTVersion::VERSION;
}

juce::String ZRTActionableIssueView::Panel::getDefaultStatus() const
{
    auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr;
    const auto downloading = pools != nullptr && pools->anyActiveJobsMatchingType<ZRTDownloadUpdateJob>();
    return downloading ? "Downloading update..." : "You're up to date!";
}

juce::Font ZRTActionableIssueView::Panel::chooseFittingFont (const juce::String& text, int limit)
{
    const auto widthIn = [&text] (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
    };

    const juce::Font base = Fonts::INTERTEXT_BASE;

    if (widthIn (base) <= limit)
        return base;

    const juce::Font small = Fonts::INTERTEXT_SM;
    return widthIn (small) <= limit ? small : juce::Font (Fonts::INTERTEXT_XSM);
}

void ZRTActionableIssueView::Panel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto* popup = dynamic_cast<const ZRTFloatingPanelBase*> (getParentComponent());
    const auto corner = popup != nullptr ? popup->getCardCornerSize() : cardCornerSize;
    mCardOutline.clear();
    mCardOutline.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), corner);

    // An equal outline keeps the shadow's cached image.
    componentShadow->setShadowActive (true);
    componentShadow->setShadowMode (ZRTFloatingPanelBase::CARD_SHADOW_MODE);
    componentShadow->setCustomPath (mCardOutline);

    // A card without buttons has no row to divide.
    const auto count = (int) mActionButtons.size();

    if (count > 0)
    {
        const auto buttonWidth = juce::jmax ((w - 2 * count) / count, 0);
        auto x = 1;

        for (int i = 0; i < count; ++i)
        {
            auto& button = *mActionButtons[(size_t) i];

            if (auto* look = dynamic_cast<ZRTBS_ActionableIssuePanelButton*> (button.styleObject.get()))
            {
                look->roundBottomLeft = i == 0;
                look->roundBottomRight = i == count - 1;
            }

            button.setBounds (x, h - 40, buttonWidth, ACTION_BUTTON_HEIGHT);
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

    const auto icon = mIssue != nullptr ? mIssue->getPanelIconData() : ZRTIssueIcons::logoIcon();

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
    drawIconCentredOn (g, mIcon, (float) (w / 2), 45.0f);

    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG);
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

    g.setFont (chooseFittingFont (status, w - 48));
    g.drawFittedText (status, 24, 172, w - 48, 48, juce::Justification::centred, 4);

    g.setFont (chooseFittingFont (prompt, w - 24));
    g.drawText (prompt, 12, 256, w - 24, 24, juce::Justification::centred, true);

    // A field of 19 x 4 dots under the status text.
    g.setColour (Colors::MONO_900);

    for (int i = 0; i < 19; ++i)
        for (const auto y : { 228.0f, 232.0f, 236.0f, 240.0f })
            g.fillEllipse ((float) i * 4.0f + (float) w / 2.0f - 38.0f, y, 2.0f, 2.0f);
}

//==============================================================================
ZRTActionableIssueView::ZRTActionableIssueView (ZRTProcessorInterface* processorInterface)
    : ZRTFloatingPanelBase (processorInterface)
{
    mFallbackPanel = std::make_unique<Panel> (processorInterface, nullptr);
    addChildComponent (*mFallbackPanel);

    update();

    if (auto* issues = issueManagerOf (mProcessorInterface))
        if (issues->shouldShowOnEditorConstruction())
            setVisible (true);

    listenToMessage (ZRTActionableIssueManager::QUEUE_CHANGED_MESSAGE);
    listenToMessage (ZRTActionableIssueManager::SHOW_POPUP_MESSAGE);
    listenToMessage (ZRTUpdateOffers::HIDE_POPUP_MESSAGE);
}

ZRTActionableIssueView::~ZRTActionableIssueView()
{
    giveAwayKeyboardFocus();
    mFallbackPanel.reset();
    mPanels.clear();
}

ZRTActionableIssueView::Panel* ZRTActionableIssueView::getPanelFor (const ZRTIssues::IssueBase* issue) const
{
    if (issue == nullptr)
        return nullptr;

    for (const auto& panel : mPanels)
        if (panel->getIssue().get() == issue)
            return panel.get();

    return nullptr;
}

ZRTActionableIssueView::Panel* ZRTActionableIssueView::getShownPanel() const
{
    for (const auto& panel : mPanels)
        if (panel->isVisible())
            return panel.get();

    return mFallbackPanel != nullptr && mFallbackPanel->isVisible() ? mFallbackPanel.get() : nullptr;
}

void ZRTActionableIssueView::update()
{
    auto* issues = issueManagerOf (mProcessorInterface);
    const auto queued = issues != nullptr ? issues->getAllIssues() : std::vector<std::shared_ptr<ZRTIssues::IssueBase>>();

    for (const auto& issue : queued)
    {
        if (issue == nullptr || getPanelFor (issue.get()) != nullptr)
            continue;

        auto& panel = *mPanels.emplace_back (std::make_unique<Panel> (mProcessorInterface, issue));
        addChildComponent (panel);
    }

    // A card whose button is still running its action stays until a later update.
    const auto gone = [issues] (const std::unique_ptr<Panel>& panel)
    {
        return panel->getIssue() != nullptr && ! panel->isBusy() && (issues == nullptr || ! issues->containsIssue (panel->getIssue()));
    };
    mPanels.erase (std::remove_if (mPanels.begin(), mPanels.end(), gone), mPanels.end());

    const auto active = issues != nullptr ? issues->getActiveIssue() : nullptr;
    auto* shown = getPanelFor (active.get());

    if (shown == nullptr)
        shown = mFallbackPanel.get();

    // Only the card that changes is touched, so the one showing keeps its focus.
    for (const auto& panel : mPanels)
        panel->setVisible (panel.get() == shown);

    mFallbackPanel->setVisible (mFallbackPanel.get() == shown);

    for (const auto& panel : mPanels)
        panel->getNavigator().refresh();

    mFallbackPanel->getNavigator().refresh();

    _grabFocusIfVisible();

    if (active == nullptr)
        setVisible (false);

    resized();
    repaint();
}

void ZRTActionableIssueView::_grabFocusIfVisible()
{
    auto* issues = issueManagerOf (mProcessorInterface);

    if (issues == nullptr)
        return;

    const auto active = issues->getActiveIssue();

    if (auto* panel = getPanelFor (active.get()); panel != nullptr && panel->isShowing())
        panel->grabKeyboardFocus();
}

juce::Rectangle<int> ZRTActionableIssueView::getPanelSize (const Panel& panel) const
{
    if (&panel != mFallbackPanel.get() && panel.hasChangelogLayout())
        return getHeight() < 433 ? juce::Rectangle<int> (420, 376) : juce::Rectangle<int> (420, 440);

    return { 332, 340 };
}

void ZRTActionableIssueView::visibilityChanged()
{
    ZRTFloatingPanelBase::visibilityChanged();
    _grabFocusIfVisible();
}

void ZRTActionableIssueView::paint (juce::Graphics& g)
{
    paintFloatingPanelBase (g, false, false);
}

void ZRTActionableIssueView::resized()
{
    ZRTFloatingPanelBase::resized();

    const juce::Point<int> centre (getWidth() / 2, getHeight() / 2);

    for (const auto& panel : mPanels)
        panel->setBounds (getPanelSize (*panel).withCentre (centre));

    if (mFallbackPanel != nullptr)
        mFallbackPanel->setBounds (getPanelSize (*mFallbackPanel).withCentre (centre));
}

void ZRTActionableIssueView::messageReceived (const ZRTMessage* message)
{
    if (message == nullptr)
        return;

    const auto& name = message->name;

    if (name == HIDE_ALL_FLOATING_PANELS)
        setVisible (false);

    if (name == ZRTActionableIssueManager::SHOW_POPUP_MESSAGE)
    {
        update();
        setVisible (true);
    }

    if (name == ZRTUpdateOffers::HIDE_POPUP_MESSAGE)
        setVisible (false);

    if (name == ZRTActionableIssueManager::QUEUE_CHANGED_MESSAGE)
        update();
}

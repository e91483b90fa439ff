/*
 * Builds the top bar's icon buttons and keeps their look in step with the editor through posted
 * messages and timer polls. A shared helper gives each button its style, icon, tooltip, colours
 * and 24-pixel size. The animated base asks `hasActiveJobs()` every 100 ms and swaps the icon for
 * a spinner only when the answer changes. The bell adds a red dot while issues are queued and
 * repaints on queue and popup messages. The tooltip button writes the global setting, then posts
 * TOOLTIP_STATE_CHANGED so listeners, itself included, read it again.
 */
#include "editor/ZRTTopBarButtons.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSharedTooltips.h"
#include "editor/ZRTEditorBase.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTUpdateOffers.h"

#include <BinaryData.h>

namespace
{
/** The common build of a top-bar button: look, icon, tooltip, bar colours and size; a click
    never toggles it. */
void setUpTopBarButton (ZRTButton& button, ZRTButtonStyle style, const char* iconData, int iconSize,
                        const juce::String& tooltip)
{
    // A click must never flip the state: the tooltip button sets its lit state itself from the
    // global setting.
    button.setClickingTogglesState (false);
    button.setButtonStyle (style);
    // The resource size comes as an int and is cast to the size_t the icon data takes.
    button.styleObject->icon.setData (iconData, (size_t) iconSize);
    button.setTooltip (tooltip);
    ZRTTopBar::applyTopBarColours (button);
    button.setSize (ZRTTopBar::BUTTON_SIZE, ZRTTopBar::BUTTON_SIZE);
}

// Posts a message with no arguments. It does nothing when there is no processor or no bus, so a
// button without a processor stays inert.
void post (ZRTProcessorInterface* processorInterface, const juce::String& name)
{
    if (processorInterface != nullptr)
        if (auto* bus = processorInterface->getMessageManagerInterface())
            bus->postMessage (name, {}, {}, {}, {});
}
} // namespace

void ZRTTopBar::applyTopBarColours (ZRTButton& button)
{
    using namespace ZRTInterfaceDefines::Colors;

    // A button without a style object keeps its colours; the repaint runs either way, so new
    // colours show at once.
    if (button.styleObject != nullptr)
        button.styleObject->colours = { MONO_300, MONO_100, YELLOW_100, YELLOW_200 };

    button.repaint();
}

//==============================================================================
ZRTTopBarAnimatedButton::ZRTTopBarAnimatedButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTButton (processorInterfaceToUse),
      mSpinner (processorInterfaceToUse)
{
    // Set here as well, so a subclass that skips the shared set-up still never toggles.
    setClickingTogglesState (false);
    // The spinner repaints every frame; a cached image of the button would be redrawn as often.
    setBufferedToImage (false);

    mSpinner.setDotSize (SPINNER_DOT_SIZE);
    // The spinner takes no clicks, so a press on a spinning button still reaches the button.
    mSpinner.setInterceptsMouseClicks (false, false);
    // Added hidden; the first poll that sees active jobs shows it.
    addChildComponent (mSpinner);

    // Polling runs for the button's whole life; the first tick, within 100 ms, brings the spinner
    // in line with the current jobs.
    startTimer (POLL_INTERVAL_MS);
}

ZRTTopBarAnimatedButton::~ZRTTopBarAnimatedButton()
{
    // The timer stops before the spinner does, so no later tick can start the animation again
    // during destruction.
    stopTimer();
    mSpinner.stopAnimation();
}

void ZRTTopBarAnimatedButton::timerCallback()
{
    const auto active = hasActiveJobs();

    // Acts only on a change. For example, when jobs start at one tick, the spinner is shown and
    // started once; later ticks leave it alone until a tick sees no jobs, which hides and stops
    // it.
    if (active != mAnimating)
    {
        mAnimating = active;
        mSpinner.setVisible (active);

        if (active)
            mSpinner.startAnimation();
        else
            mSpinner.stopAnimation();

        // Repaints so that `paint` drops or restores the icon to match the new state.
        repaint();
    }

    // Runs on every tick, whether or not the state changed.
    onTimerTick();
}

void ZRTTopBarAnimatedButton::paint (juce::Graphics& g)
{
    // Draws nothing while animating, so only the spinner child shows. Otherwise the framework's
    // button paint runs, which draws through the button's paintButton.
    if (! mAnimating)
        juce::Button::paint (g);
}

void ZRTTopBarAnimatedButton::resized()
{
    ZRTButton::resized();
    // The spinner is centred at 14 x 14; in a 24 x 24 button its bounds are (5, 5, 14, 14).
    mSpinner.setBounds (getLocalBounds().withSizeKeepingCentre (SPINNER_SIZE, SPINNER_SIZE));
}

//==============================================================================
ZRTTopBarNotificationButton::ZRTTopBarNotificationButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTTopBarAnimatedButton (processorInterfaceToUse),
      ZRTMessageListener (processorInterfaceToUse)
{
    setUpTopBarButton (*this, ZRTButtonStyle::FlatSVG, BinaryData::Orvane_TopBar_Notification_Bell_svg,
                       BinaryData::Orvane_TopBar_Notification_Bell_svgSize, "Notifications");

    // Each of these three names leads only to a repaint in messageReceived, and that repaint reads
    // the queue again.
    listenToMessage (ZRTMessageNames::ActionableIssueQueueChanged);
    listenToMessage (ZRTMessageNames::ShowActionableIssuePopup);
    listenToMessage (ZRTMessageNames::HideActionableIssuePopup);
}

bool ZRTTopBarNotificationButton::hasActiveJobs()
{
    // Only the installer download counts as a job, so the bell spins only during that download.
    return ZRTUpdateOffers::isInstallerDownloadRunning (mProcessorInterface);
}

juce::Rectangle<float> ZRTTopBarNotificationButton::getRedDotBounds() const
{
    const auto centre = getLocalBounds().getCentre().toFloat();
    // For a 24 x 24 button the centre is (12, 12), so the dot sits at (16, 2), 6 x 6.
    return { centre.x + 4.0f, centre.y - 10.0f, RED_DOT_SIZE, RED_DOT_SIZE };
}

void ZRTTopBarNotificationButton::mouseDown (const juce::MouseEvent& e)
{
    // The base press may end with this button deleted; the SafePointer turns that into an early
    // return instead of a use of a dead object.
    const juce::Component::SafePointer<ZRTTopBarNotificationButton> self (this);
    ZRTTopBarAnimatedButton::mouseDown (e);

    if (self == nullptr)
        return;

    // Also with an empty queue: the popup then shows the product's own card.
    post (mProcessorInterface, CLOSE_MOD_MATRIX);
    post (mProcessorInterface, ZRTMessageNames::ShowActionableIssuePopup);
}

void ZRTTopBarNotificationButton::paintOverChildren (juce::Graphics& g)
{
    // There is no dot while spinning, so the spinner is the only thing shown, and none without a
    // processor.
    if (isAnimating() || mProcessorInterface == nullptr)
        return;

    // Painted on the OpenGL render thread too, under the framework's render lock: the queue's
    // published count is read without taking the queue lock.
    auto* issues = mProcessorInterface->getActionableIssueManager();

    if (issues == nullptr || ! issues->hasIssuesInQueue())
        return;

    g.setColour (ZRTInterfaceDefines::Colors::RED_100);
    // Drawn after the icon; the dot disappears on the first repaint after the queue empties.
    g.fillEllipse (getRedDotBounds());
}

void ZRTTopBarNotificationButton::messageReceived (const ZRTMessage* message)
{
    if (message == nullptr)
        return;

    // Any other name is ignored. The repaint rereads the queue, so the dot follows its current
    // state.
    if (message->name == ZRTMessageNames::ActionableIssueQueueChanged
        || message->name == ZRTMessageNames::ShowActionableIssuePopup
        || message->name == ZRTMessageNames::HideActionableIssuePopup)
        repaint();
}

//==============================================================================
ZRTTopBarTooltipButton::ZRTTopBarTooltipButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTButton (processorInterfaceToUse),
      ZRTMessageListener (processorInterfaceToUse)
{
    setUpTopBarButton (*this, ZRTButtonStyle::FlatSVGAlt, BinaryData::Question_Effect_Topbar_svg,
                       BinaryData::Question_Effect_Topbar_svgSize, ZRTGlobalTooltips::TooltipMode);
    // Seeded without notification, so building the button neither fires click handlers nor writes
    // the setting back.
    setToggleState (_readTooltipState(), juce::dontSendNotification);
    // Listens to its own broadcast too, so every tooltip button lights up in step with the stored
    // setting.
    listenToMessage (ZRTEditorBase::TOOLTIP_STATE_CHANGED);
}

bool ZRTTopBarTooltipButton::_readTooltipState() const
{
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    // Off when there is no processor, no settings object, or no stored value (the default is
    // false).
    return settings != nullptr && (bool) settings->getSetting (ZRTGlobalInfoDefines::TOOLTIP_STATE, false);
}

void ZRTTopBarTooltipButton::mouseDown (const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<ZRTTopBarTooltipButton> self (this);
    ZRTButton::mouseDown (e);

    // As with the bell, the base press may leave this button gone.
    if (self == nullptr || mProcessorInterface == nullptr)
        return;

    auto* settings = mProcessorInterface->getGlobalInfo();

    if (settings == nullptr)
        return;

    // Flips the stored setting, not the button's lit state, so a button that is out of step still
    // turns the editor's state the other way. For example, a stored true writes false, unlights
    // the button and posts the change, and listeners then read false.
    const auto enabled = ! _readTooltipState();
    settings->setSetting (ZRTGlobalInfoDefines::TOOLTIP_STATE, enabled);
    setToggleState (enabled, juce::dontSendNotification);
    post (mProcessorInterface, ZRTEditorBase::TOOLTIP_STATE_CHANGED);
}

void ZRTTopBarTooltipButton::messageReceived (const ZRTMessage* message)
{
    // Reads the setting again rather than trusting the message, which carries no value.
    if (message != nullptr && message->name == ZRTEditorBase::TOOLTIP_STATE_CHANGED)
        setToggleState (_readTooltipState(), juce::dontSendNotification);
}

//==============================================================================
ZRTTopBarSettingsButton::ZRTTopBarSettingsButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTButton (processorInterfaceToUse)
{
    setUpTopBarButton (*this, ZRTButtonStyle::FlatSVG, BinaryData::Orvane_TopBar_Global_Settings_Icon_svg,
                       BinaryData::Orvane_TopBar_Global_Settings_Icon_svgSize, "Settings");
}

#include "editor/ZRTEditorBase.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTLogger.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorInterface.h"
#include "core/ZRTVersion.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTEditorScreenshot.h"
#include "editor/ZRTOpenGLAvailability.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTPopupMenuWindows.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <cstdlib>
#include <utility>

using namespace ZRTGlobalInfoDefines;

namespace
{
/** The size rules' rounding: to the nearest pixel, a hair above half rounding up. */
int roundScaledLength (int baseLength, double factor)
{
    return juce::roundToInt (baseLength * factor + 1.5e-8);
}

void post (ZRTProcessorInterface* processorInterface, const juce::String& name)
{
    if (processorInterface != nullptr)
        if (auto* bus = processorInterface->getMessageManagerInterface())
            bus->postMessage (name, {}, {}, {}, {});
}
} // namespace

ZRTEditorBase::ZRTEditorBase (juce::AudioProcessor& audioProcessor, ZRTProcessorInterface* processorInterface)
    : juce::AudioProcessorEditor (audioProcessor),
      ZRTProcessorAccess (processorInterface),
      ZRTMessageListener (processorInterface)
{
    mTooltipWindow = std::make_unique<ZRTTooltipWindow> (this, TOOLTIP_DELAY_MS);
    mTooltipWindow->setOpaque (false);
    mTooltipWindow->setTooltipsEnabled (false);
    mTooltipShadow = std::make_unique<juce::DropShadower> (
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x66), 10, { 0, 2 }));
    mOpenGLContext = std::make_unique<juce::OpenGLContext>();

    // Every open starts from the settings file as it is now, with what other instances saved.
    if (auto* globalInfo = globalInfoOf (mProcessorInterface))
        globalInfo->loadFromDisk();

    setOpaque (true);
    setResizable (true, true);

    _attachSharedLookAndFeel();

    for (const auto* name : { &TOOLTIP_STATE_CHANGED, &ZRTMessageNames::PresetLoadFinished, &EDITOR_SCALE_FACTOR_CHANGED,
                              &ENABLE_OPEN_GL_CHANGED, &TAKE_UI_SCREENSHOT })
        listenToMessage (*name);

    mTooltipShadow->setOwner (mTooltipWindow.get());
    _verifyTooltipState();

    mFrameAttachment = std::make_unique<juce::VBlankAttachment> (
        this, [this] { stepFrame (juce::Time::getMillisecondCounterHiRes()); });
}

ZRTEditorBase::~ZRTEditorBase()
{
    // First of all: the render thread paints this editor until the context lets it go.
    detachOpenGLContext();

    // Its menus go with it, before the look-and-feel they draw with: the framework leaves a menu
    // whose target is gone on the screen until the application loses the focus.
    ZRTPopupMenuWindows::closeMenusOf (*this);

    if (mProcessorInterface != nullptr)
        if (auto* issues = mProcessorInterface->getActionableIssueManager())
            issues->editorDestroyed();

    mFrameAttachment.reset();
    mTooltipShadow.reset();
    mTooltipWindow.reset();

    // The default look-and-feel stays installed for the other editors of the process, but it
    // must not keep pointing at this instance's services once they may be gone.
    if (mSharedLookAndFeel->processorInterface == mProcessorInterface)
        mSharedLookAndFeel->processorInterface = nullptr;
}

bool ZRTEditorBase::isWindowShowing() const
{
    return isShowing();
}

double ZRTEditorBase::getFrameIntervalMilliseconds() const
{
    // The widgets' own rule, so that the clock and the widgets it steps agree on when a frame is due.
    return ZRTComponent::frameIntervalMillisecondsOf (mProcessorInterface);
}

void ZRTEditorBase::_attachSharedLookAndFeel()
{
    // Each newly opened editor hands the one shared look-and-feel its own services.
    mSharedLookAndFeel->processorInterface = mProcessorInterface;
    juce::LookAndFeel::setDefaultLookAndFeel (&mSharedLookAndFeel.get());
}

void ZRTEditorBase::applyDesignSize (int designWidth, int designHeight)
{
    jassert (designWidth > 0 && designHeight > 0);
    mBaseWidth = designWidth;
    mBaseHeight = designHeight;

    // Setting the limits resizes the still empty editor to the minimum; that size is not the
    // user's, so the factor is not stored yet.
    setResizeLimits (roundScaledLength (designWidth, MIN_SCALE_FACTOR), roundScaledLength (designHeight, MIN_SCALE_FACTOR),
                     roundScaledLength (designWidth, MAX_SCALE_FACTOR), roundScaledLength (designHeight, MAX_SCALE_FACTOR));
    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // The first size truncates (a stored 1.25 opens 932 wide); the hair added keeps a stored
    // width ratio from losing a pixel to the division's rounding.
    const auto factor = getScaleFactor();
    setSize ((int) (designWidth * factor + 1.5e-8), (int) (designHeight * factor + 1.5e-8));

    mStoresScaleFactor = true;
    ensureAcceptableDimensionsForScreen();
}

std::optional<double> ZRTEditorBase::readStoredScaleFactor (const juce::var& stored)
{
    std::optional<double> number;

    if (stored.isDouble() || stored.isInt() || stored.isInt64())
    {
        number = (double) stored;
    }
    else if (stored.isString())
    {
        // The settings file gives every value back as text: take it only when all of it is a number.
        const auto text = stored.toString().trim();
        const auto utf8 = text.toStdString();
        char* end = nullptr;
        const auto parsed = std::strtod (utf8.c_str(), &end);
        if (! utf8.empty() && end == utf8.c_str() + utf8.size())
            number = parsed;
    }

    if (! number.has_value() || ! std::isfinite (*number) || *number < MIN_SCALE_FACTOR || *number > MAX_SCALE_FACTOR)
        return std::nullopt;

    return number;
}

double ZRTEditorBase::getScaleFactor() const
{
    auto* globalInfo = globalInfoOf (mProcessorInterface);
    if (globalInfo == nullptr)
        return 1.0;

    const auto stored = globalInfo->getSetting (EDITOR_SCALE_FACTOR, {});
    if (const auto factor = readStoredScaleFactor (stored))
        return *factor;

    if (! stored.isVoid())
        ZRTLogger::writeToLogStatic ("Stored editor scale factor \"" + stored.toString() + "\" is unusable; choosing one for the display",
                                     ZRTLogLevel::Warn);

    const auto factor = _snapToDefinedScaleFactorForDisplay (1.0);
    globalInfo->setSetting (EDITOR_SCALE_FACTOR, factor);
    return factor;
}

std::optional<ZRTEditorDisplayArea> ZRTEditorBase::_findEditorDisplay() const
{
    return ZRTEditorDisplays::findDisplayFor (getScreenBounds(), ZRTEditorDisplays::getDisplayAreas());
}

double ZRTEditorBase::_snapToDefinedScaleFactorForDisplay (double requestedFactor) const
{
    // The base size, not the current one: the question is which design-size multiple fits.
    const auto width = mBaseWidth > 0 ? mBaseWidth : juce::jmax (1, getWidth());
    const auto height = mBaseHeight > 0 ? mBaseHeight : juce::jmax (1, getHeight());
    return ZRTEditorDisplays::snapToDefinedScaleFactor (requestedFactor, _findEditorDisplay(), width, height);
}

void ZRTEditorBase::ensureAcceptableDimensionsForScreen()
{
    const auto display = _findEditorDisplay();
    if (! display.has_value())
        return;

    const auto& user = display->userArea;
    if (getWidth() > user.getWidth() * 0.99 || getHeight() > user.getHeight() * 0.95)
        _setSizeForScaleFactor (_snapToDefinedScaleFactorForDisplay (getScaleFactor()));
}

void ZRTEditorBase::_setSizeForScaleFactor (double factor)
{
    if (mBaseWidth <= 0 || mBaseHeight <= 0)
        return;

    setSize (roundScaledLength (mBaseWidth, factor), roundScaledLength (mBaseHeight, factor));
}

int ZRTEditorBase::pickRenderingEngine (const juce::StringArray& availableEngines) noexcept
{
    return availableEngines.size() > 1 ? 1 : 0;
}

void ZRTEditorBase::checkRenderEngine()
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return;

    const auto engine = pickRenderingEngine (peer->getAvailableRenderingEngines());
    if (peer->getCurrentRenderingEngine() != engine)
        peer->setCurrentRenderingEngine (engine);

    auto* globalInfo = globalInfoOf (mProcessorInterface);
    const auto wantsOpenGL = globalInfo != nullptr && (bool) globalInfo->getSetting (ENABLE_OPEN_GL, false);

    if (! wantsOpenGL)
    {
        detachOpenGLContext();
        return;
    }

    // The framework's context would leave the window black where it cannot make one.
    if (const auto& availability = ZRTOpenGLAvailability::canCreateContext(); ! availability.available)
    {
        detachOpenGLContext();
        if (! std::exchange (mToldOpenGLIsUnavailable, true))
            ZRTLogger::writeToLogStatic ("OpenGL is not available (" + availability.reason + "); the editor keeps drawing with the "
                                             + peer->getAvailableRenderingEngines()[engine],
                                         ZRTLogLevel::Warn);
        return;
    }

    mOpenGLContext->setImageCacheSize (OPEN_GL_IMAGE_CACHE_BYTES);
    repaint();
    // Attaching to the component it is attached to already does nothing.
    mOpenGLContext->attachTo (*this);
}

bool ZRTEditorBase::isDrawingThroughOpenGL() const
{
    return mOpenGLContext != nullptr && mOpenGLContext->getTargetComponent() == this && getCachedComponentImage() != nullptr;
}

void ZRTEditorBase::detachOpenGLContext()
{
    if (mOpenGLContext != nullptr)
        mOpenGLContext->detach();
}

void ZRTEditorBase::_verifyTooltipState()
{
    auto* globalInfo = globalInfoOf (mProcessorInterface);
    mTooltipWindow->setTooltipsEnabled (globalInfo != nullptr && (bool) globalInfo->getSetting (TOOLTIP_STATE, false));
}

juce::File ZRTEditorBase::saveScreenshot()
{
    return ZRTEditorScreenshot::save (*this, ZRTVersion::PRODUCT_NAME,
                                      juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                      juce::Time::getCurrentTime());
}

void ZRTEditorBase::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    checkRenderEngine();
}

void ZRTEditorBase::paint (juce::Graphics& g)
{
    g.fillAll (ZRTInterfaceDefines::Colors::MONO_900);
}

void ZRTEditorBase::paintOverChildren (juce::Graphics&)
{
    // A window restored from minimised is painted at once (here, whatever its children cover);
    // the clock, which asks only now and then while hidden, should look again at the next frame.
    if (! isWindowShowingThisFrame())
        requestShowingCheck();
}

void ZRTEditorBase::resized()
{
    if (! mStoresScaleFactor || mBaseWidth <= 0)
        return;

    // Only a usable factor is stored: a host may squeeze the window below the limits for a moment.
    const auto factor = (double) getWidth() / (double) mBaseWidth;
    if (readStoredScaleFactor (factor).has_value())
        if (auto* globalInfo = globalInfoOf (mProcessorInterface))
            globalInfo->setSetting (EDITOR_SCALE_FACTOR, factor);
}

void ZRTEditorBase::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    post (mProcessorInterface, GLOBAL_DRAG_STARTED);
}

void ZRTEditorBase::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    post (mProcessorInterface, GLOBAL_DRAG_FINISHED);
}

void ZRTEditorBase::messageReceived (const ZRTMessage* message)
{
    if (message == nullptr)
        return;

    const auto& name = message->name;

    if (name == TOOLTIP_STATE_CHANGED)
        _verifyTooltipState();

    if (name == ZRTMessageNames::PresetLoadFinished || name == EDITOR_SCALE_FACTOR_CHANGED)
        _setSizeForScaleFactor (getScaleFactor());

    if (name == ENABLE_OPEN_GL_CHANGED)
        checkRenderEngine();

    if (name == TAKE_UI_SCREENSHOT)
        saveScreenshot();
}

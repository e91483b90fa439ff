#pragma once

#include "core/ZRTMessageListener.h"
#include "core/ZRTProcessorAccess.h"
#include "editor/ZRTEditorDisplays.h"
#include "editor/ZRTTooltipWindow.h"
#include "platform/ZRTWindowEventQueueWatch.h"
#include "ui/foundation/ZRTFrameClock.h"
#include "ui/foundation/ZRTLookAndFeel.h"
#include "ui/foundation/ZRTScaledEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace juce
{
class OpenGLContext;
}

/** The product-independent part of the plug-in's editor window: tooltip window, rendering
    engine, the per-machine scale factor with its size rules, screenshots and drag
    notifications. The product editor hands it its design size at the end of its constructor
    (`applyDesignSize`); from then on the editor's width over the design width is the scale
    factor, stored in the global setting "EDITOR_SCALE_FACTOR" on every resize.

    Widgets find the nearest enclosing editor to turn editor-relative bounds into window pixels.
    The editor is its widgets' frame clock: one display-refresh attachment for all of them, one
    question per frame whether the window shows, nothing stepped while it does not.
    Message thread only. */
class ZRTEditorBase : public juce::AudioProcessorEditor,
                     public ZRTProcessorAccess,
                     public juce::DragAndDropContainer,
                     public ZRTMessageListener,
                     public ZRTFrameClock,
                     public ZRTScaledEditor
{
public:
    static constexpr int TOOLTIP_DELAY_MS = 750;
    static constexpr double MIN_SCALE_FACTOR = 0.5;
    static constexpr double MAX_SCALE_FACTOR = 4.0;

    static inline const juce::String TOOLTIP_STATE_CHANGED { "TOOLTIP_STATE_CHANGED" };
    static inline const juce::String EDITOR_SCALE_FACTOR_CHANGED { "EDITOR_SCALE_FACTOR_CHANGED" };
    static inline const juce::String ENABLE_OPEN_GL_CHANGED { "ENABLE_OPEN_GL_CHANGED" };
    static inline const juce::String TAKE_UI_SCREENSHOT { "TAKE_UI_SCREENSHOT" };
    static inline const juce::String GLOBAL_DRAG_STARTED { "GLOBAL_DRAG_STARTED" };
    static inline const juce::String GLOBAL_DRAG_FINISHED { "GLOBAL_DRAG_FINISHED" };

    ZRTEditorBase (juce::AudioProcessor& audioProcessor, ZRTProcessorInterface* processorInterface);
    ~ZRTEditorBase() override;

    /** The scale factor from the global setting "EDITOR_SCALE_FACTOR". A missing or unusable
        stored value (not a number, not finite, outside 0.5..4) is replaced first by the
        predefined factor nearest to 1.0 that fits the editor's display. May write the settings
        file. */
    double getScaleFactor() const override;

    /** The predefined factor nearest to `requestedFactor` whose editor size fits the display
        that shows the editor; 0.5 when none fits. */
    double _snapToDefinedScaleFactorForDisplay (double requestedFactor) const;

    /** Shrinks the editor to a fitting predefined factor when it is too large for its display. */
    void ensureAcceptableDimensionsForScreen();

    /** Picks the window's rendering engine among those its peer offers (nothing before the
        editor has a window), then follows "ENABLE_OPEN_GL": on, the editor's one OpenGL context
        is attached (with a 64 MiB image cache; attaching again changes nothing); off, it is
        detached. Where no context can be made on the display, the software renderer keeps
        drawing and the editor says so once in the log. */
    void checkRenderEngine();

    /** The editor's one OpenGL context, attached only while "ENABLE_OPEN_GL" is on. */
    juce::OpenGLContext& getOpenGLContext() noexcept { return *mOpenGLContext; }
    /** Whether the editor draws through its OpenGL context now. */
    bool isDrawingThroughOpenGL() const;

    static constexpr size_t OPEN_GL_IMAGE_CACHE_BYTES = 64 * 1024 * 1024;

    /** Copies "TOOLTIP_STATE" into the tooltip window's switch. */
    void _verifyTooltipState();

    /** Renders the editor at twice its size into a PNG on the user's desktop and reveals it.
        Returns the file, or a default File when it could not be written. */
    juce::File saveScreenshot();

    ZRTTooltipWindow& getTooltipWindow() noexcept { return *mTooltipWindow; }
    int getBaseWidth() const noexcept { return mBaseWidth; }
    int getBaseHeight() const noexcept { return mBaseHeight; }

    /** The stored scale factor when it is usable: a finite number (or a text holding only one)
        within 0.5..4. */
    static std::optional<double> readStoredScaleFactor (const juce::var& stored);

    /** Of the rendering engines a peer offers, the one the editor uses: the second (the
        platform's native one where there are several), else the first. */
    static int pickRenderingEngine (const juce::StringArray& availableEngines) noexcept;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;
    void messageReceived (const ZRTMessage* message) override;

protected:
    bool isWindowShowing() const override;
    double getFrameIntervalMilliseconds() const override;

    /** The last step of the product editor's constructor: takes the design size as the base
        size, fixes the aspect ratio and the size limits (0.5 to 4 times the design size), sizes
        the editor by the stored scale factor and keeps it on its display. Only from here on do
        resizes store the scale factor: the framework resizes the still empty editor to the
        minimum while the limits are set, and that must never become the user's size. */
    void applyDesignSize (int designWidth, int designHeight);

    /** Stops drawing through OpenGL. The product editor calls it before it deletes its views,
        so the render thread never paints a view that is going. */
    void detachOpenGLContext();

private:
    /** Resizes to the factor at the current position, rounded to whole pixels. */
    void _setSizeForScaleFactor (double factor);
    /** The display showing the editor now, among the desktop's displays. */
    std::optional<ZRTEditorDisplayArea> _findEditorDisplay() const;
    void _attachSharedLookAndFeel();

    // First in, last out: events Xlib queues outside the framework's dispatch reach the window
    // for the editor's whole life.
    ZRTWindowEventQueueWatch mWindowEventQueueWatch;
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    bool mStoresScaleFactor = false;

    // Held for the editor's whole life: all open editors of the process share one look-and-feel.
    juce::SharedResourcePointer<ZRTLookAndFeel> mSharedLookAndFeel;
    std::unique_ptr<ZRTTooltipWindow> mTooltipWindow;
    std::unique_ptr<juce::DropShadower> mTooltipShadow;
    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    bool mToldOpenGLIsUnavailable = false;
    std::unique_ptr<juce::VBlankAttachment> mFrameAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEditorBase)
};

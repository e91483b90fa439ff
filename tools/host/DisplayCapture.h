#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace pellix::host
{
/** Lets a command-line program use X11 windows: Xlib's default error handler ends the process,
    and on a virtual display without a window manager the framework sets properties through
    atoms that do not exist there. Such errors are ignored, as a desktop application would; with
    `report` the first few are printed to stderr. Call before the framework opens the display. */
void tolerateXErrors (bool report);

/** An Xvfb server this process started on a free display number, stopped on destruction. */
class VirtualDisplay
{
public:
    ~VirtualDisplay();

    /** Starts Xvfb (1920 x 1080, 24 bits) on the first free display number from 90 on and waits
        until it accepts connections. Null, with `error` set, when that fails. */
    static std::unique_ptr<VirtualDisplay> start (juce::String& error);

    /** The display name, e.g. ":93". */
    const juce::String& getName() const noexcept { return mName; }

private:
    VirtualDisplay() = default;

    juce::String mName;
    juce::ChildProcess mServer;
};

/** Reads what the X server shows in a rectangle of the screen (root window coordinates), the
    contents of every window there included (plug-in editors draw into windows of their own).
    An invalid image when there is no display or the area is empty. Any thread. */
juce::Image captureScreenArea (juce::Rectangle<int> area);

/** True when the image is black almost all over: an unpainted window, or the empty frame that the
    framework's LV2 embedding on X11 now and then leaves when it misses the plug-in's window. */
bool looksUnpainted (const juce::Image& image);

/** Puts `content` on the desktop as a window of its own and runs the message loop until what the
    screen shows of it is painted and steady (three equal captures in a row, not the black of an
    unpainted window) and, when given, `isReady` accepts it; at most `timeoutMs`. Until then the
    window is kept above the display's other windows. Returns the last capture of its area; the
    window stays open. Message thread. */
juce::Image showAndCapture (juce::Component& content, int timeoutMs = 10000,
                            const std::function<bool (const juce::Image&)>& isReady = {});

/** A host's plug-in window: it owns the editor, appears on the desktop at the editor's size and
    follows the editor's later size changes. The window of an LV2 plug-in embedded in it is kept
    at the size that window has (see fitLv2EmbeddingsToTheirPluginWindows()). Message thread. */
class EditorWindow : public juce::Component,
                     private juce::ComponentListener,
                     private juce::Timer
{
public:
    EditorWindow();
    ~EditorWindow() override;

    /** Takes the editor in (owning it) and follows its size. */
    void setEditor (std::unique_ptr<juce::AudioProcessorEditor> editor);
    juce::AudioProcessorEditor* getEditor() const noexcept { return mEditor.get(); }
    /** Deletes the editor first, as a host does when it closes the window. */
    void closeEditor();

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
    void timerCallback() override;

    std::unique_ptr<juce::AudioProcessorEditor> mEditor;
};

/** Gives each of the framework's LV2 embeddings on the desktop the size of the plug-in window it
    holds, where the embedding missed that size: the plug-in's window is otherwise clipped by a
    1 x 1 parent and the editor shows black. Returns the number of embeddings resized. Message
    thread. */
int fitLv2EmbeddingsToTheirPluginWindows();

/** Runs the message loop until no message and no window event is pending. Message thread. */
void dispatchPendingMessages();

/** Runs the message loop for about `milliseconds`. Message thread. */
void runMessageLoopFor (int milliseconds);
} // namespace pellix::host

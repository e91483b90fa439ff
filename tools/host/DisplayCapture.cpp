#include "host/DisplayCapture.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace juce
{
// JUCE's Linux message loop step; public in the library, though not declared in a header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace pellix::host
{
namespace
{
bool reportXErrors = false;

int reportXErrorAndContinue (Display* display, XErrorEvent* event)
{
    static int reported = 0;
    if (reportXErrors && reported++ < 3)
    {
        char text[128] = {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
    }
    return 0;
}

bool canConnect (const juce::String& name)
{
    if (auto* display = XOpenDisplay (name.toRawUTF8()))
    {
        XCloseDisplay (display);
        return true;
    }
    return false;
}

int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

} // namespace

bool looksUnpainted (const juce::Image& image)
{
    // A stray pixel of a neighbouring window may show at an edge.
    int samples = 0, coloured = 0;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
        {
            ++samples;
            if (image.getPixelAt (x, y).getARGB() != 0xff000000)
                ++coloured;
        }
    return coloured * 100 < samples;
}

void tolerateXErrors (bool report)
{
    reportXErrors = report;
    XSetErrorHandler (reportXErrorAndContinue);
}

VirtualDisplay::~VirtualDisplay()
{
    if (mServer.isRunning())
    {
        mServer.kill();
        mServer.waitForProcessToFinish (5000);
    }
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::start (juce::String& error)
{
    for (int number = 90; number < 190; ++number)
    {
        const auto lock = juce::File ("/tmp/.X" + juce::String (number) + "-lock");
        const auto socket = juce::File ("/tmp/.X11-unix/X" + juce::String (number));
        if (lock.exists() || socket.exists())
            continue;

        std::unique_ptr<VirtualDisplay> display (new VirtualDisplay());
        display->mName = ":" + juce::String (number);

        if (! display->mServer.start (juce::StringArray { "Xvfb", display->mName, "-screen", "0", "1920x1080x24",
                                                          "-nolisten", "tcp" },
                                      0))
        {
            error = "cannot start Xvfb (is the package xvfb installed?)";
            return nullptr;
        }

        // The server takes a moment; it gives up at once when the number was taken meanwhile.
        for (int attempt = 0; attempt < 200 && display->mServer.isRunning(); ++attempt)
        {
            if (canConnect (display->mName))
                return display;
            juce::Thread::sleep (25);
        }
    }

    error = "no virtual display could be started";
    return nullptr;
}

juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    juce::Image result;
    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes {};
    XGetWindowAttributes (display, root, &rootAttributes);
    const auto visible = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

    if (! visible.isEmpty())
    {
        if (auto* pixels = XGetImage (display, root, visible.getX(), visible.getY(), (unsigned int) visible.getWidth(),
                                      (unsigned int) visible.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            const auto redShift = shiftOf (pixels->red_mask), greenShift = shiftOf (pixels->green_mask),
                       blueShift = shiftOf (pixels->blue_mask);
            juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < visible.getHeight(); ++y)
                for (int x = 0; x < visible.getWidth(); ++x)
                {
                    const auto pixel = XGetPixel (pixels, x, y);
                    out.setPixelColour (x + visible.getX() - area.getX(), y + visible.getY() - area.getY(),
                                        juce::Colour ((juce::uint8) ((pixel & pixels->red_mask) >> redShift),
                                                      (juce::uint8) ((pixel & pixels->green_mask) >> greenShift),
                                                      (juce::uint8) ((pixel & pixels->blue_mask) >> blueShift)));
                }

            XDestroyImage (pixels);
        }
    }

    XCloseDisplay (display);
    return result;
}

void dispatchPendingMessages()
{
    // Bounded: a window that keeps sending events must not hold the caller forever.
    for (int dispatched = 0; dispatched < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++dispatched)
    {
    }
}

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

int fitLv2EmbeddingsToTheirPluginWindows()
{
    // The framework's LV2 hosting (7.0.5) gives the plug-in, as its parent, the host window of an
    // XEmbedComponent of its own that sits on the desktop. That window starts at 1 x 1 and is
    // sized only when the component hears a ConfigureNotify of the plug-in's window; it asks for
    // those events only once it has read the CreateNotify of that window
    // (XEmbedComponent::Pimpl::setClient, which, unlike a client-started embedding, does not read
    // the window's size there). The plug-in's side of the framework creates, sizes and maps its
    // window while the host makes the editor, and configures it again only on its first paint,
    // run from the host's idle calls. When the X server's CreateNotify reaches the host after that
    // paint (a loaded machine, where the server, the host and its audio thread share two busy
    // cores), no ConfigureNotify ever comes: the parent stays 1 x 1, clips the plug-in's window,
    // and the editor shows black however long one waits, each time the race goes that way. The
    // embedding is given here the size of the window it holds, as the framework does itself when
    // it hears of it.
    auto& desktop = juce::Desktop::getInstance();
    std::vector<juce::XEmbedComponent*> embeddings;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (desktop.getComponent (i)))
            embeddings.push_back (embedding);

    if (embeddings.empty())
        return 0;

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;

    int resized = 0;
    for (auto* embedding : embeddings)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XWindowAttributes plugin {};
        const auto found = XQueryTree (display, (Window) embedding->getHostWindowID(), &root, &parent, &children, &count) != 0
                           && count > 0 && XGetWindowAttributes (display, children[count - 1], &plugin) != 0;
        if (children != nullptr)
            XFree (children);
        if (! found || plugin.width <= 1 || plugin.height <= 1)
            continue;

        const auto scale = embedding->getPeer() != nullptr ? embedding->getPeer()->getPlatformScaleFactor() : 1.0;
        const auto width = juce::roundToInt (plugin.width / scale), height = juce::roundToInt (plugin.height / scale);
        if (embedding->getWidth() != width || embedding->getHeight() != height)
        {
            embedding->setSize (width, height);
            ++resized;
        }
    }

    XCloseDisplay (display);
    return resized;
}

EditorWindow::EditorWindow()
{
    setOpaque (true);
}

EditorWindow::~EditorWindow()
{
    closeEditor();
}

void EditorWindow::timerCallback()
{
    fitLv2EmbeddingsToTheirPluginWindows();
}

void EditorWindow::setEditor (std::unique_ptr<juce::AudioProcessorEditor> editor)
{
    closeEditor();
    mEditor = std::move (editor);
    if (mEditor == nullptr)
        return;

    addAndMakeVisible (mEditor.get());
    mEditor->addComponentListener (this);
    // In the top-left corner, clear of the pointer that a virtual screen parks in its middle. The
    // native window is made at the editor's size: without a window manager, a resize right
    // after the window appeared may never reach the screen.
    setBounds (0, 0, mEditor->getWidth(), mEditor->getHeight());
    if (! isOnDesktop())
    {
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }
    startTimer (50);
}

void EditorWindow::closeEditor()
{
    stopTimer();
    if (mEditor == nullptr)
        return;

    mEditor->removeComponentListener (this);
    removeChildComponent (mEditor.get());
    mEditor.reset();
}

void EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && mEditor != nullptr)
        setSize (mEditor->getWidth(), mEditor->getHeight());
}

juce::Image showAndCapture (juce::Component& content, int timeoutMs, const std::function<bool (const juce::Image&)>& isReady)
{
    if (! content.isOnDesktop())
        content.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    content.setVisible (true);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    juce::Image previous, latest;
    int steadyCaptures = 0;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // Other programs on the display (tests running beside this one) may open windows over
        // this one at any time: it is brought back on top until its capture is taken.
        content.toFront (false);
        runMessageLoopFor (100);
        latest = captureScreenArea (content.getScreenBounds());
        steadyCaptures = sameImage (latest, previous) ? steadyCaptures + 1 : 0;
        previous = latest;

        // A plug-in's own window may be mapped a moment after the host's.
        if (latest.isValid() && ! looksUnpainted (latest) && steadyCaptures >= 2 && (! isReady || isReady (latest)))
            break;
    }

    return latest;
}
} // namespace pellix::host

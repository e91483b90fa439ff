#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A file chooser that is shown without a modal loop and kept alive while it is open, as
    `juce::FileChooser::launchAsync` needs. Its owner holds it as a member: destroying the owner
    closes the dialog, and an answer that arrives afterwards is dropped.

    Tests put a `ScopedAnswer` in place: while it lives no dialog opens, every request is
    recorded and the answer is delivered from the message loop, as a real dialog's would be.

    Message thread only. */
class ZRTAsyncFileChooser
{
public:
    struct Request
    {
        juce::String title;
        juce::File startLocation;
        juce::String patterns;
        int flags = 0;
    };

    /** Receives the chosen file, or a default `juce::File` when the user cancelled. */
    using ResultCallback = std::function<void (const juce::File&)>;

    ZRTAsyncFileChooser() = default;
    ~ZRTAsyncFileChooser();

    /** Opens the dialog, closing one this object still has open. `onResult` runs once on the
        message thread, unless this object is destroyed first. */
    void launch (const Request& request, ResultCallback onResult);

    bool isOpen() const noexcept { return mOpen; }

    /** Makes Escape in any text box of `dialog` do what the dialog's Escape button (its Cancel)
        does; the framework's dialog otherwise ignores Escape while the cursor is in its name
        box. Does nothing to a dialog without such a button. */
    static void cancelOnEscape (juce::Component& dialog);

    /** Test fake: answers every request with one file (a default `juce::File` cancels). */
    class ScopedAnswer
    {
    public:
        explicit ScopedAnswer (juce::File answer);
        ~ScopedAnswer();

        void setAnswer (juce::File answer) { mAnswer = std::move (answer); }
        const std::vector<Request>& getRequests() const noexcept { return mRequests; }

        ScopedAnswer (const ScopedAnswer&) = delete;
        ScopedAnswer& operator= (const ScopedAnswer&) = delete;

    private:
        friend class ZRTAsyncFileChooser;

        juce::File mAnswer;
        std::vector<Request> mRequests;
        ScopedAnswer* mPrevious = nullptr;
    };

private:
    void deliver (const juce::File& result);

    std::unique_ptr<juce::FileChooser> mChooser;
    ResultCallback mOnResult;
    bool mOpen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTAsyncFileChooser)
    JUCE_DECLARE_NON_COPYABLE (ZRTAsyncFileChooser)
};

#include "editor/ZRTAsyncFileChooser.h"

namespace
{
ZRTAsyncFileChooser::ScopedAnswer*& installedAnswer()
{
    static ZRTAsyncFileChooser::ScopedAnswer* answer = nullptr;
    return answer;
}

template <typename ComponentType>
void forEachWithin (juce::Component& root, const std::function<void (ComponentType&)>& visit)
{
    if (auto* match = dynamic_cast<ComponentType*> (&root))
        visit (*match);

    for (auto* child : root.getChildren())
        forEachWithin<ComponentType> (*child, visit);
}
} // namespace

void ZRTAsyncFileChooser::cancelOnEscape (juce::Component& dialog)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    juce::Component::SafePointer<juce::Button> cancelButton;
    forEachWithin<juce::Button> (dialog, [&] (juce::Button& button)
    {
        if (button.isRegisteredForShortcut (escape))
            cancelButton = &button;
    });

    if (cancelButton == nullptr)
        return;

    // A text box keeps Escape to itself, so the dialog's Cancel shortcut never hears of it.
    forEachWithin<juce::TextEditor> (dialog, [cancelButton] (juce::TextEditor& box)
    {
        if (box.onEscapeKey == nullptr)
            box.onEscapeKey = [cancelButton]
            {
                if (auto* button = cancelButton.getComponent())
                    button->triggerClick();
            };
    });
}

ZRTAsyncFileChooser::ScopedAnswer::ScopedAnswer (juce::File answer)
    : mAnswer (std::move (answer)),
      mPrevious (installedAnswer())
{
    installedAnswer() = this;
}

ZRTAsyncFileChooser::ScopedAnswer::~ScopedAnswer()
{
    installedAnswer() = mPrevious;
}

//==============================================================================
ZRTAsyncFileChooser::~ZRTAsyncFileChooser()
{
    masterReference.clear();
}

void ZRTAsyncFileChooser::launch (const Request& request, ResultCallback onResult)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A second click while a dialog is open replaces it; its answer would belong to nobody.
    mChooser.reset();
    mOnResult = std::move (onResult);
    mOpen = true;
    juce::WeakReference<ZRTAsyncFileChooser> weakThis (this);

    if (auto* answer = installedAnswer())
    {
        answer->mRequests.push_back (request);
        juce::MessageManager::callAsync ([weakThis, result = answer->mAnswer]
                                         {
                                             if (auto* chooser = weakThis.get())
                                                 chooser->deliver (result);
                                         });
        return;
    }

    mChooser = std::make_unique<juce::FileChooser> (request.title, request.startLocation, request.patterns);
    mChooser->launchAsync (request.flags, [weakThis] (const juce::FileChooser& chooser)
                           {
                               if (auto* self = weakThis.get())
                                   self->deliver (chooser.getResult());
                           });

    // The framework's own dialog (where the desktop offers none) is modal from here on.
    if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
        cancelOnEscape (*dialog);
}

void ZRTAsyncFileChooser::deliver (const juce::File& result)
{
    mOpen = false;
    auto callback = std::exchange (mOnResult, nullptr);

    // The dialog is not destroyed here: its own callback is still running. The next launch or
    // this object's destruction frees it.
    if (callback)
        callback (result);
}

#include "editor/ZRTAsyncFileChooser.h"

namespace
{
ZRTAsyncFileChooser::ScopedAnswer*& installedAnswer()
{
    static ZRTAsyncFileChooser::ScopedAnswer* answer = nullptr;
    return answer;
}
} // namespace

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

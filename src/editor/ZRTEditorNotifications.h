#pragma once

#include "core/ZRTProcessorInterface.h"

#include <juce_core/juce_core.h>

/** The editor's way of telling the user that something it was asked to do did not happen. */
namespace ZRTEditorNotifications
{
/** Queues a `ZRTIssues::Notification` with the urgent icon and shows the issue popup. Message
    thread. */
void showUrgentNotification (ZRTProcessorInterface* processorInterface,
                             const juce::String& message,
                             const juce::String& subMessage,
                             const juce::String& prompt = {});
} // namespace ZRTEditorNotifications

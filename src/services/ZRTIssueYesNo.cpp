/*
 * Implements the two-button question. The constructor stores the texts, both actions, the button
 * labels and the icon split into pointer and size. getButtonDescriptions turns the stored labels
 * and actions into two buttons: each handler runs its action when one is set, then returns true,
 * so either press resolves the question.
 */
#include "services/ZRTIssueYesNo.h"

namespace ZRTIssues
{
YesNo::YesNo (ZRTProcessorInterface* processorInterface, juce::String message, juce::String subMessage, juce::String prompt,
              std::function<void()> yesAction, std::function<void()> noAction, juce::String yesText, juce::String noText,
              IconData icon)
    : IssueBase (processorInterface),
      mMessage (std::move (message)),
      mSubMessage (std::move (subMessage)),
      mPrompt (std::move (prompt)),
      mYesAction (std::move (yesAction)),
      mNoAction (std::move (noAction)),
      mYesText (std::move (yesText)),
      mNoText (std::move (noText)),
      mIconData (icon.first),
      mIconSize (icon.second)
{
}

std::vector<IssueBase::ButtonDescription> YesNo::getButtonDescriptions()
{
    // The actions are copied into the buttons so that a press stays valid after the issue left
    // the queue.
    return { { mYesText, [action = mYesAction]
               {
                   // An empty action, such as the default "No" action, is skipped; calling an
                   // empty std::function would throw std::bad_function_call.
                   if (action)
                       action();
                   return true;
               } },
             { mNoText, [action = mNoAction]
               {
                   if (action)
                       action();
                   return true;
               } } };
}

juce::String YesNo::getMessageToUser() { return mMessage; }
juce::String YesNo::getSubMessageToUser() { return mSubMessage; }
juce::String YesNo::getPromptToUser() { return mPrompt; }
IssueBase::IconData YesNo::getPanelIconData() { return { mIconData, mIconSize }; }
bool YesNo::isUnskippable() { return true; }
} // namespace ZRTIssues

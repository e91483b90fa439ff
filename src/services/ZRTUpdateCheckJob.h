#pragma once

#include "core/ZRTThreadPoolJobBase.h"
#include "core/ZRTProcessorAccess.h"

struct ZRTUpdateAnswer;

/** The update check that every processor queues once it is constructed: asks the API service for
    the latest version, remembers it in the global settings, writes that version's changelog
    below "Updates" and, when it is newer than the running version, queues the download offer
    (or the install offer when that version's installer is already on disk).

    The answer is checked whole before anything of it is used (ZRTUpdateAnswer, ZRTUpdateRules):
    a bad answer writes no setting and no file and queues nothing. Settings are handed to the
    message thread by the global settings themselves; files and issues are written from the pool
    thread. The job honours a stop request before every step that changes something. */
class ZRTCheckForUpdateJob : public ZRTThreadPoolJobBase,
                             public ZRTProcessorAccess
{
public:
    /** Products of the maker for which no automatic check runs (this one is not among them). */
    static inline const juce::StringArray NO_AUTO_UPDATE { "Quorvel Tessa", "Quorvel Brume", "Quorvel Ostinato",
                                                           "Quorvel Halden" };
    static inline const juce::String JOB_NAME { "Update Job" };

    explicit ZRTCheckForUpdateJob (ZRTProcessorInterface* processorInterface);
    ~ZRTCheckForUpdateJob() override;

    /** Pool thread: the whole check. Always jobHasFinished. */
    JobStatus runJob() override;

    /** "Updates" / version / ("Pellix v" + version + ".pkg"); empty for a version that
        ZRTUpdateRules does not accept. Neither creates nor checks the file. */
    static juce::File getInstallerFile (const juce::String& version);

private:
    void _apply (const ZRTUpdateAnswer& answer);

    JUCE_DECLARE_NON_COPYABLE (ZRTCheckForUpdateJob)
};

#pragma once

#include "core/ZRTThreadPoolType.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

/** A background job with a name and the pool it runs in. Jobs are shared objects handed to the
    thread-pool manager; a pool keeps a job alive while it holds it. `runJob` runs on a pool
    thread and should return soon after `shouldExit()` turns true.

    While the job runs, its pool thread holds the job's instance lease: the instance that queued
    it cannot finish going away meanwhile. Code that may block for long (a transfer, a large
    write) runs inside a `BlockingSection`, which lets go of the lease; once the instance has let
    go of the job (`hasInstanceGone()`), the job must not touch the instance again. So a job that
    outlives its instance's unload never reaches freed memory. */
class ZRTThreadPoolJobBase
{
public:
    enum JobStatus
    {
        jobHasFinished = 0,
        jobNeedsRunningAgain
    };

    explicit ZRTThreadPoolJobBase (const juce::String& name,
                                   ZRTThreadPoolType poolType = ZRTThreadPoolType::PrimaryAction)
        : mJobName (name), mPoolType (poolType) {}

    virtual ~ZRTThreadPoolJobBase() = default;

    /** Pool thread: the job's body. */
    virtual JobStatus runJob() = 0;

    ZRTThreadPoolType getPoolType() const noexcept { return mPoolType; }
    juce::String getJobName() const { return mJobName; }

    /** Any thread: true once the job was asked to stop. */
    bool shouldExit() const noexcept { return mShouldExit.load(); }

    /** Any thread: asks the job to stop; it is never interrupted otherwise. */
    void signalJobShouldExit() noexcept { mShouldExit = true; }

    /** Any thread: true while a pool thread executes the job's body. */
    bool isRunning() const noexcept { return mRunning.load(); }

    /** Any thread: whether the instance that queued the job has let go of it. */
    bool hasInstanceGone() const noexcept { return mInstanceGone.load(); }

    /** The job whose body the calling thread executes, or null on any other thread. */
    static ZRTThreadPoolJobBase* getCurrentJob() noexcept { return currentJob(); }

    /** Lets go of the current job's instance lease for the lifetime of the object, so that code
        which may block for long does not hold up the instance's unload; takes it back afterwards.
        Sections may nest. Does nothing off a pool thread. Check `hasInstanceGone()` before using
        the instance again. */
    class BlockingSection
    {
    public:
        BlockingSection() noexcept : mJob (getCurrentJob())
        {
            if (mJob != nullptr && mJob->mBlockingDepth++ == 0)
                mJob->mInstanceLease.unlock();
        }

        ~BlockingSection()
        {
            if (mJob != nullptr && --mJob->mBlockingDepth == 0)
                mJob->mInstanceLease.lock();
        }

        BlockingSection (const BlockingSection&) = delete;
        BlockingSection& operator= (const BlockingSection&) = delete;

    private:
        ZRTThreadPoolJobBase* mJob;
    };

    /** Whether the calling thread may use the instance: true off a pool thread (the caller owns
        that question) and on a pool thread while the instance still holds the current job. */
    static bool mayUseInstance() noexcept
    {
        auto* job = getCurrentJob();
        return job == nullptr || ! job->hasInstanceGone();
    }

    /** Called by the owner of the pool, on its own thread, when it goes while this job still
        runs: waits until the job's thread is outside its instance lease (inside a blocking
        section or done), then marks the instance gone. Blocks only as long as the job uses the
        instance; never waits for a blocking section to end. */
    void letGoOfInstance()
    {
        const std::lock_guard<std::mutex> lease (mInstanceLease);
        mInstanceGone = true;
    }

    /** Runs the body as the calling thread's current job, holding the instance lease around it.
        For the pools only. */
    JobStatus runOnThisThread()
    {
        struct AsCurrentJob
        {
            explicit AsCurrentJob (ZRTThreadPoolJobBase& j) : job (j), previous (currentJob())
            {
                currentJob() = &job;
                job.mRunning = true;
            }

            ~AsCurrentJob()
            {
                job.mRunning = false;
                currentJob() = previous;
            }

            ZRTThreadPoolJobBase& job;
            ZRTThreadPoolJobBase* previous;
        };

        const AsCurrentJob asCurrent (*this);
        const std::lock_guard<std::mutex> lease (mInstanceLease);
        return runJob();
    }

protected:
    juce::String mJobName;
    ZRTThreadPoolType mPoolType = ZRTThreadPoolType::PrimaryAction;

private:
    static ZRTThreadPoolJobBase*& currentJob() noexcept
    {
        static thread_local ZRTThreadPoolJobBase* job = nullptr;
        return job;
    }

    std::atomic<bool> mShouldExit { false };
    std::atomic<bool> mRunning { false };
    std::atomic<bool> mInstanceGone { false };
    std::mutex mInstanceLease;
    int mBlockingDepth = 0; // the running thread's only

    JUCE_DECLARE_NON_COPYABLE (ZRTThreadPoolJobBase)
};

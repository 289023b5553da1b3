#pragma once

#include "gui/AlertWindow.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Orvo
{
/** Runs a long job on its own worker thread while a modal window shows its progress; when the
    job has ended it calls the completion and tells the caller (result OK). The user cannot
    cancel. Deleting the window asks the job to stop and waits for it: a job that takes the
    message-manager lock takes it as juce::MessageManagerLock (juce::Thread::getCurrentThread())
    and returns when the lock is refused, so closing the editor never deadlocks. */
class ProgressAlert : public AlertWindow,
                      private juce::Timer
{
public:
    using Job = std::function<void (std::atomic<float>& progress)>;

    /** The worker thread "Progress Window Operation Thread": runs the job once. */
    class Operation : public juce::Thread
    {
    public:
        explicit Operation (Job jobToRun);
        ~Operation() override;
        void run() override;

        Job job;
        std::atomic<float> progress { 0.0f };
    };

    /** Black outline and a black bar for the value 0..1. */
    class ProgressBar : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        float value = 0.0f;
    };

    /** Starts the job at once and shows the window, scaled and centred, modal. */
    ProgressAlert (Job job, std::function<void()> completion, Caller& caller, const juce::String& title,
                   const juce::String& message);
    ~ProgressAlert() override;

    void getContentSize (int& width, int& height) override;
    void resized() override;

    const ProgressBar& getProgressBar() const noexcept { return bar; }
    Operation& getOperation() noexcept { return *operation; }
    /** One tick of the 50 ms timer. */
    void tick() { timerCallback(); }

    /** The bar's value for a reported progress: NaN and below 0 give 0, above 1 gives 1. */
    static float clampProgress (float progress) noexcept;

private:
    void timerCallback() override;

    std::unique_ptr<Operation> operation;
    std::function<void()> completion;
    ProgressBar bar;
};
} // namespace Orvo

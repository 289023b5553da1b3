/*
 * Runs the job on an Operation thread that writes its progress into an atomic, while a 50 ms timer
 * on the message thread copies that value into the bar. Once the thread has stopped, the timer
 * fills the bar, calls the completion and then tells the caller, if the window still exists. The
 * destructor stops the timer before resetting the operation, whose destructor signals the thread
 * and waits for it.
 */
#include "gui/ProgressAlert.h"

#include <cmath>

namespace Orvo
{
ProgressAlert::Operation::Operation (Job jobToRun)
    : juce::Thread ("Progress Window Operation Thread"), job (std::move (jobToRun))
{
}

ProgressAlert::Operation::~Operation()
{
    // Ask first, then wait: a job waiting for the message-manager lock gets refused and ends,
    // instead of waiting for a message thread that is itself waiting here.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ProgressAlert::Operation::run()
{
    // An empty job lets the thread end at once, so the first tick already completes the window.
    if (job)
        job (progress);
}

void ProgressAlert::ProgressBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds().toFloat(), 1.3f);
    g.fillRect (0.0f, 0.0f, juce::jmax ((float) getWidth() * value, 0.0f), (float) getHeight());
}

ProgressAlert::ProgressAlert (Job job, std::function<void()> completionFunction, Caller& alertCaller,
                              const juce::String& title, const juce::String& text)
    : AlertWindow (&alertCaller, title, text), completion (std::move (completionFunction))
{
    hideCloseButton();
    operation = std::make_unique<Operation> (std::move (job));
    operation->startThread();
    addAndMakeVisible (bar);
    fitToContent();
    if (auto* component = dynamic_cast<juce::Component*> (&alertCaller))
        show (*component);
    startTimer (50);
}

ProgressAlert::~ProgressAlert()
{
    stopTimer();
    // This blocks the message thread until the worker has returned from the job.
    operation.reset();
}

float ProgressAlert::clampProgress (float progress) noexcept
{
    if (! (progress > 0.0f)) // also NaN
        return 0.0f;
    return progress > 1.0f ? 1.0f : progress;
}

void ProgressAlert::getContentSize (int& width, int& height)
{
    width = 200;
    height = 20;
}

void ProgressAlert::resized()
{
    AlertWindow::resized();
    bar.setBounds (getContentArea());
}

void ProgressAlert::timerCallback()
{
    // The worker may write progress at any rate; each tick shows only the latest value.
    bar.value = clampProgress (operation->progress.load());
    bar.repaint();
    if (operation->isThreadRunning())
        return;
    bar.value = 1.0f;
    bar.repaint();
    stopTimer();
    // The completion may delete this window, so the caller is told only if the safe pointer still
    // finds it.
    const juce::Component::SafePointer<ProgressAlert> self (this);
    if (completion)
        completion();
    if (self != nullptr && getCaller() != nullptr)
        getCaller()->alertClosed (this, ok);
}
} // namespace Orvo

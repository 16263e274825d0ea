// Shows an image operation's progress on a dialog's wait bar.
#pragma once

#include "imaging/Progress.h"

class WaitButton;

class WaitBarProgress : public ProgressSink
{
public:
    explicit WaitBarProgress(WaitButton* bar = nullptr) : m_bar(bar) {}
    void SetBar(WaitButton* bar) { m_bar = bar; }

    // The bar starts empty and shown, grows 2 pixels per percent and is hidden at the end. Nothing happens
    // without a bar.
    void Begin() override;
    void Progress(double percent) override;
    void End() override;

private:
    WaitButton* m_bar = nullptr;
};

#pragma once

#include <QTimer>

#include "linkset/loader/tick_source.h"

namespace linkset {

// A window-less timer of the user-interface thread.
class QtTickSource : public TickSource {
public:
    void Start(std::chrono::milliseconds period, std::function<void()> onTick) override;
    void Stop() override;

private:
    QTimer timer_;
};

}  // namespace linkset

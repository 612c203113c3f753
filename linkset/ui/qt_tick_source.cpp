/*
 * Calls one callback per timer period; dropping old connections first makes a restart replace the
 * callback, not add another.
 */
#include "linkset/ui/qt_tick_source.h"

namespace linkset {

void QtTickSource::Start(std::chrono::milliseconds period, std::function<void()> onTick) {
    timer_.disconnect();
    QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
    timer_.start(period);
}

void QtTickSource::Stop() {
    timer_.stop();
    timer_.disconnect();
}

}  // namespace linkset

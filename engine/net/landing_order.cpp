// Completions handed on in request order within one drain.
#include "engine/net/landing_order.h"

#include "engine/director/main_queue.h"

namespace eng {

void LandingOrder::land(Key key, std::function<void()> deliver) {
    std::lock_guard<std::mutex> lock(landed_->mutex);
    landed_->waiting.emplace(key, std::move(deliver));
    if (landed_->flushPosted) return;
    landed_->flushPosted = true;
    mainQueue().post([landed = landed_] { flush(landed); });
}

void LandingOrder::flush(const std::shared_ptr<Landed>& landed) {
    std::map<Key, std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(landed->mutex);
        due.swap(landed->waiting);
        landed->flushPosted = false;
    }
    // Unlocked: a delivery may start requests whose completions land at once (a refused
    // address); those go to the next drain.
    for (auto& [key, deliver] : due) deliver();
}

}  // namespace eng

// Progress bar state; its drawing lives with the renderer.
#include "engine/core/progress_bar.h"

#include <algorithm>

namespace eng {

std::shared_ptr<ProgressBar> ProgressBar::create() {
    return std::make_shared<ProgressBar>();
}

void ProgressBar::setPercentage(float percent) {
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

}  // namespace eng

// A horizontal bar that grows from its left edge: 0 shows nothing, 100 all of it.
#pragma once

#include <memory>

#include "engine/core/node.h"

namespace eng {

class ProgressBar : public Node {
  public:
    static std::shared_ptr<ProgressBar> create();
    float percentage() const { return percentage_; }
    void setPercentage(float percent);

  private:
    float percentage_ = 0;
};

}  // namespace eng

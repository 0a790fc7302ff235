// Sequences, spawns and repeats built from other actions.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/action/action_state.h"
#include "engine/core/node.h"

namespace eng {
namespace {

// Combines actions into larger ones: one after another, side by side, a set number of times or
// without end. The immutable descriptions build a fresh running state for each run, so cursors and
// flags live in the states alone. Finite states are driven by a progress t, which is what lets
// them be eased and nested; endless ones have no progress and are driven by seconds, handing
// unused time onward. An infinite duration is the signal that picks between the two, so makeFinite
// may be asked only of a finite description.
constexpr double kForever = std::numeric_limits<double>::infinity();

using Defs = std::vector<std::shared_ptr<const ActionDef>>;

// Empty actions are dropped here, so they take no place in the composition and the states built
// from the result need no null checks.
Defs defsOf(const std::vector<Action>& actions) {
    Defs defs;
    for (const auto& a : actions) {
        if (a) defs.push_back(a.shared());
    }
    return defs;
}

// ---- finite sequence: driven by progress, so it can be eased and repeated ----

class SequenceState final : public FiniteState {
  public:
    // Lays the steps on one time line: lengths 0.5, 0 and 1 get the starts 0, 0.5 and 0.5.
    SequenceState(double total, const Defs& defs) : FiniteState(total) {
        double at = 0;
        for (const auto& d : defs) {
            steps_.push_back({d->makeFinite(), at, d->duration()});
            at += d->duration();
        }
    }
    void begin(Node&) override { current_ = 0, started_ = false; }
    void apply(Node& n, double t) override {
        double time = t * duration();
        // Passes through as many steps as the time covers. With a 0.5 s move, a call and a 1 s
        // delay, progress 0.4 is 0.6 s: the move is finished, the call runs, and the delay starts
        // and gets (0.6 - 0.5) / 1 = 0.1. The cursor moves only forward until the next begin, so
        // an easing that swings back does not reopen a finished step.
        while (current_ < steps_.size()) {
            Step& s = steps_[current_];
            // A step is started only when it is reached, so it captures the node as the steps
            // before it left it.
            if (!started_) {
                s.state->start(n);
                started_ = true;
            }
            double end = s.start + s.length;
            // The final progress finishes every step, whatever rounding says.
            if (t >= 1.0 || time + kTimeEpsilon >= end) {
                s.state->apply(n, 1.0);
                ++current_;
                started_ = false;
                continue;
            }
            s.state->apply(n, s.length > 0 ? (time - s.start) / s.length : 1.0);
            break;
        }
    }

  private:
    struct Step {
        std::unique_ptr<FiniteState> state;
        double start;
        double length;
    };
    std::vector<Step> steps_;
    size_t current_ = 0;
    bool started_ = false;
};

class SequenceDef final : public ActionDef {
  public:
    // A single endless step makes the sum infinite, which is what make() tests.
    explicit SequenceDef(Defs defs) : defs_(std::move(defs)) {
        for (const auto& d : defs_) total_ += d->duration();
    }
    double duration() const override { return total_; }
    std::unique_ptr<FiniteState> makeFinite() const override {
        return std::make_unique<SequenceState>(total_, defs_);
    }
    std::unique_ptr<ActionState> make() const override;

    const Defs& defs() const { return defs_; }

  private:
    Defs defs_;
    double total_ = 0;
};

// ---- a sequence whose last reachable step never ends: driven by time ----

class EndlessSequenceState final : public ActionState {
  public:
    explicit EndlessSequenceState(const Defs& defs) {
        for (const auto& d : defs) {
            steps_.push_back(d->make());
            if (!d->finite()) break;  // nothing after an endless step is ever reached
        }
    }
    void start(Node&) override { current_ = 0, started_ = false; }
    double step(Node& n, double dt) override {
        while (current_ < steps_.size()) {
            if (!started_) {
                steps_[current_]->start(n);
                started_ = true;
            }
            // Unused time goes to the next step within the same update: with 0.8 s of a 1 s delay
            // gone, a dt of 0.5 leaves 0.3 s for what follows. A negative result means the step is
            // still running.
            double left = steps_[current_]->step(n, dt);
            if (left < 0) return -1;
            ++current_;
            started_ = false;
            dt = left;
        }
        return dt;
    }

  private:
    std::vector<std::unique_ptr<ActionState>> steps_;
    size_t current_ = 0;
    bool started_ = false;
};

std::unique_ptr<ActionState> SequenceDef::make() const {
    if (std::isinf(total_)) return std::make_unique<EndlessSequenceState>(defs_);
    return makeFinite();
}

// ---- spawn: members start together; it ends with its longest member ----

class SpawnState final : public FiniteState {
  public:
    SpawnState(double total, const Defs& defs) : FiniteState(total) {
        for (const auto& d : defs) members_.push_back({d->makeFinite(), d->duration(), false});
    }
    // Every member is started before the first one is applied, so they capture the same starting
    // values.
    void begin(Node& n) override {
        for (auto& m : members_) {
            m.state->start(n);
            m.done = false;
        }
    }
    void apply(Node& n, double t) override {
        double time = t * duration();
        for (auto& m : members_) {
            if (m.done) continue;
            // Turns the spawn's time into the member's own progress: in a 2 s spawn, t = 0.1 is
            // 0.2 s, or 0.4 of a 0.5 s member. A member of no length goes straight to its end
            // without a division.
            double local = (t >= 1.0 || m.length <= kTimeEpsilon) ? 1.0 : time / m.length;
            // The tolerance is in seconds, so it is divided by the length to compare with
            // progress; the max keeps that divisor above zero.
            if (local + kTimeEpsilon / std::max(m.length, kTimeEpsilon) >= 1.0) {
                local = 1.0;
                // A done member is not applied again, so it stops writing to the node while longer
                // members run on.
                m.done = true;
            }
            m.state->apply(n, local);
        }
    }

  private:
    struct Member {
        std::unique_ptr<FiniteState> state;
        double length;
        bool done;
    };
    std::vector<Member> members_;
};

class EndlessSpawnState final : public ActionState {
  public:
    explicit EndlessSpawnState(const Defs& defs) {
        for (const auto& d : defs) members_.push_back({d->make(), false});
    }
    void start(Node& n) override {
        for (auto& m : members_) {
            m.state->start(n);
            m.done = false;
        }
    }
    // A finite member that ends is marked done and its unused time is dropped. The spawn still
    // reports that it is running, because it is built only when some member is endless.
    double step(Node& n, double dt) override {
        for (auto& m : members_) {
            if (!m.done && m.state->step(n, dt) >= 0) m.done = true;
        }
        return -1;
    }

  private:
    struct Member {
        std::unique_ptr<ActionState> state;
        bool done;
    };
    std::vector<Member> members_;
};

class SpawnDef final : public ActionDef {
  public:
    // The longest member sets the length, so one endless member makes the whole spawn endless.
    explicit SpawnDef(Defs defs) : defs_(std::move(defs)) {
        for (const auto& d : defs_) total_ = std::max(total_, d->duration());
    }
    double duration() const override { return total_; }
    std::unique_ptr<FiniteState> makeFinite() const override {
        return std::make_unique<SpawnState>(total_, defs_);
    }
    std::unique_ptr<ActionState> make() const override {
        if (std::isinf(total_)) return std::make_unique<EndlessSpawnState>(defs_);
        return makeFinite();
    }

  private:
    Defs defs_;
    double total_ = 0;
};

// ---- repeat n times ----

class RepeatState final : public FiniteState {
  public:
    RepeatState(double total, const std::shared_ptr<const ActionDef>& inner, int times)
        : FiniteState(total),
          inner_(inner->makeFinite()),
          length_(inner->duration()),
          times_(times) {}
    void begin(Node& n) override {
        cycle_ = 0;
        inner_->start(n);
    }
    void apply(Node& n, double t) override {
        if (times_ <= 0 || cycle_ >= times_) return;
        int target = times_;
        double local = 1.0;
        if (t < 1.0 && length_ > kTimeEpsilon) {
            double cycles = t * times_;
            // With 3 cycles of 0.5 s, t = 0.5 gives 1.5 cycles: one to be completed and the second
            // half done. The tolerance keeps rounding from holding back a cycle that has just
            // ended.
            target = static_cast<int>(std::floor(cycles + kTimeEpsilon / length_));
            local = cycles - target;
        }
        // Each cycle passed is brought to its end, even when several fall in one update, so calls
        // are not skipped. Restarting captures the node anew, which is how a moveBy of 10 repeated
        // 3 times adds up to 30.
        while (cycle_ < target) {
            inner_->apply(n, 1.0);
            if (++cycle_ < times_) inner_->start(n);
        }
        // The tolerance can round the target up past the true count, leaving local slightly below
        // zero; the max absorbs that.
        if (cycle_ < times_) inner_->apply(n, std::max(0.0, local));
    }

  private:
    std::unique_ptr<FiniteState> inner_;
    double length_;
    int times_;
    int cycle_ = 0;
};

class RepeatDef final : public ActionDef {
  public:
    // A negative count becomes 0, which gives a duration of 0 and no cycles.
    RepeatDef(std::shared_ptr<const ActionDef> inner, int times)
        : inner_(std::move(inner)), times_(std::max(0, times)) {}
    double duration() const override { return inner_->duration() * times_; }
    std::unique_ptr<FiniteState> makeFinite() const override {
        return std::make_unique<RepeatState>(duration(), inner_, times_);
    }

  private:
    std::shared_ptr<const ActionDef> inner_;
    int times_;
};

// ---- forever ----

class ForeverState final : public ActionState {
  public:
    explicit ForeverState(const std::shared_ptr<const ActionDef>& inner)
        : inner_(inner->make()), length_(inner->duration()) {}
    void start(Node& n) override { inner_->start(n); }
    // Spends dt over as many passes as fit: with a 0.02 s cycle and a dt of 0.05, two passes end
    // and the third begins with 0.01 s.
    double step(Node& n, double dt) override {
        for (;;) {
            double left = inner_->step(n, dt);
            if (left < 0) return -1;
            // The restart comes before the zero-length exit, so the next frame finds a freshly
            // started pass there too.
            inner_->start(n);
            // A cycle of no length runs once per frame rather than spinning.
            if (length_ <= kTimeEpsilon) return -1;
            // The next pass begins in this update, even with no time left, so its
            // leading instant steps run where the pass is reached.
            dt = left;
        }
    }

  private:
    std::unique_ptr<ActionState> inner_;
    double length_;
};

class ForeverDef final : public ActionDef {
  public:
    explicit ForeverDef(std::shared_ptr<const ActionDef> inner) : inner_(std::move(inner)) {}
    double duration() const override { return kForever; }
    // There is no progress through something endless, so callers check finite() or the duration
    // before asking.
    std::unique_ptr<FiniteState> makeFinite() const override { return nullptr; }
    std::unique_ptr<ActionState> make() const override {
        return std::make_unique<ForeverState>(inner_);
    }

  private:
    std::shared_ptr<const ActionDef> inner_;
};

}  // namespace

Action sequence(std::vector<Action> steps) {
    return Action(std::make_shared<SequenceDef>(defsOf(steps)));
}

Action spawn(std::vector<Action> members) {
    return Action(std::make_shared<SpawnDef>(defsOf(members)));
}

Action repeat(Action inner, int times) {
    if (!inner) return {};
    // An endless action never reaches a second pass, and RepeatState could not get a finite state
    // from it, so it is returned as it is.
    if (!inner.def()->finite()) return inner;
    return Action(std::make_shared<RepeatDef>(inner.shared(), times));
}

Action forever(Action inner) {
    if (!inner) return {};
    if (!inner.def()->finite()) return inner;
    return Action(std::make_shared<ForeverDef>(inner.shared()));
}

}  // namespace eng

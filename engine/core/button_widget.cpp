// Button widget: touch claiming, phase delivery and faces.
#include "engine/core/button_widget.h"

#include "engine/core/sprite.h"

namespace eng {

// deliver() calls shared_from_this(), so a widget has to be owned by a shared_ptr before a touch
// reaches it; make_shared provides that before init() registers the listener.
std::shared_ptr<ButtonWidget> ButtonWidget::create() {
    auto button = std::make_shared<ButtonWidget>();
    button->init();
    return button;
}

std::shared_ptr<ButtonWidget> ButtonWidget::create(const std::string& normalImage,
                                                   const std::string& pressedImage,
                                                   const std::string& disabledImage) {
    auto button = create();
    if (!normalImage.empty()) button->setNormalFace(Sprite::create(normalImage));
    if (!pressedImage.empty()) button->setPressedFace(Sprite::create(pressedImage));
    if (!disabledImage.empty()) button->setDisabledFace(Sprite::create(disabledImage));
    return button;
}

ButtonWidget::ButtonWidget() {
    setAnchorPoint({0.5f, 0.5f});
}

// The handlers capture a plain this: the widget owns the listener through listener_, so a
// shared_ptr captured here would form a cycle. Call it once per widget, since each call registers
// another listener.
bool ButtonWidget::init() {
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](const Touch& t) { return onBegan(t); };
    listener_->onMoved = [this](const Touch& t) {
        // Recomputed on each move, so dragging out of the box brings back the normal face and
        // dragging in again shows the pressed one. The state changes before deliver(), so
        // callbacks read the current isHighlighted().
        highlighted_ = hit(t.location);
        updateFaces();
        deliver(TouchPhase::Moved, t);
    };
    listener_->onEnded = [this](const Touch& t) {
        // Cleared before the callbacks run, so isHighlighted() is already false in them. A
        // callback that must tell a release inside from one outside can pass the touch's location
        // to hit().
        highlighted_ = false;
        updateFaces();
        deliver(TouchPhase::Ended, t);
    };
    listener_->onCancelled = [this](const Touch& t) {
        highlighted_ = false;
        updateFaces();
        deliver(TouchPhase::Cancelled, t);
    };
    // setTouchEnabled() only stores its flag while listener_ is null, so a choice made before
    // init() is applied here.
    listener_->enabled = touchEnabled_;
    eventDispatcher().addListener(listener_, this);
    return true;
}

// The point is moved into the widget's space rather than the box into the world, so a rotated
// widget needs no special case. With a 100 by 40 content size, local (100, 40) hits and (101, 40)
// misses.
bool ButtonWidget::hit(Vec2 world) const {
    Size s = contentSize();
    return Rect(0, 0, s.width, s.height).contains(convertToNodeSpace(world));
}

bool ButtonWidget::onBegan(const Touch& t) {
    if (!enabled_ || !touchEnabled_) return false;
    // The walk starts at the widget itself; one hidden ancestor is enough to refuse the touch.
    for (const Node* n = this; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    if (!hit(t.location)) return false;
    highlighted_ = true;
    updateFaces();
    deliver(TouchPhase::Began, t);
    // When the callback removed this listener (removeAllListeners, or the widget
    // cleaned up), the dispatcher drops the claim and the touch's later events never
    // come here.
    return true;
}

void ButtonWidget::deliver(TouchPhase phase, const Touch& t) {
    // Tested once per event: if the short callback disables the widget, the touch callback still
    // gets this phase, and later phases are dropped.
    if (!enabled_) return;
    // The callback may remove this widget from its parent; keep it alive until we return.
    auto keep = shared_from_this();
    // Copies: a callback may replace itself.
    if (auto cb = callback_) cb(this, phase);
    if (auto cb = touchCallback_) cb(this, phase, t);
}

void ButtonWidget::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A touch held while the widget is disabled loses its highlight; enabling again does not
    // restore it until a move lands inside the box.
    if (!enabled) highlighted_ = false;
    updateFaces();
}

void ButtonWidget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (listener_) listener_->enabled = enabled;
}

void ButtonWidget::setContentSize(Size s) {
    Node::setContentSize(s);
    // Faces are re-centred, not scaled: at 200 by 80 each one sits at (100, 40). placeFace() skips
    // missing faces.
    for (Node* face : {normal_.get(), pressed_.get(), disabled_.get()}) placeFace(face);
}

void ButtonWidget::placeFace(Node* face) {
    if (!face) return;
    Size s = contentSize();
    face->setAnchorPoint({0.5f, 0.5f});
    face->setPosition(s.width / 2, s.height / 2);
}

void ButtonWidget::setNormalFace(std::shared_ptr<Node> face) {
    // The old face must leave the tree before normal_ is overwritten, because removeChild() needs
    // its pointer. A null face just removes the old one and keeps the content size.
    if (normal_) removeChild(normal_.get());
    normal_ = std::move(face);
    if (normal_) {
        addChild(normal_, normal_->localZOrder());
        // This also centres the new face and the other two, so no separate placeFace() call is
        // needed.
        setContentSize(normal_->contentSize());
    }
    updateFaces();
}

void ButtonWidget::setPressedFace(std::shared_ptr<Node> face) {
    if (pressed_) removeChild(pressed_.get());
    pressed_ = std::move(face);
    if (pressed_) {
        addChild(pressed_, pressed_->localZOrder());
        placeFace(pressed_.get());
    }
    updateFaces();
}

void ButtonWidget::setDisabledFace(std::shared_ptr<Node> face) {
    if (disabled_) removeChild(disabled_.get());
    disabled_ = std::move(face);
    if (disabled_) {
        addChild(disabled_, disabled_->localZOrder());
        placeFace(disabled_.get());
    }
    updateFaces();
}

// Without a disabled or pressed face the normal one stays up in that state. If the normal face is
// missing too, nothing is shown.
void ButtonWidget::updateFaces() {
    // The one face that fits the state, falling back to the normal face.
    Node* shown = normal_.get();
    if (!enabled_ && disabled_) shown = disabled_.get();
    if (enabled_ && highlighted_ && pressed_) shown = pressed_.get();
    for (Node* face : {normal_.get(), pressed_.get(), disabled_.get()}) {
        if (face) face->setVisible(face == shown);
    }
}

}  // namespace eng

// Button widget (a scene file's "button"): reports every event of a touch that
// began on it to its callback, with the event's phase, and claims that touch.
//
// It owns one swallowing touch listener with scene-graph priority, registered when
// it is made. A touch:
//
//   event      | condition                                       | result
//   -----------|-------------------------------------------------|----------------------------
//   began      | inside the box, enabled, touch enabled, it and  | claimed (no lower listener
//              | every ancestor visible                          | sees it); callback(Began)
//   began      | otherwise                                       | not claimed, goes on below
//   moved      | claimed                                         | callback(Moved), inside or not
//   ended      | claimed                                         | callback(Ended), inside or not
//   cancelled  | claimed                                         | callback(Cancelled)
//
// The box is the content rectangle in the widget's own space, so scale and
// rotation count. While disabled, events of a touch it already claimed stay
// claimed but reach no callback. The pressed face shows while a claimed touch is
// inside; the disabled face while disabled.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/event/event_dispatcher.h"

namespace eng {

class ButtonWidget : public Node {
  public:
    using Callback = std::function<void(ButtonWidget*, TouchPhase)>;
    using TouchCallback = std::function<void(ButtonWidget*, TouchPhase, const Touch&)>;

    // No faces; set the content size for its touch box.
    [[nodiscard]] static std::shared_ptr<ButtonWidget> create();
    // Faces from image files (empty paths: no such face); the widget takes the normal
    // image's size.
    [[nodiscard]] static std::shared_ptr<ButtonWidget> create(
        const std::string& normalImage, const std::string& pressedImage = {},
        const std::string& disabledImage = {});
    ButtonWidget();
    bool init();

    // Either callback or both; both run for every event, the short one first.
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setTouchCallback(TouchCallback callback) { touchCallback_ = std::move(callback); }

    // Faces are any nodes, shown centred on the widget. Setting the normal face
    // gives the widget the face's size.
    void setNormalFace(std::shared_ptr<Node> face);
    void setPressedFace(std::shared_ptr<Node> face);
    void setDisabledFace(std::shared_ptr<Node> face);
    Node* normalFace() const { return normal_.get(); }
    Node* pressedFace() const { return pressed_.get(); }
    Node* disabledFace() const { return disabled_.get(); }

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Off: touches pass by as if the widget were not there.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A claimed touch is down inside the box.
    bool isHighlighted() const { return highlighted_; }

    // Whether a point in world space lies in the box.
    bool hit(Vec2 world) const;
    void setContentSize(Size s) override;

  private:
    bool onBegan(const Touch& t);
    void deliver(TouchPhase phase, const Touch& t);
    void placeFace(Node* face);
    void updateFaces();

    std::shared_ptr<TouchListener> listener_;
    std::shared_ptr<Node> normal_;
    std::shared_ptr<Node> pressed_;
    std::shared_ptr<Node> disabled_;
    Callback callback_;
    TouchCallback touchCallback_;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool highlighted_ = false;
};

using ButtonWidgetPtr = std::shared_ptr<ButtonWidget>;

}  // namespace eng

// Menus: items with a normal and a selected face and a callback, gathered under
// a menu node that owns one swallowing touch listener (scene-graph priority).
// A touch that begins on an enabled, visible item is claimed; the item's callback
// runs when the touch ends inside it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class TouchListener;
struct Touch;

class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem*)>;
    // Faces are any nodes; the item takes the normal face's size.
    [[nodiscard]] static std::shared_ptr<MenuItem> create(std::shared_ptr<Node> normal,
                                                          std::shared_ptr<Node> selected,
                                                          Callback callback);
    bool init(std::shared_ptr<Node> normal, std::shared_ptr<Node> selected, Callback callback);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    Node* normalImage() const { return normal_.get(); }
    Node* selectedImage() const { return selectedFace_.get(); }
    void setNormalImage(std::shared_ptr<Node> face);
    void setSelectedImage(std::shared_ptr<Node> face);

    virtual void selected();
    virtual void unselected();
    // Runs the callback when enabled.
    virtual void activate();

  private:
    void placeFace(const std::shared_ptr<Node>& face);
    void updateFaces();

    std::shared_ptr<Node> normal_;
    std::shared_ptr<Node> selectedFace_;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Node {
  public:
    [[nodiscard]] static std::shared_ptr<Menu> create(
        const std::vector<std::shared_ptr<MenuItem>>& items = {});
    bool init(const std::vector<std::shared_ptr<MenuItem>>& items);

    void addItem(std::shared_ptr<MenuItem> item, int localZ = 0);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

  private:
    bool onBegan(const Touch& t);
    void onMoved(const Touch& t);
    void onEnded(const Touch& t);
    void onCancelled(const Touch& t);
    MenuItem* itemAt(Vec2 world) const;

    std::shared_ptr<TouchListener> listener_;
    MenuItem* selected_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng

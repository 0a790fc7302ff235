// Menu items and menus.
#include "engine/core/menu.h"

#include "engine/core/scene.h"
#include "engine/event/event_dispatcher.h"

namespace eng {

// ---- item ----

std::shared_ptr<MenuItem> MenuItem::create(std::shared_ptr<Node> normal,
                                           std::shared_ptr<Node> selectedFace, Callback cb) {
    auto item = std::make_shared<MenuItem>();
    item->init(std::move(normal), std::move(selectedFace), std::move(cb));
    return item;
}

bool MenuItem::init(std::shared_ptr<Node> normal, std::shared_ptr<Node> selectedFace, Callback cb) {
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(cb);
    // This also sets the item's content size, and with it the area that itemAt tests.
    setNormalImage(std::move(normal));
    setSelectedImage(std::move(selectedFace));
    return true;
}

// Anchor and position are both zeroed so that the face's lower left corner falls on the item's own
// origin.
void MenuItem::placeFace(const std::shared_ptr<Node>& face) {
    face->setAnchorPoint({0, 0});
    face->setPosition(0, 0);
    addChild(face);
}

void MenuItem::setNormalImage(std::shared_ptr<Node> face) {
    // The old face has to leave the tree before the pointer is overwritten. Passing the current
    // face again works, since it is detached here and the argument still holds it.
    if (normal_) removeChild(normal_.get());
    normal_ = std::move(face);
    // A null face leaves the content size as it was, so the item keeps its touch area.
    if (normal_) {
        placeFace(normal_);
        setContentSize(normal_->contentSize());
    }
    updateFaces();
}

void MenuItem::setSelectedImage(std::shared_ptr<Node> face) {
    if (selectedFace_) removeChild(selectedFace_.get());
    selectedFace_ = std::move(face);
    // The selected face does not change the content size, so the touch area stays the same during
    // a press.
    if (selectedFace_) placeFace(selectedFace_);
    updateFaces();
}

void MenuItem::updateFaces() {
    // An item without a selected face goes on showing its normal one while pressed.
    bool showSelected = selected_ && selectedFace_;
    if (normal_) normal_->setVisible(!showSelected);
    if (selectedFace_) selectedFace_->setVisible(showSelected);
}

void MenuItem::selected() {
    selected_ = true;
    updateFaces();
}

void MenuItem::unselected() {
    selected_ = false;
    updateFaces();
}

void MenuItem::activate() {
    if (enabled_ && callback_) callback_(this);
}

// ---- menu ----

std::shared_ptr<Menu> Menu::create(const std::vector<std::shared_ptr<MenuItem>>& items) {
    auto menu = std::make_shared<Menu>();
    menu->init(items);
    return menu;
}

bool Menu::init(const std::vector<std::shared_ptr<MenuItem>>& items) {
    // This size does not limit touches, as itemAt looks only at the boxes of the items.
    setContentSize(Size{640, 960});
    for (const auto& item : items) addItem(item);
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](const Touch& t) { return onBegan(t); };
    listener_->onMoved = [this](const Touch& t) { onMoved(t); };
    listener_->onEnded = [this](const Touch& t) { onEnded(t); };
    listener_->onCancelled = [this](const Touch& t) { onCancelled(t); };
    // The callbacks hold a plain pointer to this menu. Registering with the node lets cleanup and
    // the Node destructor remove the listener by that node.
    eventDispatcher().addListener(listener_, this);
    return true;
}

void Menu::addItem(std::shared_ptr<MenuItem> item, int localZ) {
    if (item) addChild(std::move(item), localZ);
}

MenuItem* Menu::itemAt(Vec2 world) const {
    // An item's bounding box is in its parent's space, so the touch must be brought into the
    // menu's space first.
    Vec2 local = convertToNodeSpace(world);
    // The reverse walk below finds the topmost item only if the children are in draw order.
    sortChildren();
    const auto& kids = children();
    // The item drawn last is on top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // Children that are not menu items are passed over and do not block items beneath them.
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->boundingBox().contains(local)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onBegan(const Touch& t) {
    // While one item is pressed, a further touch is declined.
    if (!enabled_ || selected_) return false;
    // itemAt checks only the item's own visibility; a hidden menu or ancestor has to be ruled out
    // here.
    for (const Node* n = this; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    selected_ = itemAt(t.location);
    if (!selected_) return false;
    selected_->selected();
    return true;
}

void Menu::onMoved(const Touch& t) {
    MenuItem* now = itemAt(t.location);
    // The highlight follows the finger: sliding off clears it, and sliding onto another enabled
    // item selects that one.
    if (now == selected_) return;
    if (selected_) selected_->unselected();
    selected_ = now;
    if (selected_) selected_->selected();
}

void Menu::onEnded(const Touch& t) {
    MenuItem* item = selected_;
    // Cleared before the callback runs, so the menu no longer counts as pressed if the callback
    // leads to a new touch.
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    // The callback may remove the menu; keep it alive until we return.
    auto keep = shared_from_this();
    // The end point is tested again because it may differ from the last move; the callback runs
    // only if it is still on the highlighted item.
    if (enabled_ && itemAt(t.location) == item) item->activate();
}

void Menu::onCancelled(const Touch&) {
    // A cancelled touch restores the normal face without activating the item.
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

}  // namespace eng

// Photo capture: the camera press, the capture callback, the flash and the preview.
#include "components/photo_capture.h"

#include <algorithm>

#include "engine/action/action.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/settings_store.h"
#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "shell/banner_scale.h"
#include "shell/load_ad.h"
#include "shell/ndk_helper.h"

namespace {

constexpr const char* kCameraSound = "sounds/camera.mp3";
constexpr const char* kSaveMessage = "savePhoto";
constexpr const char* kFlashImage = "flash.png";
constexpr const char* kBannerHeightKey = "adData";  // screen pixels

constexpr eng::Vec2 kCentre{320, 480};
constexpr int kPreviewZ = 15;
constexpr int kFlashZ = 16;
constexpr uint8_t kFlashOpacity = 200;
constexpr double kFlashWait = 0.1;     // seconds before the flash starts fading
constexpr double kFlashFade = 0.2;     // seconds of its fade (cut short by the removal)
constexpr double kFlashHold = 0.15;    // seconds from the fade's start to the removal
constexpr double kPreviewWait = 0.5;   // seconds the preview stands still
constexpr double kPreviewDrop = 0.8;   // seconds of its drop and shrink
constexpr float kPreviewShare = 0.5f;  // of the window, each way
constexpr float kPreviewEndScale = 0.2f;
constexpr double kPreviewLife = 1.5;  // seconds until the preview is deleted

}  // namespace

std::string galleryImagePath() {
    return eng::application().writableDirectory() + kGalleryImageName;
}

float bannerHeightRatio() {
    const int h = deviceSceneHeight();
    // The same check as the squeeze: a height the screen cannot hold squeezes nothing,
    // so there is nothing to make up for.
    const long long banner = usableBannerHeight(eng::settings().getInt(kBannerHeightKey, 0), h);
    if (banner == 0 || h <= 0) return 0;
    return static_cast<float>(banner) / static_cast<float>(h);
}

std::shared_ptr<eng::Sprite> latestCaptureSprite() {
    const std::string path = galleryImagePath();
    // Every capture rewrites the same file: a texture kept from an earlier one would
    // show the old picture.
    eng::textureCache().remove(path);
    return eng::Sprite::create(path);
}

eng::Size windowSizeInPixels() {
    return eng::director().visibleSize();
}

bool PhotoCapture::onCameraPressed(loadAd& layer, eng::MenuItem* sender, eng::MenuItem* camera,
                                   CaptureNodes nodes) {
    if (!sender || sender != camera || !camera->isVisible() || !camera->isEnabled()) return false;
    camera->setEnabled(false);
    Music::playEffect(kCameraSound, false);

    Pending pending{layer.weak_from_this(),
                    std::static_pointer_cast<eng::MenuItem>(camera->shared_from_this()),
                    {}};
    for (eng::Node* n : nodes.hidden) {
        if (!n) continue;
        n->setVisible(false);
        bool kept = std::find(nodes.notRestored.begin(), nodes.notRestored.end(), n) ==
                    nodes.notRestored.end();
        if (kept) pending.restored.push_back(n->weak_from_this());
    }
    // The whole scene, not the banner's squeezed copy of it.
    layer.setScale(1.0f, 1.0f);

    loadAd* raw = &layer;
    eng::captureScreen(kGalleryImageName, [this, raw, pending](bool ok, const std::string&) {
        if (pending.layer.expired()) return;  // the scene was left meanwhile
        captured(*raw, pending, ok);
    });
    return true;
}

void PhotoCapture::captured(loadAd& layer, const Pending& pending, bool ok) {
    for (const auto& weak : pending.restored) {
        if (auto n = weak.lock()) n->setVisible(true);
    }
    layer.setSceneScale(&layer);
    // A failed capture leaves the camera disabled for the rest of the visit.
    if (!ok) return;
    SendMessageWithParams(kSaveMessage);
    showFlash(layer);
    showPreview(layer, pending.camera);
}

void PhotoCapture::showFlash(loadAd& layer) {
    auto flash = eng::Sprite::create(kFlashImage);
    flash->setPosition(kCentre);
    flash->setOpacity(kFlashOpacity);
    std::weak_ptr<eng::Node> weak = flash;
    flash_ = weak;
    layer.addChild(std::move(flash), kFlashZ);
    // The layer's own fade of old: layers kept their opacity to themselves, so it was a
    // pause; here opacity reaches the children, so a plain wait of the same length
    // keeps the scene as it was.
    layer.runAction(eng::sequence({eng::delay(kFlashWait), eng::call([weak] {
                                       if (auto f = weak.lock())
                                           f->runAction(eng::fadeOut(kFlashFade));
                                   }),
                                   eng::delay(kFlashHold), eng::call([weak] {
                                       if (auto f = weak.lock()) f->removeFromParent(true);
                                   })}));
}

void PhotoCapture::showPreview(loadAd& layer, const std::weak_ptr<eng::MenuItem>& camera) {
    // The camera works again 0.2 s before the last preview is deleted, and the button
    // handler's common part stops the layer's actions, its deletion among them: a
    // preview still there now has dropped out of sight and goes at once.
    if (auto old = preview_.lock()) {
        old->removeFromParent(true);
        old.reset();
        eng::textureCache().removeUnused();
    }
    auto preview = latestCaptureSprite();
    preview->setPosition(kCentre);
    std::weak_ptr<eng::Node> weak = preview;
    preview_ = weak;
    layer.addChild(preview, kPreviewZ);

    const float r = bannerHeightRatio();
    const eng::Size window = windowSizeInPixels();
    const eng::Rect box = preview->boundingBox();
    if (box.size.width > 0 && box.size.height > 0) {
        preview->setScale(window.width / box.size.width * kPreviewShare,
                          (window.height / box.size.height + r) * kPreviewShare);
    }

    eng::Node* raw = preview.get();  // the preview's own action: dies with it
    loadAd* owner = &layer;
    preview->runAction(
        eng::sequence({eng::delay(kPreviewWait), eng::call([owner, raw] {
                           owner->setPositionScreenButtom(raw, raw->position(), kPreviewDrop);
                       }),
                       eng::scaleTo(kPreviewDrop, kPreviewEndScale), eng::call([camera] {
                           if (auto c = camera.lock()) c->setEnabled(true);
                       })}));
    layer.runAction(eng::sequence({eng::delay(kPreviewLife), eng::call([weak] {
                                       if (auto p = weak.lock()) p->removeFromParent(true);
                                       // (the lock is gone here, so the picture is unused)
                                       eng::textureCache().removeUnused();
                                   })}));
}

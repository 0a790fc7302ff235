// Photo capture: the camera button's branch of an activity's button handler. It
// hides the frame and panels, un-squeezes the layer, captures the screen into
// "GalleryImageName.png" in the writable folder, then shows them again, restores
// the banner squeeze, sends "savePhoto" and gives the flash and the shrinking
// preview. Counted from the capture's callback: the flash fades from 0.1 s and is
// removed at 0.25 s; the preview drops and shrinks from 0.5 to 1.3 s; the camera
// works again at 1.3 s; the preview is deleted at 1.5 s.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

class loadAd;
namespace eng {
class MenuItem;
class Node;
class Sprite;
}  // namespace eng

inline constexpr const char* kGalleryImageName = "GalleryImageName.png";

// The writable folder's path + "GalleryImageName.png".
std::string galleryImagePath();
// r of the preview and the photo result: banner height ("adData") divided by the
// window's height in pixels (view scale times window height, truncated); 0 without a
// banner height.
float bannerHeightRatio();
// A sprite of the latest capture as the file now stands (never a texture cached
// from an earlier capture of the same path).
std::shared_ptr<eng::Sprite> latestCaptureSprite();

// The window's size in pixels as the preview and the photo result scale by: the
// design size (the engine draws the design area 1:1 before stretching it).
eng::Size windowSizeInPixels();

// Which nodes the capture hides: all of `hidden`; all but `notRestored` come back.
struct CaptureNodes {
    std::vector<eng::Node*> hidden;
    std::vector<eng::Node*> notRestored;  // the grid panel
};

// Belongs to the scene layer it captures (a member), so a callback that finds the
// layer alive finds its PhotoCapture too.
class PhotoCapture {
  public:
    // The camera pressed (call it from the button handler with the sender): does
    // nothing unless `sender` is `camera` and the camera is visible and enabled.
    // Returns whether it started a capture.
    bool onCameraPressed(loadAd& layer, eng::MenuItem* sender, eng::MenuItem* camera,
                         CaptureNodes nodes);

    // For tests: the flash and preview of the last successful capture (null once gone).
    [[nodiscard]] eng::Node* flash() const { return flash_.lock().get(); }
    eng::Node* preview() const { return preview_.lock().get(); }

  private:
    // The nodes of a capture, held weakly: the callback comes a frame or two later.
    struct Pending {
        std::weak_ptr<eng::Node> layer;
        std::weak_ptr<eng::MenuItem> camera;
        std::vector<std::weak_ptr<eng::Node>> restored;
    };
    void captured(loadAd& layer, const Pending& pending, bool ok);
    void showFlash(loadAd& layer);
    void showPreview(loadAd& layer, const std::weak_ptr<eng::MenuItem>& camera);

    std::weak_ptr<eng::Node> flash_;
    std::weak_ptr<eng::Node> preview_;
};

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

// Which nodes the capture hides: all of `hidden`; all but `notRestored` come back.
struct CaptureNodes {
    std::vector<eng::Node*> hidden;
    std::vector<eng::Node*> notRestored;  // the grid panel
};

class PhotoCapture {
  public:
    // The camera pressed (call it from the button handler with the sender): does
    // nothing unless `sender` is `camera` and the camera is visible and enabled.
    // Returns whether it started a capture.
    bool onCameraPressed(loadAd& layer, eng::MenuItem* sender, eng::MenuItem* camera,
                         CaptureNodes nodes);

    // For tests: the flash and preview of the last successful capture (null once gone).
    eng::Node* flash() const { return flash_; }
    eng::Node* preview() const { return preview_; }

  private:
    void captured(loadAd& layer, eng::MenuItem* camera, const CaptureNodes& nodes, bool ok);

    eng::Node* flash_ = nullptr;
    eng::Node* preview_ = nullptr;
};

// The promotion catalogue: two text fetches, three image downloads, settings keys.
#include "promotion/promotion.h"

#include <algorithm>

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "promotion/promotion_pictures.h"
#include "promotion/promotion_request.h"

namespace {

constexpr const char* kNull = "NULL";            // stored value meaning "nothing stored yet"
constexpr double kDownloadConnectTimeout = 4.0;  // seconds

// The three images. A failed download leaves its completion flag false, and resets to
// "NULL" the raw text that named it (when one is given), so no reader uses a missing file.
struct ImageSlot {
    const char* fileName;
    const char* completeKey;
    const char* pathKey;
    const char* batchName;
    const char* rawTextKey;           // null: the text stays
    const PromotionPicture* picture;  // its place and bound
};
enum { kExitImage, kPromotionImage, kThumbImage };
constexpr ImageSlot kImages[] = {
    {"exitImage.png", "downloadExitImageComplete", "exitImagePath", "exitLoader",
     "rulesExitMetaResponce", &kExitTileSheet},
    {"adImage.png", "downloadAdImageComplete", "adImagePath", "promotionLoader",
     "rulesMetaResponce", &kMoreGamesImage},
    {"newImage.png", "downloadThumbImageComplete", "newImagePath", "thumbLoader", nullptr,
     &kThumbnailSheet},
};

std::unique_ptr<Promotion>& slot() {
    static std::unique_ptr<Promotion> instance;
    return instance;
}

// Completions made for one catalogue must not reach a later one (tests drop it).
unsigned long long& generation() {
    static unsigned long long value = 0;
    return value;
}

}  // namespace

Promotion* Promotion::instance() {
    auto& p = slot();
    if (!p) p.reset(new Promotion());
    return p.get();
}

void Promotion::discardInstance() {
    ++generation();
    slot().reset();
}

Promotion::Promotion() : downloader_(std::make_shared<eng::Downloader>()) {
    // The downloader dies with this object and silences its reports first, so the
    // callbacks may use `this`.
    downloader_->setOnFileSuccess(
        [this](const std::string& source, const std::string& path, const std::string& id) {
            onDownloadSuccess(source, path, id);
        });
    downloader_->setOnError([this](const eng::DownloadUnit& unit, const std::string& batch,
                                   const std::string& e) { onDownloadError(unit, batch, e); });
    downloader_->setOnProgress([this](const std::string& id, long long done, long long total) {
        onDownloadProgress(id, done, total);
    });
}

void Promotion::callForLinks() {
    eng::SettingsStore& s = eng::settings();
    unsigned long long gen = generation();
    if (!s.getBool("downloadExitImageComplete", false)) {
        requestPromotionFile(kExitFilePath, [gen](const eng::HttpResponse& response) {
            if (gen == generation() && slot()) slot()->onHttpRequestCompleted(response);
        });
    }
    if (!s.getBool("downloadAdImageComplete", false) || !s.getBool("laodingImages", false)) {
        requestPromotionFile(kPromotionFilePath, [gen](const eng::HttpResponse& response) {
            if (gen == generation() && slot()) slot()->onHttpRequestCompleted2(response);
        });
    }
}

void Promotion::onHttpRequestCompleted(const eng::HttpResponse& response) {
    eng::SettingsStore& s = eng::settings();
    if (!response.succeeded) {  // the client has logged why
        s.setBool("laodingImages", false);
        return;
    }
    std::string why;
    auto links = parseExitText(response.body, &why);
    if (!links) {
        eng::log("promotion: exit text from %s refused, nothing of it is used: %s",
                 response.url.c_str(), why.c_str());
        return;
    }
    s.setString("rulesExitMetaResponce", response.body);
    exitFields_ = links->fields;
    exitAppIds_ = links->appIds;
    exitImageAddress_ = links->imageAddress;
    exitFileParsed_ = true;
    downLoadImageExit();
}

void Promotion::onHttpRequestCompleted2(const eng::HttpResponse& response) {
    eng::SettingsStore& s = eng::settings();
    if (!response.succeeded) {
        s.setBool("laodingImages", false);
        return;
    }
    std::string why;
    auto values = parsePromotionText(response.body, &why);
    if (!values) {
        eng::log("promotion: promotion text from %s refused, nothing of it is used: %s",
                 response.url.c_str(), why.c_str());
        return;
    }
    s.setString("rulesMetaResponce", response.body);
    promotionFields_ = values->values;
    switch1_ = values->switch1;
    switch2_ = values->switch2;
    useCase_ = values->useCase;
    load_ = values->load;
    show_ = values->show;
    s.setInt("useCase", useCase_);
    s.setInt("load", load_);
    s.setInt("show", show_);
    stripAppIds_ = values->stripAppIds;
    thumbAddress_ = values->thumbAddress();
    if (!thumbAddress_.empty()) downLoadImageThumb();
    imageAppId_ = values->imageAppId();
    promotionFileParsed_ = true;
    promotionImageAddress_ = values->imageAddress();
    if (!promotionImageAddress_.empty()) downLoadImagePro();
}

void Promotion::downLoadImageExit() {
    downLoadImage(kExitImage, exitImageStarted_, exitImageAddress_);
}

void Promotion::downLoadImagePro() {
    downLoadImage(kPromotionImage, promotionImageStarted_, promotionImageAddress_);
}

void Promotion::downLoadImageThumb() {
    downLoadImage(kThumbImage, thumbStarted_, thumbAddress_);
}

void Promotion::downLoadImage(int image, bool& started, const std::string& address) {
    if (started) return;
    started = true;
    const ImageSlot& img = kImages[image];
    eng::SettingsStore& s = eng::settings();
    s.setBool(img.completeKey, false);
    // Named before the file exists; readers go by the completion flag.
    s.setString(img.pathKey, eng::application().writableDirectory() + img.fileName);
    downloadImageFromUrl({address}, {img.fileName}, img.batchName);
}

void Promotion::downloadImageFromUrl(const std::vector<std::string>& addresses,
                                     const std::vector<std::string>& names,
                                     const std::string& batch) {
    eng::settings().setBool("laodingImages", true);
    if (addresses.size() != names.size()) {
        eng::log(
            "promotion: batch %s has %zu addresses but %zu file names; the extra ones "
            "are left out",
            batch.c_str(), addresses.size(), names.size());
    }
    const std::string& dir = eng::application().writableDirectory();
    std::vector<eng::DownloadUnit> units;
    for (size_t i = 0; i < std::min(addresses.size(), names.size()); ++i) {
        // The downloader itself refuses anything but http and https, as an error report.
        units.push_back({addresses[i], dir + names[i], addresses[i]});
    }
    if (units.empty()) {
        // An empty batch would be reported as a success with nothing stored.
        eng::log("promotion: batch %s has nothing to download", batch.c_str());
        return;
    }
    downloader_->setConnectTimeout(kDownloadConnectTimeout);  // applies to later batches
    // A picture far larger than its place is refused here, and its slot stays empty.
    eng::PictureBound bound;
    for (const ImageSlot& img : kImages) {
        if (batch == img.batchName) bound = boundOf(*img.picture);
    }
    downloader_->download(std::move(units), batch, bound);
}

void Promotion::onDownloadSuccess(const std::string&, const std::string&,
                                  const std::string& identifier) {
    ++reportCount_;
    // Files report their address as identifier; only the batch report names a batch.
    for (const ImageSlot& img : kImages) {
        if (identifier == img.batchName) eng::settings().setBool(img.completeKey, true);
    }
}

void Promotion::onDownloadError(const eng::DownloadUnit& unit, const std::string& batch,
                                const std::string& error) {
    ++reportCount_;
    for (const ImageSlot& img : kImages) {
        if (batch != img.batchName) continue;
        eng::SettingsStore& s = eng::settings();
        s.setBool(img.completeKey, false);
        if (img.rawTextKey) s.setString(img.rawTextKey, kNull);
        eng::log("promotion: %s not stored (batch %s, %s): %s stays false", unit.source.c_str(),
                 batch.c_str(), error.c_str(), img.completeKey);
        return;
    }
    eng::log("promotion: download error of unknown batch %s: %s", batch.c_str(), error.c_str());
}

void Promotion::onDownloadProgress(const std::string&, long long, long long) {}

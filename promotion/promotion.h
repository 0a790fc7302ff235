// The promotion catalogue: fetches the exit text and the promotion text from the
// publisher's promotion server, keeps their raw text in the settings store, and downloads
// up to three images into the writable directory. Readers (exit dialog, more-games panel)
// only read the settings keys written here:
//
//   "rulesExitMetaResponce", "rulesMetaResponce"   raw texts ("NULL" = none yet)
//   "exitImagePath", "adImagePath", "newImagePath"  where each image is (or will be) stored
//   "downloadExitImageComplete", "downloadAdImageComplete", "downloadThumbImageComplete"
//                                                    the image is stored and may be used
//   "laodingImages"                                 downloads wanted; false after a failed
//                                                    fetch, so the next call fetches again
//   "useCase", "load", "show"                       interstitial timing from the text
//
// One process-wide object; everything runs on the main thread (completions included).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/downloader.h"
#include "engine/net/http_client.h"
#include "promotion/promotion_text.h"

class Promotion {
  public:
    // The catalogue, made (with its downloader) on first use.
    static Promotion* instance();
    // For tests: drops the catalogue, its downloader and every report still to come; the
    // next instance() makes a fresh one with no image started.
    static void discardInstance();

    // Starts the file fetches still needed: the exit text while its image is not stored,
    // the promotion text while the promotion image is not stored or a fetch failed.
    void callForLinks();

    // HTTP completions of the exit text and of the promotion text.
    void onHttpRequestCompleted(const eng::HttpResponse& response);
    void onHttpRequestCompleted2(const eng::HttpResponse& response);

    // Each starts its image's download at most once per process.
    void downLoadImageExit();
    void downLoadImagePro();
    void downLoadImageThumb();
    // One batch: addresses[i] is stored as writable directory + names[i].
    void downloadImageFromUrl(const std::vector<std::string>& addresses,
                              const std::vector<std::string>& names, const std::string& batch);

    // The downloader's reports. Only a batch report (identifier = batch name) sets a flag.
    void onDownloadSuccess(const std::string& source, const std::string& storagePath,
                           const std::string& identifier);
    void onDownloadError(const eng::DownloadUnit& unit, const std::string& batch,
                         const std::string& error);
    void onDownloadProgress(const std::string& identifier, long long done, long long total);

    // What the last accepted texts said.
    const std::array<std::string, 4>& exitAppIds() const { return exitAppIds_; }
    const std::string& exitImageAddress() const { return exitImageAddress_; }
    const std::array<std::string, 9>& exitFields() const { return exitFields_; }
    const std::array<std::string, 9>& promotionFields() const { return promotionFields_; }
    const std::array<std::string, 4>& stripAppIds() const { return stripAppIds_; }
    const std::string& thumbAddress() const { return thumbAddress_; }
    const std::string& promotionImageAddress() const { return promotionImageAddress_; }
    const std::string& imageAppId() const { return imageAppId_; }
    bool switch1() const { return switch1_; }
    bool switch2() const { return switch2_; }
    int useCase() const { return useCase_; }
    int load() const { return load_; }
    int show() const { return show_; }
    bool exitFileParsed() const { return exitFileParsed_; }
    bool promotionFileParsed() const { return promotionFileParsed_; }
    int reportCount() const { return reportCount_; }
    // Batches still downloading.
    size_t pendingDownloads() const { return downloader_->pendingBatches(); }

  private:
    Promotion();
    // `image` indexes the image table of promotion.cpp (exit, promotion, thumbnail).
    void downLoadImage(int image, bool& started, const std::string& address);

    std::shared_ptr<eng::Downloader> downloader_;
    int reportCount_ = 0;
    bool promotionImageStarted_ = false, thumbStarted_ = false, exitImageStarted_ = false;

    std::array<std::string, 9> exitFields_;
    std::array<std::string, 4> exitAppIds_;
    std::string exitImageAddress_;

    std::array<std::string, 9> promotionFields_;
    std::array<std::string, 4> stripAppIds_;
    std::string thumbAddress_, promotionImageAddress_, imageAppId_;
    bool switch1_ = false, switch2_ = false;
    int useCase_ = 0, load_ = 0, show_ = 0;

    bool exitFileParsed_ = false, promotionFileParsed_ = false;
};

// Helpers of the promotion tests: the local promotion server in-process over the sample
// folder (with texts of a test's own laid over it), a scratch writable directory, the
// launch values of the promotion keys, and a recorder of what was traced.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/platform/application.h"
#include "engine/platform/launch_options.h"
#include "engine/platform/settings_store.h"
#include "promotion/promotion.h"
#include "promotion/promotion_request.h"
#include "tests/support/net_test_util.h"
#include "tests/support/platform_test_support.h"
#include "tools/promo_server/promo_server_core.h"

namespace promotest {

// The built sample folder of the promotion server (texts and generated images).
inline std::string sampleRoot() {
    return std::string(VOYAGE_BINARY_DIR) + "/promo_root";
}

// The values every launch starts with (the launch scenes write them).
inline void writeLaunchDefaults() {
    eng::SettingsStore& s = eng::settings();
    s.setInt("useCase", 2);
    s.setInt("load", 5);
    s.setInt("show", 1);
    for (const char* key : {"rulesMetaResponce", "rulesExitMetaResponce", "exitImagePath",
                            "adImagePath", "newImagePath"}) {
        s.setString(key, "NULL");
    }
    s.setBool("laodingImages", true);
    s.setBool("downloadAdImageComplete", false);
    s.setBool("downloadExitImageComplete", false);
    s.setBool("downloadThumbImageComplete", false);
    s.setBool("isOnMain", false);
    s.setBool("isOnLoading", false);
}

// A fresh catalogue, client and writable directory per test; no server until start().
class PromotionEnv {
  public:
    PromotionEnv() {
        reset();
        eng::application().setWritableDirectory(stored.path().string());
        writeLaunchDefaults();
    }
    ~PromotionEnv() {
        reset();
        server.stop();
    }

    // Serves the test's own files first, then the sample folder.
    std::string start(const promo::ServerOptions& options = {}) {
        server.stop();
        EXPECT_GT(server.start({served.path().string(), sampleRoot()}, options), 0)
            << server.error();
        eng::launchOptions().promoServer = server.baseUrl();
        return server.baseUrl();
    }
    // A file of the test's own at `path` (relative, e.g. kExitFilePath without the "/").
    void serve(const std::string& path, const std::string& text) const {
        std::filesystem::path file = served.path() / std::filesystem::path(path).relative_path();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Runs main-thread tasks until no promotion request or download is under way.
    bool settle() {
        return nettest::drainUntil([] {
            return eng::httpClient().pendingCount() == 0 &&
                   Promotion::instance()->pendingDownloads() == 0;
        });
    }

    std::vector<std::string> fieldsOf(const std::string& kind, const std::string& key) const {
        std::vector<std::string> out;
        for (const auto& e : trace.ofKind(kind)) {
            if (auto* v = e.field(key)) out.push_back(std::get<std::string>(*v));
        }
        return out;
    }
    std::vector<std::string> requests() const { return fieldsOf("http", "url"); }
    std::vector<std::string> downloads() const { return fieldsOf("download", "url"); }
    std::string storedPath(const std::string& name) const {
        return eng::application().writableDirectory() + name;
    }

    nettest::ScratchDir served;
    nettest::ScratchDir stored;
    promo::PromoServer server;
    platform_test::TraceRecorder trace;

  private:
    static void reset() {
        eng::HttpClient::destroyInstance();
        Promotion::discardInstance();
        eng::mainQueue().clear();
        eng::launchOptions().promoServer.clear();
    }
};

}  // namespace promotest

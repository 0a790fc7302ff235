// Store pages of promoted apps.
#include "promotion/store_link.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"

bool isPlainPackageId(const std::string& id) {
    // Real package ids are well under this; a longer one is no store page of ours.
    constexpr size_t kMaxIdBytes = 512;
    if (id.empty() || id.size() > kMaxIdBytes) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool openStorePage(const std::string& appId) {
    if (!isPlainPackageId(appId)) {
        eng::log(
            "promotion: store page not opened: app id \"%.80s\"%s is not a plain package id "
            "(letters, digits, \".\" and \"_\", at most 512 of them)",
            appId.c_str(), appId.size() > 80 ? "..." : "");
        return false;
    }
    eng::application().openUrl(kStoreDetailsPrefix + appId);
    return true;
}

// Store pages of promoted apps.
#include "promotion/store_link.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"

bool isPlainPackageId(const std::string& id) {
    if (id.empty()) return false;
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
            "promotion: store page not opened: app id \"%s\" is not a plain package id "
            "(letters, digits, \".\" and \"_\")",
            appId.c_str());
        return false;
    }
    eng::application().openUrl(kStoreDetailsPrefix + appId);
    return true;
}

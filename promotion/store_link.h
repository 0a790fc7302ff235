// Store pages of promoted apps: "market://details?id=" followed by a package id.
#pragma once

#include <string>

inline constexpr const char* kStoreDetailsPrefix = "market://details?id=";
inline constexpr const char* kOwnPackageId = "com.brindlefox.MarigoldTidewaterVoyage";

// A plain package id: not empty, only ASCII letters, digits, "." and "_". Ids come from
// the promotion server, so anything else (":", "/", "&", blanks...) could turn the store
// address into another address.
bool isPlainPackageId(const std::string& id);

// Opens the store page of `appId` through the engine's open-URL service. An id that is
// not a plain package id opens nothing and is logged; returns whether a page was opened.
bool openStorePage(const std::string& appId);

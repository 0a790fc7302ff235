// Reading the exit text and the promotion text; see promotion_text.h for the formats.
#include "promotion/promotion_text.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kIdsOpen = "<ids>";
constexpr std::string_view kIdsClose = "</ids>";
constexpr std::string_view kImgOpen = "<img>";
constexpr std::string_view kImgClose = "</img>";
constexpr int kMaxMarkersPerField = 3;

// Both texts are a few hundred bytes; anything near these sizes is not a promotion text,
// and would otherwise be stored, rewritten with every setting and opened as a store URL.
constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxAppIdBytes = 512;
constexpr size_t kMaxFieldBytes = 4096;  // addresses and the other values

bool tooLong(const std::string& text, const char* name, std::string* why) {
    if (text.size() <= kMaxTextBytes) return false;
    if (why) {
        *why = std::string(name) + " of " + std::to_string(text.size()) + " bytes, at most " +
               std::to_string(kMaxTextBytes) + " are allowed";
    }
    return true;
}

std::vector<std::string> split(const std::string& text, std::string_view separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    out.push_back(text.substr(from));
    return out;
}

// What follows the last `marker`; the whole text when there is none (the last piece of
// a split at the marker).
std::string afterLast(const std::string& text, std::string_view marker) {
    size_t at = text.rfind(marker);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

int count(const std::string& text, std::string_view marker) {
    int n = 0;
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + marker.size())) {
        ++n;
    }
    return n;
}

// Peers write the numbers with a unit or a blank after them ("3s", "3 "): the number
// is what its leading digits say. A value that does not start with a digit (or a minus
// and digits), or one too large for an int, is not a number.
bool leadingNumber(const std::string& text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc();
}

// Blanks and line ends around a value are the writer's layout, never part of it: a text
// saved with a final newline must not put "\n" on the last address.
std::string trimmed(const std::string& text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

void refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
}

}  // namespace

namespace {

// True when every id is at most kMaxAppIdBytes; else false with `why` naming it.
template <size_t N>
bool appIdsFit(const std::array<std::string, N>& ids, const char* text, std::string* why) {
    for (size_t i = 0; i < N; ++i) {
        if (ids[i].size() > kMaxAppIdBytes) {
            refuse(why, std::string(text) + " app id " + std::to_string(i) + " has " +
                            std::to_string(ids[i].size()) + " bytes, at most " +
                            std::to_string(kMaxAppIdBytes) + " are allowed");
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<ExitLinks> parseExitText(const std::string& text, std::string* why) {
    if (tooLong(text, "exit text", why)) return std::nullopt;
    std::vector<std::string> fields = split(text, ",");
    if (fields.size() > ExitLinks::kMaxFields) {
        refuse(why, "exit text has " + std::to_string(fields.size()) + " comma fields, at most " +
                        std::to_string(ExitLinks::kMaxFields) + " are allowed");
        return std::nullopt;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        for (std::string_view marker : {kIdsOpen, kIdsClose, kImgOpen, kImgClose}) {
            int n = count(fields[i], marker);
            if (n > kMaxMarkersPerField) {
                refuse(why, "exit text field " + std::to_string(i) + " holds " + std::to_string(n) +
                                " \"" + std::string(marker) + "\" markers, at most " +
                                std::to_string(kMaxMarkersPerField) + " are allowed");
                return std::nullopt;
            }
        }
    }

    ExitLinks links;
    for (size_t i = 0; i < fields.size(); ++i) links.fields[i] = fields[i];
    const std::array<std::string, 9>& f = links.fields;

    links.appIds[0] = afterLast(f[0], kIdsOpen);
    links.appIds[1] = f[1];
    links.appIds[2] = f[2];
    size_t close = f[3].find(kIdsClose);
    links.appIds[3] = close == std::string::npos ? std::string() : f[3].substr(0, close);

    // The address: after the last "</ids>", after the last "<img>", the piece just before
    // the last "</img>".
    std::string tail = afterLast(afterLast(f[3], kIdsClose), kImgOpen);
    std::vector<std::string> pieces = split(tail, kImgClose);
    if (pieces.size() >= 2) links.imageAddress = pieces[pieces.size() - 2];
    // Without the writer's blanks and line ends, as the promotion text's values: " id"
    // after a comma is no store id, and " http://..." no address.
    for (std::string& id : links.appIds) id = trimmed(id);
    links.imageAddress = trimmed(links.imageAddress);
    if (!appIdsFit(links.appIds, "exit text", why)) return std::nullopt;
    if (links.imageAddress.size() > kMaxFieldBytes) {
        refuse(why, "exit text image address of " + std::to_string(links.imageAddress.size()) +
                        " bytes, at most " + std::to_string(kMaxFieldBytes) + " are allowed");
        return std::nullopt;
    }
    return links;
}

std::optional<PromotionValues> parsePromotionText(const std::string& text, std::string* why) {
    if (tooLong(text, "promotion text", why)) return std::nullopt;
    std::vector<std::string> fields = split(text, "|");
    if (fields.size() > PromotionValues::kMaxFields) {
        refuse(why, "promotion text has " + std::to_string(fields.size()) +
                        " \"|\" fields, at most " + std::to_string(PromotionValues::kMaxFields) +
                        " are allowed");
        return std::nullopt;
    }

    PromotionValues out;
    for (size_t i = 0; i < fields.size(); ++i) out.values[i] = trimmed(afterLast(fields[i], "="));

    int* numbers[] = {&out.useCase, &out.load, &out.show};
    for (size_t i = 2; i <= 4; ++i) {
        if (!leadingNumber(out.values[i], *numbers[i - 2])) {
            refuse(why, "promotion text field " + std::to_string(i) + " value \"" + out.values[i] +
                            "\" does not start with a number");
            return std::nullopt;
        }
    }
    out.switch1 = out.values[0] == "on";
    out.switch2 = out.values[1] == "on";
    std::vector<std::string> strip = split(out.values[5], ",");
    for (size_t i = 0; i < strip.size() && i < out.stripAppIds.size(); ++i) {
        out.stripAppIds[i] = trimmed(strip[i]);
    }
    if (!appIdsFit(out.stripAppIds, "promotion text", why)) return std::nullopt;
    if (out.imageAppId().size() > kMaxAppIdBytes) {
        refuse(why, "promotion text app id of field 7 has " +
                        std::to_string(out.imageAppId().size()) + " bytes, at most " +
                        std::to_string(kMaxAppIdBytes) + " are allowed");
        return std::nullopt;
    }
    for (size_t i = 0; i < out.values.size(); ++i) {
        if (out.values[i].size() > kMaxFieldBytes) {
            refuse(why, "promotion text field " + std::to_string(i) + " has " +
                            std::to_string(out.values[i].size()) + " bytes, at most " +
                            std::to_string(kMaxFieldBytes) + " are allowed");
            return std::nullopt;
        }
    }
    return out;
}

// The two promotion texts of the publisher's server, read the one way every reader
// (the catalogue, the exit dialog, the more-games panel) must read them.
//
// Exit text:      <ids>ID0,ID1,ID2,ID3</ids><img>ADDRESS</img>; the ids and the address
//                 without the blanks and line ends around them
// Promotion text: name=value|name=value|... nine fields; a value is what follows the last
//                 "=" of its field (the names are not looked at), without the blanks and
//                 line ends around it; the numbers of fields 2 to 4 are their leading
//                 digits ("3s" and "3 " are 3).
//
// Texts outside these formats are refused whole (std::nullopt, with the reason), so no
// reader ever uses a piece of one: an exit text with more than nine comma fields or with
// more than three of one marker in a field, a promotion text with more than nine fields
// or with a value in fields 2 to 4 that does not start with a number; and either text when
// it is over 64 KiB, names an app id over 512 bytes, or holds another value (an address)
// over 4 KiB.
#pragma once

#include <array>
#include <optional>
#include <string>

// What the exit text names: four store package ids (tile sheet: id 0 top left, 1 top
// right, 2 bottom left, 3 bottom right) and the address of the tile sheet.
struct ExitLinks {
    static constexpr size_t kMaxFields = 9;
    std::array<std::string, kMaxFields> fields;  // the comma fields; unused ones empty
    std::array<std::string, 4> appIds;
    std::string imageAddress;
};

// Fields of the promotion text, by index.
struct PromotionValues {
    static constexpr size_t kMaxFields = 9;
    std::array<std::string, kMaxFields> values;  // each field's value; missing ones empty
    bool switch1 = false;                        // value 0 == "on"
    bool switch2 = false;                        // value 1 == "on"
    int useCase = 0, load = 0, show = 0;         // values 2, 3, 4
    std::array<std::string, 4> stripAppIds;      // value 5 split at ","
    const std::string& thumbAddress() const { return values[6]; }
    const std::string& imageAppId() const { return values[7]; }
    const std::string& imageAddress() const { return values[8]; }
};

// Null with `why` set when the text is outside the format.
[[nodiscard]] std::optional<ExitLinks> parseExitText(const std::string& text,
                                                     std::string* why = nullptr);
std::optional<PromotionValues> parsePromotionText(const std::string& text,
                                                  std::string* why = nullptr);

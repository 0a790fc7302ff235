// The decode pool's tickets: whichever thread decodes a picture (a worker, or the taker,
// itself or while it waits for another), every ticket taken gives the pixels the
// reader gives, and a ticket given up, settled or not, leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/decode_pool.h"
#include "engine/render/png_decode.h"

namespace {

namespace fs = std::filesystem;

// The pack's pictures (some hundreds: the workers are still busy when the first is
// taken), the largest files first, as a set-up queues the largest first.
std::vector<std::string> packPictures() {
    std::vector<std::pair<uintmax_t, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(VOYAGE_ASSET_DIR)) {
        if (entry.path().extension() == ".png") {
            found.emplace_back(entry.file_size(), entry.path().string());
        }
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    std::vector<std::string> out;
    for (const auto& [size, path] : found) out.push_back(path);
    return out;
}

void expectSamePixels(const std::optional<eng::DecodedPixels>& got, const std::string& path) {
    const auto want = eng::decodePngFast(path);
    ASSERT_EQ(got.has_value(), want.has_value()) << path;
    if (!want) return;
    EXPECT_EQ(got->width, want->width) << path;
    EXPECT_EQ(got->height, want->height) << path;
    EXPECT_EQ(got->white, want->white) << path;
    EXPECT_EQ(got->opaque, want->opaque) << path;
    EXPECT_TRUE(got->argb == want->argb) << path;
}

// What is done with each ticket, in turn along the queue.
enum class Use { Take, TakeLast, Drop, Settle };

TEST(PictureDecodePool, EveryTakenTicketGivesTheReadersPixels) {
    const std::vector<std::string> paths = packPictures();
    ASSERT_GT(paths.size(), 100u);
    const std::vector<Use> patterns[] = {
        {Use::Take},                            // in queue order
        {Use::TakeLast},                        // the last queued first, as a build may
        {Use::Take, Use::Drop, Use::Settle},    // some given up
        {Use::Drop, Use::Drop, Use::TakeLast},  // most given up
    };
    for (const auto& pattern : patterns) {
        std::vector<eng::DecodeTicket> tickets = eng::decodeOnPool(paths);
        ASSERT_EQ(tickets.size(), paths.size());
        std::vector<std::pair<size_t, Use>> order;
        for (size_t i = 0; i < tickets.size(); ++i)
            order.emplace_back(i, pattern[i % pattern.size()]);
        if (pattern.front() == Use::TakeLast || pattern.back() == Use::TakeLast) {
            std::reverse(order.begin(), order.end());
        }
        for (const auto& [i, use] : order) {
            switch (use) {
                case Use::Take:
                case Use::TakeLast:
                    expectSamePixels(tickets[i].take(), paths[i]);
                    break;
                case Use::Drop:
                    tickets[i] = eng::DecodeTicket(nullptr);
                    break;
                case Use::Settle:
                    tickets[i].settle();
                    break;
            }
        }
    }
}

// Tickets given up while the workers still have most of them queued: the pool goes on
// with the next batch, and its pictures come out right.
TEST(PictureDecodePool, TicketsGivenUpDoNotHoldUpTheNextBatch) {
    const std::vector<std::string> paths = packPictures();
    for (int round = 0; round < 5; ++round) {
        { auto abandoned = eng::decodeOnPool(paths); }
        auto tickets = eng::decodeOnPool({paths.front(), paths.back()});
        expectSamePixels(tickets[1].take(), paths.back());
        expectSamePixels(tickets[0].take(), paths.front());
    }
}

}  // namespace

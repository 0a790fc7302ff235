// The pictures a scene file names (its nested files' too) decode on the decode pool
// while its nodes are built; the nodes get the same pictures, and a missing or
// undecodable one is logged with the same lines in the same order, as when every
// picture decoded on the main thread through SDL2_image.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/render/texture.h"
#include "tests/engine/scenefile/scenefile_test_support.h"

namespace {

class ScenePicturesTest : public test::SceneFileTest {
  protected:
    struct Load {
        std::vector<std::string> logs;
        std::map<std::string, std::vector<uint32_t>> pixels;  // by node name
    };
    Load load(eng::PictureDecoding way) {
        eng::textureCache().removeAll();
        eng::textureCache().setDecoding(way);
        // Setting the root again forgets which missing files were reported.
        eng::assetPaths().setRoot(eng::assetPaths().root());
        logs.clear();
        Load out;
        // Twice: the second load finds the nested file parsed, and its pictures go to
        // the pool with the outer file's.
        for (int pass = 0; pass < 2; ++pass) {
            eng::textureCache().removeAll();
            auto root = eng::loadSceneFile("pictures.csb");
            EXPECT_TRUE(root);
            if (!root) break;
            for (const char* name : {"bg", "missing", "damaged", "girl", "boy", "suitcase"}) {
                auto* sprite = dynamic_cast<eng::Sprite*>(root->getChildByName(name));
                if (!sprite) sprite = dynamic_cast<eng::Sprite*>(findDeep(*root, name));
                EXPECT_TRUE(sprite) << name;
                if (!sprite) continue;
                const auto& texture = sprite->texture();
                out.pixels[name] =
                    texture ? std::vector<uint32_t>(
                                  texture->pixels(),
                                  texture->pixels() +
                                      static_cast<size_t>(texture->width()) * texture->height())
                            : std::vector<uint32_t>{};
            }
        }
        out.logs = logs;
        eng::textureCache().setDecoding(eng::PictureDecoding::Pooled);
        eng::textureCache().removeAll();
        return out;
    }
    static eng::Node* findDeep(eng::Node& node, const std::string& name) {
        for (const auto& child : node.children()) {
            if (child->name() == name) return child.get();
            if (auto* found = findDeep(*child, name)) return found;
        }
        return nullptr;
    }
};

TEST_F(ScenePicturesTest, PoolGivesTheSamePicturesAndLogLinesAsTheMainThread) {
    Load before = load(eng::PictureDecoding::OneThreadSdlImage);
    Load after = load(eng::PictureDecoding::Pooled);
    EXPECT_EQ(after.logs, before.logs);
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_FALSE(after.pixels["bg"].empty());
    EXPECT_TRUE(after.pixels["missing"].empty());
    EXPECT_TRUE(after.pixels["damaged"].empty());
    ASSERT_FALSE(before.logs.empty());
}

TEST_F(ScenePicturesTest, NothingPrefetchedIsLeftOverAfterTheLoad) {
    eng::textureCache().removeAll();
    auto root = eng::loadSceneFile("pictures.csb");
    ASSERT_TRUE(root);
    // What the nodes did not take is gone; what they took is in the cache as always.
    EXPECT_TRUE(eng::textureCache().contains("packing/bg.png"));
    EXPECT_TRUE(eng::textureCache().contains("packing/item2.png"));
    EXPECT_FALSE(eng::textureCache().contains("render/nowhere.png"));
    root.reset();
    eng::textureCache().removeUnused();
    EXPECT_EQ(eng::textureCache().size(), 0u);
}

// The frame set-up starts a file's pictures ahead of its load; the load then gives what
// it gives without that. A file not read yet is left alone, so its faults are still
// logged by its load, in the load's place.
TEST_F(ScenePicturesTest, PicturesOfAFileReadBeforeDecodeAheadOfItsLoad) {
    Load plain = load(eng::PictureDecoding::Pooled);
    eng::textureCache().removeAll();
    logs.clear();
    eng::assetPaths().setRoot(eng::assetPaths().root());
    eng::textureCache().prefetch(eng::sceneFilePictures("pictures.csb"));
    EXPECT_TRUE(eng::textureCache().onTheWay("packing/bg.png"));
    EXPECT_TRUE(logs.empty());
    auto root = eng::loadSceneFile("pictures.csb");
    ASSERT_TRUE(root);
    auto* bg = dynamic_cast<eng::Sprite*>(root->getChildByName("bg"));
    ASSERT_TRUE(bg && bg->texture());
    const auto& t = *bg->texture();
    EXPECT_EQ(
        std::vector<uint32_t>(t.pixels(), t.pixels() + static_cast<size_t>(t.width()) * t.height()),
        plain.pixels["bg"]);
    EXPECT_EQ(logsAbout("texture: cannot decode"), 1);  // the damaged one, as always
    EXPECT_FALSE(eng::textureCache().onTheWay("packing/bg.png"));

    logs.clear();
    EXPECT_TRUE(eng::sceneFilePictures("broken.csb").empty());
    EXPECT_TRUE(eng::sceneFilePictures("nowhere.csb").empty());
    EXPECT_TRUE(logs.empty());
    EXPECT_FALSE(eng::loadSceneFile("broken.csb"));
    EXPECT_EQ(logs.size(), 1u);
}

// A file's list names each picture once, in tree order, its nested file's too once that
// file has been read: a list taken before the nested file was read is not kept as the
// file's list for good.
TEST_F(ScenePicturesTest, AFilesPicturesNameItsNestedFilesOnceTheyAreRead) {
    const std::vector<std::string> outer = {"packing/bg.png",    "render/nowhere.png",
                                            "not_really.png",    "packing/item0.png",
                                            "packing/item1.png", "packing/item2.png"};
    std::vector<std::string> all = outer;
    for (const char* p : {"packing/girl.png", "packing/boy.png", "packing/suitcase.png"}) {
        all.push_back(p);
    }
    struct Case {
        const char* file;
        const char* readFirst;  // loaded before the list is asked for
        std::vector<std::string> pictures;
    };
    const Case cases[] = {
        {"pictures.csb", nullptr, {}},
        {"pictures.csb", "pictures_inner.csb", {}},  // the outer file not read yet
        {"pictures.csb", "pictures.csb", all},
        {"self_nesting.csb", "self_nesting.csb", {}},
    };
    for (const Case& c : cases) {
        eng::clearSceneFileCache();
        if (c.readFirst) (void)eng::loadSceneFile(c.readFirst);
        EXPECT_EQ(eng::sceneFilePictures(c.file), c.pictures) << c.file << " after " << c.readFirst;
    }

    // The outer file read alone first: its list waits for the nested one.
    eng::clearSceneFileCache();
    (void)eng::loadTimeline("pictures.csb");
    EXPECT_EQ(eng::sceneFilePictures("pictures.csb"), outer);
    (void)eng::loadTimeline("pictures_inner.csb");
    EXPECT_EQ(eng::sceneFilePictures("pictures.csb"), all);
    eng::textureCache().removeAll();
}

}  // namespace

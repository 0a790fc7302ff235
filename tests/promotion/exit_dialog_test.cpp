// The exit dialog both owners hold: plain, then tiled from what is stored, and the one
// thing the owners choose differently, what a stored "NULL" sheet makes of it.
#include "promotion/exit_dialog.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/platform/settings_store.h"
#include "tests/support/game_fixture.h"

namespace {

class ExitDialogTest : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        owner = eng::Node::create();
        scene->addChild(owner);
    }
    std::shared_ptr<eng::Node> owner;
};

struct NullSheetCase {
    const char* name;
    ExitDialog::NullSheet rule;
    ExitDialog::Tiled result;
    bool tiles;  // the tiled dialog is the one shown
};

class NullSheet : public ExitDialogTest, public ::testing::WithParamInterface<NullSheetCase> {};

TEST_P(NullSheet, DecidesWhetherTheTiledDialogIsShown) {
    eng::settings().setString("exitImagePath", "NULL");
    ExitDialog dialog(*owner, {"exit dialog", GetParam().rule});
    ASSERT_TRUE(dialog.buildPlain());
    eng::Node* plain = dialog.root();
    EXPECT_FALSE(dialog.hasTiles());
    EXPECT_EQ(dialog.buildTiled(false), GetParam().result);
    EXPECT_EQ(dialog.hasTiles(), GetParam().tiles);
    EXPECT_EQ(dialog.root() == plain, !GetParam().tiles);
    // Only the dialog shown is in the owner, but a kept-back tiled one stays hidden there.
    EXPECT_EQ(owner->children().size(), GetParam().tiles ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NullSheet,
    ::testing::Values(NullSheetCase{"TilesUnpainted", ExitDialog::NullSheet::TilesUnpainted,
                                    ExitDialog::Tiled::Shown, true},
                      NullSheetCase{"KeepPlain", ExitDialog::NullSheet::KeepPlain,
                                    ExitDialog::Tiled::KeptPlain, false}),
    [](const ::testing::TestParamInfo<NullSheetCase>& c) { return std::string(c.param.name); });

TEST_F(ExitDialogTest, ATiledDialogThatArrivesWhileOpenWaitsForTheNextOpening) {
    ExitDialog dialog(*owner, {"exit dialog", ExitDialog::NullSheet::TilesUnpainted});
    ASSERT_TRUE(dialog.buildPlain());
    eng::Node* plain = dialog.root();
    EXPECT_EQ(dialog.buildTiled(true), ExitDialog::Tiled::Waiting);
    EXPECT_EQ(dialog.root(), plain) << "the player is answering the plain one";
    dialog.prepareOpening();
    EXPECT_NE(dialog.root(), plain);
    EXPECT_TRUE(dialog.hasTiles());
    EXPECT_EQ(owner->children().size(), 1u) << "the plain one went";
}

}  // namespace

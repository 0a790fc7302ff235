// The coin basket, the flying coin and the level and score pop-ups.
#include "components/coins.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/action/action.h"
#include "engine/core/label.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/settings_store.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"

namespace {

// The names below are joined to this by plain concatenation, so it must keep its trailing slash.
constexpr const char* kAssetPrefix = "coins/";
// Under the prefix.
constexpr const char* kBasketImage = "basket/basket.png";
constexpr const char* kBarImage = "basket/bar.png";
constexpr const char* kPopupImage = "popup.png";
constexpr const char* kLevelImage = "text/level.png";
constexpr const char* kCompleteImage = "text/complete.png";
constexpr const char* kCongratsImage = "text/congrats.png";
constexpr const char* kYouEarnImage = "text/youEarn.png";
constexpr const char* kCountSheet = "text/countPlist.plist";
// Listed only for pictures(); the set-up itself names the plist.
constexpr const char* kCountSheetImage = "text/countPlist.png";  // the sheet's picture
constexpr const char* kTotalKey = "totalCoins";
constexpr const char* kLevelKey = "currentLevel";
constexpr int kDefaultTotal = 20;

constexpr float kBasketDrop = 80;  // points below the top edge
constexpr float kBasketScale = 0.6f;
// In the basket's own coordinates, since the bar is its child and moves and scales with it.
constexpr eng::Vec2 kBarPosition{76.5f, 11.5f};
constexpr float kPopupRestScale = 0.9f;
constexpr float kCongratsScale = 0.8078f;
constexpr float kLabelFontSize = 18;

constexpr float kPopupIn = 0.4f;    // seconds, pop-up and its texts fading in
constexpr float kPopupOut = 0.3f;   // seconds, fading out
constexpr float kSecondOut = 0.4f;  // seconds, the level's second digit fading out
constexpr float kPopupHold = 3.5f;  // seconds fully shown
constexpr float kCoinFlight = 1.5f;
constexpr float kCoinFadeIn = 0.1f;
constexpr float kCoinFadeOut = 0.3f;
constexpr float kCoinFrameTime = 0.05f;  // seconds per frame of the spin
constexpr int kCoinFrames = 6;
constexpr float kCoinStartRotation = 90;
constexpr float kCoinStartScale = 0.7f;

constexpr float kLevelCaptionShift = 10;  // points right for a one-digit level
constexpr float kLevelDigitShift = 20;
constexpr float kCoinDigitShift = 30;  // points right for a two-digit total
constexpr int kMaxShownTotal = 999;
constexpr int kMaxShownLevel = 99;

// Most significant first.
std::vector<int> digitsOf(int v) {
    // A negative value counts as 0, so the result has at least one digit and callers may read the
    // first without a check: 407 gives 4, 0, 7 and 0 gives a single 0.
    std::string s = std::to_string(std::max(v, 0));
    std::vector<int> out;
    for (char c : s) out.push_back(c - '0');
    return out;
}

void fade(eng::Node* n, bool in, float t) {
    // levelCompleted() passes null for the second digit of a one-digit level.
    if (!n) return;
    n->runAction(in ? eng::easeCubicInOut(eng::fadeIn(t)) : eng::easeCubicOut(eng::fadeOut(t)));
}

}  // namespace

// Must be kept in step with init(): a picture added there belongs in this list too. The flying
// coin's sheet is not listed, because updateCoins() loads it when coins are paid.
std::vector<std::string> Coins::pictures() {
    std::vector<std::string> out;
    for (const char* p : {kBasketImage, kBarImage, kPopupImage, kLevelImage, kCompleteImage,
                          kCongratsImage, kYouEarnImage, kCountSheetImage}) {
        out.push_back(std::string(kAssetPrefix) + p);
    }
    return out;
}

// The pointer owns the layer before init() runs, so a failed set-up frees it on return.
std::shared_ptr<Coins> Coins::createCoins() {
    std::shared_ptr<Coins> layer(new (std::nothrow) Coins());
    if (!layer || !layer->init()) return nullptr;
    return layer;
}

// Both caches are shared with the rest of the game, so code that looks up a frame by name after a
// Coins layer has gone must add its sheet again.
Coins::~Coins() {
    eng::spriteFrameCache().removeAll();
    eng::textureCache().removeAll();
}

// The path is relative to assetPrefix_, which init() therefore sets before its first call here.
// The parent takes ownership; the raw pointer is read before the move empties the shared one, and
// is good for as long as the parent keeps the child.
eng::Sprite* Coins::addImage(eng::Node* parent, const std::string& path, eng::Vec2 pos, int z) {
    auto sprite = eng::Sprite::create(assetPrefix_ + path);
    sprite->setPosition(pos);
    eng::Sprite* raw = sprite.get();
    parent->addChild(std::move(sprite), z);
    return raw;
}

bool Coins::init() {
    if (!eng::Layer::init()) return false;
    // 1. Sizes and prefixes.
    visibleSize_ = eng::director().visibleSize();
    const float W = visibleSize_.width, H = visibleSize_.height;
    assetPrefix_ = kAssetPrefix;
    soundPrefix_ = assetPrefix_ + "sounds/";

    // 2-4. Basket with its bar, and the pop-up panel.
    basket_ = addImage(this, kBasketImage, {W * 0.5f, H - kBasketDrop}, 1);
    basket_->setScale(kBasketScale);
    bar_ = addImage(basket_, kBarImage, kBarPosition, 1);
    popup_ = addImage(this, kPopupImage, {W * 0.5f, H * 0.5f}, 2);
    // Captions and digits are children of the panel, so they are laid out in its own size and its
    // scaling carries them along.
    const float w = popup_->contentSize().width, h = popup_->contentSize().height;

    // 5-6. Captions, all transparent; the panel too, a little small.
    levelCaption_ = addImage(popup_, kLevelImage, {w * 0.5f - 42, h * 0.5f + 30}, 2);
    completeCaption_ = addImage(popup_, kCompleteImage, {w * 0.5f, h * 0.5f - 32}, 2);
    congratsCaption_ = addImage(popup_, kCongratsImage, {w * 0.5f, h * 0.5f + 46}, 2);
    congratsCaption_->setScale(kCongratsScale);
    youEarnCaption_ = addImage(popup_, kYouEarnImage, {w * 0.5f, h * 0.5f}, 2);
    popup_->setOpacity(0);
    popup_->setScale(kPopupRestScale);
    // The captions and digits get fades of their own, so one panel can show either the level texts
    // or the score texts while the others stay transparent.
    for (eng::Sprite* s : {levelCaption_, completeCaption_, congratsCaption_, youEarnCaption_}) {
        s->setOpacity(0);
    }

    // 7. Level and coins from the settings.
    auto& store = eng::settings();
    long long storedLevel = store.getInt(kLevelKey, 0);
    // Each set-up moves on to the next level: a stored 4 becomes 5 and is written back, and a
    // missing entry gives level 1. The clamp is applied to the wide value before the cast, so an
    // odd stored number cannot overflow the int.
    currentLevel_ = static_cast<int>(std::clamp<long long>(storedLevel, 0, 1 << 20)) + 1;
    store.setInt(kLevelKey, currentLevel_);
    // The same clamp before narrowing. Writing the result back stores the default of 20 on a first
    // run and replaces a value that was out of range.
    totalCoins_ =
        static_cast<int>(std::clamp<long long>(store.getInt(kTotalKey, kDefaultTotal), 0, 1 << 30));
    store.setInt(kTotalKey, totalCoins_);
    // Counts the coins of this layer only, so it starts at zero and is not stored.
    sceneCoins_ = 0;

    // 8. The total on the bar.
    auto label = eng::Label::create(std::to_string(totalCoins_),
                                    assetPrefix_ + "fonts/ARLRDBD_0.TTF", kLabelFontSize);
    label->setHorizontalAlignment(eng::TextHAlign::Left);
    label->setVerticalAlignment(eng::TextVAlign::Top);
    label->setPosition(bar_->contentSize().width * 0.5f - 5, bar_->contentSize().height * 0.5f + 4);
    label->setTextColor({0, 0, 0, 255});
    totalLabel_ = label.get();
    bar_->addChild(std::move(label));

    // 9-10. Digit sprites, one per place and value.
    eng::spriteFrameCache().addSheet(assetPrefix_ + kCountSheet);
    levelPlaces_ = {eng::Vec2{248, 235}, eng::Vec2{293, 235}};
    coinPlaces_ = {eng::Vec2{w * 0.5f - 51, h * 0.5f - 65}, eng::Vec2{w * 0.5f, h * 0.5f - 65},
                   eng::Vec2{w * 0.5f + 50, h * 0.5f - 65}};
    // Ten values in five places make 50 sprites, created once, so showing a number later takes
    // only fades. They share depth 2 with the captions, above the burst at depth 1.
    for (int d = 0; d < 10; ++d) {
        auto make = [&](eng::Vec2 pos) {
            auto s = eng::Sprite::createWithSpriteFrameName("c" + std::to_string(d) + ".png");
            s->setPosition(pos);
            s->setOpacity(0);
            eng::Sprite* raw = s.get();
            popup_->addChild(std::move(s), 2);
            return raw;
        };
        for (int p = 0; p < kLevelPlaces; ++p) levelDigits_[p][d] = make(levelPlaces_[p]);
        for (int p = 0; p < kCoinPlaces; ++p) coinDigits_[p][d] = make(coinPlaces_[p]);
    }

    // 11-12. The burst behind the texts, and the times.
    auto burst = eng::ParticleSystem::create(assetPrefix_ + "complition.plist");
    burst->setPosition(w * 0.5f, h * 0.5f);
    particles_ = burst.get();
    popup_->addChild(std::move(burst), 1);
    // The burst stays stopped until a pop-up restarts it with resetSystem().
    particles_->stopSystem();
    popupHold_ = kPopupHold;
    coinFlight_ = kCoinFlight;
    return true;
}

// The level is stored as given, and init() adds one to what it reads, so after setLevel(5) the
// next layer made starts at level 6.
void Coins::setLevel(int level) {
    currentLevel_ = level;
    eng::settings().setInt(kLevelKey, level);
}

void Coins::setBucketPosition(eng::Vec2 p) {
    basket_->setPosition(p);
}

// Settings and label both take the clamped value, so they agree with the field: -5 stores and
// prints 0. The label must exist, so init() has to have run.
void Coins::setTotalCoins(int v) {
    totalCoins_ = std::max(v, 0);
    eng::settings().setInt(kTotalKey, totalCoins_);
    totalLabel_->setString(std::to_string(totalCoins_));
}

void Coins::setSceneCoins(int v) {
    sceneCoins_ = std::max(v, 0);
}

void Coins::updateCoins(int n) {
    // Both counts change before the animation begins, so the payment stands even if the scene is
    // left while the coin is flying. Each is clamped by its own setter.
    setSceneCoins(sceneCoins_ + n);
    setTotalCoins(totalCoins_ + n);

    auto& frames = eng::spriteFrameCache();
    // Added on every payment, because the landing of an earlier coin empties the frame cache.
    frames.addSheet(assetPrefix_ + "coins/coinPlist.plist");
    std::vector<std::shared_ptr<eng::SpriteFrame>> spin;
    for (int i = 0; i < kCoinFrames; ++i) {
        // A frame that is missing from the sheet is skipped, which shortens the spin; with none
        // found no spin is run.
        if (auto f = frames.find(std::to_string(i) + ".png")) spin.push_back(f);
    }
    auto coin = eng::Sprite::createWithSpriteFrameName("0.png");
    eng::Sprite* c = coin.get();
    addChild(std::move(coin), 2);
    if (!spin.empty()) c->runAction(eng::forever(eng::animate(spin, kCoinFrameTime)));

    unsigned int sound = playEffect(soundPrefix_ + "coins.mp3", false);
    c->setRotation(kCoinStartRotation);
    c->setScale(kCoinStartScale);
    c->setOpacity(0);
    c->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 0.5f);
    // The basket's position is read now, so a basket moved during the flight does not change where
    // this coin lands. The spin runs beside this sequence as a separate action.
    c->runAction(eng::sequence(
        {eng::fadeIn(kCoinFadeIn),
         eng::easeElasticInOut(eng::moveTo(coinFlight_, basket_->position()), coinFlight_),
         eng::fadeOut(kCoinFadeOut), eng::call([c, sound] {
             stopEffect(sound);
             eng::spriteFrameCache().removeAll();
             // Ends the spin, which repeats forever. It comes last because the sequence making
             // this call is itself one of the coin's actions.
             c->stopAllActions();
         })}));
}

void Coins::levelCompleted() {
    // The cap keeps the number within the two level places; level 120 is drawn as 99.
    std::vector<int> digits = digitsOf(std::min(currentLevel_, kMaxShownLevel));
    const bool oneDigit = digits.size() == 1;
    eng::Sprite* first = levelDigits_[0][digits[0]];
    eng::Sprite* second = oneDigit ? nullptr : levelDigits_[1][digits[1]];
    // Shifts are moves by a distance, undone by the opposite move, so a pop-up that
    // starts while another is still up adds to the shift and each undoes its own.
    if (oneDigit) {
        // A one-digit level leaves the second place empty, so the caption moves 10 points and the
        // digit 20 to the right. Level 7 is shifted like this, level 12 is not.
        levelCaption_->setPositionX(levelCaption_->positionX() + kLevelCaptionShift);
        first->setPositionX(first->positionX() + kLevelDigitShift);
    }
    // Copied now, so a later setLevel() does not change the sound of this pop-up. It is the
    // uncapped level: 120 asks for 120.mp3 although the digits show 99.
    const int level = currentLevel_;
    auto showTexts = eng::call([this, first, second, level] {
        playEffect(soundPrefix_ + std::to_string(level) + ".mp3", false);
        for (eng::Node* n :
             {static_cast<eng::Node*>(levelCaption_), static_cast<eng::Node*>(completeCaption_),
              static_cast<eng::Node*>(first), static_cast<eng::Node*>(second)}) {
            fade(n, true, kPopupIn);
        }
    });
    auto hideTexts = eng::call([this, first, second] {
        fade(first, false, kPopupOut);
        fade(levelCaption_, false, kPopupOut);
        fade(completeCaption_, false, kPopupOut);
        particles_->stopSystem();
        if (!second) {
            // The shift is undone after 0.4 s, when the 0.3 s fade is over, so the texts do not
            // jump while still visible. The digit is captured, so the same sprite is moved back
            // even if the level has changed since.
            runAction(eng::sequence({eng::delay(kSecondOut), eng::call([this, first] {
                                         levelCaption_->setPositionX(levelCaption_->positionX() -
                                                                     kLevelCaptionShift);
                                         first->setPositionX(first->positionX() - kLevelDigitShift);
                                     })}));
        } else {
            second->runAction(eng::easeCubicInOut(eng::fadeOut(kSecondOut)));
        }
    });
    // Runs 4.2 s in all: 0.4 in, 3.5 held, 0.3 out. The texts start fading together with the
    // panel, while the burst waits until the panel is fully in.
    popup_->runAction(eng::sequence(
        {eng::spawn({eng::easeCubicInOut(eng::fadeIn(kPopupIn)),
                     eng::easeCubicInOut(eng::scaleTo(kPopupIn, 1.0f)), showTexts}),
         eng::call([this] { particles_->resetSystem(); }), eng::delay(popupHold_),
         eng::spawn({eng::easeCubicOut(eng::fadeOut(kPopupOut)),
                     eng::easeCubicOut(eng::scaleTo(kPopupOut, kPopupRestScale)), hideTexts})}));
}

void Coins::showScore() {
    // The cap limits the number to three digits, as many as there are rows in coinDigits_.
    std::vector<int> digits = digitsOf(std::min(totalCoins_, kMaxShownTotal));
    // The places used, left to right, and whether they sit shifted for two digits.
    std::vector<eng::Sprite*> shown;
    const bool shifted = digits.size() == 2;
    if (digits.size() == 1) {
        // Index 1 is the middle place; the loop below would put a lone digit in the left one.
        shown.push_back(coinDigits_[1][digits[0]]);
    } else {
        for (size_t i = 0; i < digits.size(); ++i) shown.push_back(coinDigits_[i][digits[i]]);
    }
    // A move by 30, undone by the opposite move (see levelCompleted).
    if (shifted) {
        for (eng::Sprite* s : shown) s->setPositionX(s->positionX() + kCoinDigitShift);
    }
    // The list is copied into both steps, so this pop-up hides and moves back the digits it
    // showed, even if the total changes in between.
    auto showTexts = eng::call([this, shown] {
        for (eng::Sprite* s : shown) fade(s, true, kPopupIn);
        fade(congratsCaption_, true, kPopupIn);
        fade(youEarnCaption_, true, kPopupIn);
    });
    auto hideTexts = eng::call([this, shown, shifted] {
        for (eng::Sprite* s : shown) fade(s, false, kPopupOut);
        if (shifted) {
            // Waits as long as the fade-out takes, so the digits move back once they are
            // transparent.
            runAction(eng::sequence({eng::delay(kPopupOut), eng::call([shown] {
                                         for (eng::Sprite* s : shown) {
                                             s->setPositionX(s->positionX() - kCoinDigitShift);
                                         }
                                     })}));
        }
        fade(congratsCaption_, false, kPopupOut);
        fade(youEarnCaption_, false, kPopupOut);
        particles_->stopSystem();
    });
    // The same 4.2 s course as the level pop-up, on the same panel and burst.
    popup_->runAction(eng::sequence(
        {eng::spawn({eng::easeCubicInOut(eng::fadeIn(kPopupIn)),
                     eng::easeCubicInOut(eng::scaleTo(kPopupIn, 1.0f)), showTexts}),
         eng::call([this] { particles_->resetSystem(); }), eng::delay(popupHold_),
         eng::spawn({eng::easeCubicOut(eng::fadeOut(kPopupOut)),
                     eng::easeCubicOut(eng::scaleTo(kPopupOut, kPopupRestScale)), hideTexts})}));
}

// The level is read when the delay ends, so a setLevel() made during the wait decides what is
// shown.
void Coins::levelCompleted(float delay) {
    runAction(eng::sequence({eng::delay(delay), eng::call([this] { levelCompleted(); })}));
}

// As above, the total shown is the one held when the delay ends, including coins paid meanwhile.
void Coins::showScore(float delay) {
    runAction(eng::sequence({eng::delay(delay), eng::call([this] { showScore(); })}));
}

// The phone's side of the game's message bridge, in the page: the static method
// "RecieveCppMessage" the game sends its JSON messages to, and the game's entry point
// through which this side answers. It plays the desktop stand-in's part message for
// message and frame for frame (the banner loaded and answered after BANNER_ANSWER_FRAMES;
// interstitials ready after AD_READY_FRAMES, shown for the interstitial time taking every
// touch, then "onCloseReturn"; "savePhoto" copies the picture into the gallery folder), and
// traces what it does through the game's trace, so a run in the page writes the desktop
// program's trace. What only a browser does: the saved photo is offered as a download.
"use strict";

const voyagePhone = (() => {
  const BANNER_ANSWER_FRAMES = 10;
  const AD_READY_FRAMES = 15;
  const PHOTO_FILE = "GalleryImageName.png";
  const GALLERY_FOLDER = "gallery";

  let bannerHeight = 100;
  let noBanner = false;
  let interstitialSeconds = 3;
  let bannerLoaded = false;
  let bannerShown = false;
  let interstitialUp = false;
  let timers = [];

  // The game calls this side from its frame loop, so ccall (for the string arguments) runs
  // as an ordinary call here.
  const call = (name, ret, types, args) => Module.ccall(name, ret, types, args);
  const frame = () => Module._voyage_phone_frame();
  const log = (text) => call("voyage_phone_log", null, ["string"], [text]);

  // A trace field's value as the game's trace writes it: a real keeps its decimal point.
  const real = (v) => ({ real: v });
  const encode = (v) =>
    v && typeof v === "object" && "real" in v
      ? Number.isInteger(v.real) ? v.real.toFixed(1) : String(v.real)
      : JSON.stringify(v);
  const trace = (kind, ...fields) => {
    const pairs = "[" + fields.map(([k, v]) => "[" + JSON.stringify(k) + "," + encode(v) + "]").join(",") + "]";
    call("voyage_phone_trace", null, ["string", "string"], [kind, pairs]);
  };

  const after = (frames, fire) => timers.push({ due: frame() + Math.max(frames, 0), fire });

  const answer = (name, bundleid) => {
    const msg = { calling_method_name: name };
    if (bundleid !== undefined) msg.calling_method_params = { bundleid };
    deliver(JSON.stringify(msg));
  };

  // Hands one text to the game as this side's answer.
  const deliver = (text) => {
    trace("recv", ["json", text]);
    call("voyage_phone_answer", null, ["string"], [text]);
  };

  const setBanner = (visible) => {
    if (visible === bannerShown) return;
    bannerShown = visible;
    trace("banner", ["visible", visible], ["height", bannerHeight]);
  };

  const showInterstitial = () => {
    if (interstitialUp) {
      log("phone side: an interstitial is already showing; loadAdMobInterstitial ignored");
      return;
    }
    interstitialUp = true;
    trace("interstitial", ["state", "shown"], ["seconds", real(interstitialSeconds)]);
    const interval = Module._voyage_phone_frame_interval();
    const frames = Math.round(Math.max(0, interstitialSeconds) / (interval > 0 ? interval : 1));
    after(frames, () => {
      interstitialUp = false;
      trace("interstitial", ["state", "closed"]);
      answer("onCloseReturn");
    });
  };

  // The number of "photo-NNNN.png", or 0 for any other name.
  const photoNumber = (name) => {
    const m = /^photo-(\d+)\.png$/.exec(name);
    return m && m[1].length <= 12 ? Number(m[1]) : 0;
  };

  const savePhoto = () => {
    const dir = call("voyage_phone_writable_directory", "string", [], []);
    const source = dir + PHOTO_FILE;
    let bytes;
    try {
      bytes = FS.readFile(source);
    } catch (e) {
      log("phone side: savePhoto: no " + PHOTO_FILE + " in " + dir + ", nothing saved");
      trace("photo_saved", ["source", source], ["ok", false]);
      return;
    }
    const gallery = dir + GALLERY_FOLDER;
    let last = 0;
    try {
      if (!FS.analyzePath(gallery).exists) FS.mkdir(gallery);
      for (const name of FS.readdir(gallery)) last = Math.max(last, photoNumber(name));
    } catch (e) {
      // An unreadable gallery starts at number 1; the write below reports a failure.
    }
    const name = "photo-" + String(last + 1).padStart(4, "0") + ".png";
    const target = gallery + "/" + name;
    // Written under a temporary name first, so the gallery never holds half a picture.
    const staging = target + ".tmp";
    let ok = true;
    try {
      FS.writeFile(staging, bytes);
      FS.rename(staging, target);
    } catch (e) {
      ok = false;
      try { FS.unlink(staging); } catch (ignored) { /* nothing more to tidy */ }
      log("phone side: savePhoto: copying " + source + " to " + target + " failed: " + e);
    }
    trace("photo_saved", ["source", source], ["path", target], ["ok", ok]);
    if (ok && typeof voyagePage !== "undefined") voyagePage.offerDownload(name, bytes);
  };

  return {
    install(height, withoutBanner, adSeconds) {
      bannerHeight = height;
      noBanner = withoutBanner;
      interstitialSeconds = adSeconds;
      bannerLoaded = false;
      bannerShown = false;
      interstitialUp = false;
      timers = [];
    },

    // The platform method the game sends every message to.
    receive(text) {
      trace("send", ["json", text]);
      let doc;
      try {
        doc = JSON.parse(text);
      } catch (e) {
        log("phone side: malformed JSON: " + e.message + ": " + text);
        return;
      }
      const name = doc && typeof doc === "object" && !Array.isArray(doc) ? doc.calling_method_name : undefined;
      if (typeof name !== "string") {
        log('phone side: message without a "calling_method_name" string: ' + text);
        return;
      }
      switch (name) {
        case "loadAdMobBanner": {
          if (noBanner) {
            log("phone side: no banner (--no-banner), loadAdMobBanner not answered");
            return;
          }
          const height = String(bannerHeight);
          after(BANNER_ANSWER_FRAMES, () => {
            // A loaded banner comes up at once, as on the phone; the game's answer
            // handling hides it until a scene has made room for it.
            bannerLoaded = true;
            setBanner(true);
            answer("returnFromBanner", height);
          });
          break;
        }
        case "showAd":
          if (bannerLoaded) setBanner(true);
          else log("phone side: showAd before a banner has loaded: nothing to show");
          break;
        case "hideAd":
          setBanner(false);
          break;
        case "requestAdMobInterstitial":
          after(AD_READY_FRAMES, () => answer("returnFromAD"));
          break;
        case "loadAdMobInterstitial":
          showInterstitial();
          break;
        case "savePhoto":
          savePhoto();
          break;
        default:
          log('phone side: unknown message "' + name + '" ignored');
      }
    },

    // Between frames: the answers now due, in the order they were queued. Firing may queue
    // new ones (the game answers an answer), so the due ones are taken out first.
    endFrame() {
      const now = frame();
      const due = timers.filter((t) => t.due <= now);
      timers = timers.filter((t) => t.due > now);
      for (const t of due) t.fire();
    },

    deliver,
    takesTouches: () => interstitialUp,
    bannerVisible: () => bannerShown,
    interstitialShowing: () => interstitialUp,
  };
})();

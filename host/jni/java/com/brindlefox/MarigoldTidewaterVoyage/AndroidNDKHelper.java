// The phone's side of the game's message bridge, in Java, as an Android app holds it: the
// static method "RecieveCppMessage" the game sends its JSON messages to, and the native
// entry point CPPNativeCallHandler through which this side answers. It plays the desktop
// stand-in's part (host/phone_side.h) message for message and frame for frame: the banner
// (loaded and answered after BANNER_ANSWER_FRAMES), interstitials (ready after
// AD_READY_FRAMES; shown for the interstitial time, taking every touch, then
// "onCloseReturn") and "savePhoto" (the picture copied into the gallery folder). What it
// does is traced through the game's trace, so a run here writes the same trace as the
// desktop program.
//
// Threads: everything here but the shutdown hook runs on the game's frame-loop thread, a
// native thread the JVM did not start (the library attaches it); endFrame() is that
// thread's turn between frames, where a phone's GL thread runs the answers queued for it.
package com.brindlefox.MarigoldTidewaterVoyage;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import java.util.Map;

public final class AndroidNDKHelper {
    static final int BANNER_ANSWER_FRAMES = 10; // frames from the request to the answer
    static final int AD_READY_FRAMES = 15; // frames to "prepare" an interstitial
    static final String PHOTO_FILE = "GalleryImageName.png";
    static final String GALLERY_FOLDER = "gallery";

    private static int bannerHeight = 100; // window pixels
    private static boolean noBanner = false;
    private static double interstitialSeconds = 3;
    private static boolean bannerLoaded = false;
    private static boolean bannerShown = false;
    private static boolean interstitialUp = false;

    private static final class Timer {
        final long dueFrame;
        final Runnable fire;

        Timer(long dueFrame, Runnable fire) {
            this.dueFrame = dueFrame;
            this.fire = fire;
        }
    }

    private static final List<Timer> timers = new ArrayList<>();

    static {
        // The JVM's exit tears down the game's library; its frame thread must end first.
        Runtime.getRuntime().addShutdownHook(new Thread(AndroidNDKHelper::stopGame, "voyage-stop"));
    }

    private AndroidNDKHelper() {}

    // ---- the game's side ----

    // The game's exported entry point: one JSON text for the bridge.
    public static native void CPPNativeCallHandler(String json);

    // Runs the game (the `voyage` options) on a native thread; its exit status.
    // IllegalStateException while another game runs.
    static native int runGame(String[] args);

    // Ends a running game and waits for its frame thread (nothing when none runs).
    static native void stopGame();

    // IllegalArgumentException unless fieldsJson is a list of [key, value] pairs with
    // string keys and plain values.

    static native void nativeTrace(String kind, String fieldsJson);

    static native void nativeLog(String text);

    static native long nativeFrame();

    static native double nativeFrameInterval();

    static native String nativeWritableDirectory();

    // ---- called by the game's library ----

    static void install(int bannerHeightPx, boolean withoutBanner, double adSeconds) {
        bannerHeight = bannerHeightPx;
        noBanner = withoutBanner;
        interstitialSeconds = adSeconds;
        bannerLoaded = false;
        bannerShown = false;
        interstitialUp = false;
        timers.clear();
    }

    // The platform method the game sends every message to.
    public static void RecieveCppMessage(String text) {
        trace("send", Json.field("json", text));
        Object doc;
        try {
            doc = Json.parse(text);
        } catch (IllegalArgumentException e) {
            log("phone side: malformed JSON: " + e.getMessage() + ": " + text);
            return;
        }
        Object nameValue = doc instanceof Map ? ((Map<?, ?>) doc).get("calling_method_name") : null;
        if (!(nameValue instanceof String)) {
            log("phone side: message without a \"calling_method_name\" string: " + text);
            return;
        }
        String name = (String) nameValue;
        switch (name) {
            case "loadAdMobBanner":
                if (noBanner) {
                    log("phone side: no banner (--no-banner), loadAdMobBanner not answered");
                    return;
                }
                String height = Integer.toString(bannerHeight);
                after(BANNER_ANSWER_FRAMES, () -> {
                    // A loaded banner comes up at once, as on the phone; the game's answer
                    // handling hides it until a scene has made room for it.
                    bannerLoaded = true;
                    setBanner(true);
                    answer("returnFromBanner", height);
                });
                break;
            case "showAd":
                if (bannerLoaded) {
                    setBanner(true);
                } else {
                    log("phone side: showAd before a banner has loaded: nothing to show");
                }
                break;
            case "hideAd":
                setBanner(false);
                break;
            case "requestAdMobInterstitial":
                after(AD_READY_FRAMES, () -> answer("returnFromAD", null));
                break;
            case "loadAdMobInterstitial":
                showInterstitial();
                break;
            case "savePhoto":
                savePhoto();
                break;
            default:
                log("phone side: unknown message \"" + name + "\" ignored");
        }
    }

    // Between frames: the answers now due, in the order they were queued. Firing may queue
    // new ones (the game answers an answer), so the due ones are taken out first.
    static void endFrame() {
        long now = nativeFrame();
        List<Timer> due = new ArrayList<>();
        for (Iterator<Timer> it = timers.iterator(); it.hasNext(); ) {
            Timer t = it.next();
            if (t.dueFrame <= now) {
                due.add(t);
                it.remove();
            }
        }
        for (Timer t : due) t.fire.run();
    }

    // Hands one text to the game as this side's answer.
    static void deliver(String text) {
        trace("recv", Json.field("json", text));
        CPPNativeCallHandler(text);
    }

    static boolean takesTouches() {
        return interstitialUp;
    }

    static boolean bannerVisible() {
        return bannerShown;
    }

    static boolean interstitialShowing() {
        return interstitialUp;
    }

    // ---- what this side does ----

    private static void after(int frames, Runnable fire) {
        timers.add(new Timer(nativeFrame() + Math.max(frames, 0), fire));
    }

    private static void answer(String name, String bundleid) {
        StringBuilder msg = new StringBuilder("{\"calling_method_name\":").append(Json.quote(name));
        if (bundleid != null) {
            msg.append(",\"calling_method_params\":{\"bundleid\":")
                    .append(Json.quote(bundleid))
                    .append('}');
        }
        deliver(msg.append('}').toString());
    }

    private static void setBanner(boolean visible) {
        if (visible == bannerShown) return;
        bannerShown = visible;
        trace("banner", Json.field("visible", visible), Json.field("height", bannerHeight));
    }

    private static void showInterstitial() {
        if (interstitialUp) {
            log("phone side: an interstitial is already showing; loadAdMobInterstitial ignored");
            return;
        }
        interstitialUp = true;
        trace("interstitial", Json.field("state", "shown"), Json.field("seconds", interstitialSeconds));
        double interval = nativeFrameInterval();
        int frames = (int) Math.round(Math.max(0.0, interstitialSeconds) / (interval > 0 ? interval : 1));
        after(frames, () -> {
            interstitialUp = false;
            trace("interstitial", Json.field("state", "closed"));
            answer("onCloseReturn", null);
        });
    }

    private static void savePhoto() {
        String dir = nativeWritableDirectory();
        Path source = Paths.get(dir + PHOTO_FILE);
        String sourceText = dir + PHOTO_FILE;
        if (!Files.isRegularFile(source)) {
            log("phone side: savePhoto: no " + PHOTO_FILE + " in " + dir + ", nothing saved");
            trace("photo_saved", Json.field("source", sourceText), Json.field("ok", false));
            return;
        }
        Path gallery = Paths.get(dir + GALLERY_FOLDER);
        long last = 0;
        try {
            Files.createDirectories(gallery);
            try (DirectoryStream<Path> entries = Files.newDirectoryStream(gallery)) {
                for (Path p : entries) last = Math.max(last, photoNumber(p.getFileName().toString()));
            }
        } catch (IOException e) {
            // An unreadable gallery starts at number 1; the copy below reports a failure.
        }
        String name = String.format("photo-%04d.png", last + 1);
        Path target = gallery.resolve(name);
        // Copied under a temporary name first, so the gallery never holds half a picture.
        Path staging = gallery.resolve(name + ".tmp");
        boolean ok = true;
        try {
            Files.copy(source, staging, StandardCopyOption.REPLACE_EXISTING);
            Files.move(staging, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            ok = false;
            try {
                Files.deleteIfExists(staging);
            } catch (IOException ignored) {
                // Nothing more to tidy.
            }
            log("phone side: savePhoto: copying " + sourceText + " to " + target + " failed: " + e.getMessage());
        }
        trace("photo_saved", Json.field("source", sourceText), Json.field("path", target.toString()),
                Json.field("ok", ok));
    }

    // The number of "photo-NNNN.png", or 0 for any other name.
    private static long photoNumber(String name) {
        if (!name.startsWith("photo-") || !name.endsWith(".png")) return 0;
        String digits = name.substring(6, name.length() - 4);
        if (digits.isEmpty() || !digits.chars().allMatch(Character::isDigit)) return 0;
        try {
            return Long.parseLong(digits);
        } catch (NumberFormatException e) {
            return 0;
        }
    }

    private static void trace(String kind, String... fields) {
        nativeTrace(kind, "[" + String.join(",", fields) + "]");
    }

    private static void log(String text) {
        nativeLog(text);
    }
}

// A Java side that lacks what the game calls: no RecieveCppMessage, no bannerVisible, and
// install with another signature. The game must say so once at load and once per method
// at the first call, then play on. Its main loads the library and runs the game:
//
//   AndroidNDKHelper LIBRARY [voyage options]
package com.brindlefox.MarigoldTidewaterVoyage;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public final class AndroidNDKHelper {
    private AndroidNDKHelper() {}

    public static native void CPPNativeCallHandler(String json);

    static native int runGame(String[] args);

    static native void stopGame();

    static native void nativeTrace(String kind, String fieldsJson);

    static native void nativeLog(String text);

    static native long nativeFrame();

    static native double nativeFrameInterval();

    static native String nativeWritableDirectory();

    static void install(int bannerHeightPx) {}

    static void endFrame() {}

    static void deliver(String text) {
        CPPNativeCallHandler(text);
    }

    static boolean takesTouches() {
        return false;
    }

    static boolean interstitialShowing() {
        return false;
    }

    public static void main(String[] args) {
        System.load(new File(args[0]).getAbsolutePath());
        List<String> options = new ArrayList<>(List.of("--headless"));
        options.addAll(Arrays.asList(args).subList(1, args.length));
        System.exit(runGame(options.toArray(new String[0])));
    }
}

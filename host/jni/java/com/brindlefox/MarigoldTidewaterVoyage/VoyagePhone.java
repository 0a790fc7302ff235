// The phone's part of a run through a real JVM: loads the game's JNI library, starts the
// game headless with the placeholder pack (any further `voyage` options as given) and
// exits with its status. AndroidNDKHelper answers the game meanwhile.
//
//   java -cp CLASSES com.brindlefox.MarigoldTidewaterVoyage.VoyagePhone LIBRARY [options]
package com.brindlefox.MarigoldTidewaterVoyage;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public final class VoyagePhone {
    private VoyagePhone() {}

    public static void main(String[] args) {
        if (args.length < 1 || args[0].startsWith("-")) {
            System.err.println("usage: VoyagePhone LIBRARY [voyage options]");
            System.exit(2);
        }
        // System.load takes only an absolute path; a relative one is the working folder's.
        System.load(new File(args[0]).getAbsolutePath());
        List<String> options = new ArrayList<>();
        options.add("--headless");
        options.addAll(Arrays.asList(args).subList(1, args.length));
        int status = AndroidNDKHelper.runGame(options.toArray(new String[0]));
        System.exit(status);
    }
}

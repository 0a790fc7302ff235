// Calls the game's JNI library out of its contract, as a faulty or hurried Java side
// would, and says what came back. One line per probe on standard output; exit status 0
// when every probe was refused or survived as it should.
//
//   ContractProbe LIBRARY trace                     malformed nativeTrace field lists
//   ContractProbe LIBRARY second-game [OPTIONS]     runGame while a game runs
//   ContractProbe LIBRARY exit-while-running [OPTIONS]
//                                                   System.exit while a game runs
// OPTIONS are the game's (`voyage` options; --headless is given).
package com.brindlefox.MarigoldTidewaterVoyage;

import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public final class ContractProbe {
    private static final long WAIT_MS = 20_000;

    private ContractProbe() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 2) {
            System.err.println("usage: ContractProbe LIBRARY trace|second-game|exit-while-running [OPTIONS]");
            System.exit(2);
        }
        System.load(new File(args[0]).getAbsolutePath());
        String[] game = gameArguments(Arrays.copyOfRange(args, 2, args.length));
        switch (args[1]) {
            case "trace":
                System.exit(malformedTraces() ? 0 : 1);
                break;
            case "second-game":
                System.exit(secondGame(game) ? 0 : 1);
                break;
            case "exit-while-running":
                startGame(game);
                waitForFrames();
                System.out.println("exiting while the game runs");
                System.exit(0);
                break;
            default:
                System.err.println("ContractProbe: unknown probe " + args[1]);
                System.exit(2);
        }
    }

    private static String[] gameArguments(String[] extra) {
        List<String> words = new ArrayList<>(List.of("--headless"));
        words.addAll(Arrays.asList(extra));
        return words.toArray(new String[0]);
    }

    private static boolean malformedTraces() {
        String[] refused = {
            "[[\"a\"]]", "[[\"a\",1,2]]", "[[1,2]]", "[\"a\"]", "[[]]", "{\"a\":1}", "not json",
            "[[\"a\",{\"b\":1}]]", "[[\"a\",[1]]]",
        };
        boolean ok = true;
        for (String fields : refused) {
            try {
                AndroidNDKHelper.nativeTrace("probe", fields);
                System.out.println("accepted " + fields);
                ok = false;
            } catch (IllegalArgumentException e) {
                System.out.println("refused " + fields + ": " + e.getMessage());
            }
        }
        try {
            AndroidNDKHelper.nativeTrace("probe", "[[\"a\",1],[\"b\",\"x\"],[\"c\",null]]");
            System.out.println("accepted a well-formed line");
        } catch (IllegalArgumentException e) {
            System.out.println("refused a well-formed line: " + e.getMessage());
            ok = false;
        }
        return ok;
    }

    private static final int[] status = {-1};

    private static Thread startGame(String[] game) {
        Thread t = new Thread(() -> status[0] = AndroidNDKHelper.runGame(game), "first-game");
        t.start();
        return t;
    }

    // Until the game's clock has run a second (or the wait is over).
    private static void waitForFrames() throws InterruptedException {
        long until = System.currentTimeMillis() + WAIT_MS;
        while (AndroidNDKHelper.nativeFrame() < 30 && System.currentTimeMillis() < until) {
            Thread.sleep(5);
        }
    }

    private static boolean secondGame(String[] game) throws InterruptedException {
        Thread first = startGame(game);
        waitForFrames();
        boolean refused = false;
        try {
            int second = AndroidNDKHelper.runGame(game);
            System.out.println("a second game ran, status " + second);
        } catch (IllegalStateException e) {
            refused = true;
            System.out.println("refused a second game: " + e.getMessage());
        }
        first.join();
        System.out.println("the first game ended with status " + status[0]);
        return refused && status[0] == 0;
    }
}

// Starts a Java program from a class loader of its own, as an app's classes are loaded on
// a phone: the folders before "--" are its class path (none of it is on the JVM's own),
// then its main class and arguments.
//
//   java -cp THIS_FOLDER AppLoader FOLDER... -- MAIN_CLASS [ARGUMENTS]

import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.Arrays;

public final class AppLoader {
    private AppLoader() {}

    public static void main(String[] args) throws Throwable {
        int split = Arrays.asList(args).indexOf("--");
        if (split < 1 || split + 1 >= args.length) {
            System.err.println("usage: AppLoader FOLDER... -- MAIN_CLASS [ARGUMENTS]");
            System.exit(2);
        }
        URL[] path = new URL[split];
        for (int i = 0; i < split; ++i) path[i] = new File(args[i]).toURI().toURL();
        // The platform's loader as parent: the system class path (this folder) is not seen.
        ClassLoader app = new URLClassLoader("app", path, ClassLoader.getPlatformClassLoader());
        Thread.currentThread().setContextClassLoader(app);
        Class<?> main = Class.forName(args[split + 1], true, app);
        try {
            main.getMethod("main", String[].class)
                    .invoke(null, (Object) Arrays.copyOfRange(args, split + 2, args.length));
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }
}

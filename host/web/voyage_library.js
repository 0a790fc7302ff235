// JavaScript library of the browser build (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL 2.26's audio code calls these two runtime helpers, which Emscripten 3.1.6 leaves
  // out unless something asks for them: main() calls this once so that they are linked.
  voyage_web_link_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  voyage_web_link_audio_helpers: function () {},

  // fsync starts writing the file's mount (the data folder, IndexedDB) and returns at
  // once. Emscripten's own, under ASYNCIFY, waits for the write by unwinding the stack to
  // the browser; that is only sound on the frame loop's own stack, and a fetch that ends
  // while the loop waits finishes its download (and fsyncs it) from the page's event
  // loop. The page also writes the whole folder every second and when it is left.
  fd_sync__deps: ["$SYSCALLS", "$FS"],
  fd_sync__sig: "ii",
  fd_sync: function (fd) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      var mount = stream.node.mount;
      if (mount.type.syncfs) {
        mount.type.syncfs(mount, false, function (failure) {
          if (failure) err("voyage: the data folder could not be written to IndexedDB: " + failure);
        });
      }
      return 0;
    } catch (e) {
      if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});

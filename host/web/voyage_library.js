// JavaScript library of the browser build (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL 2.26's audio code calls these two runtime helpers, which Emscripten 3.1.6 leaves
  // out unless something asks for them: main() calls this once so that they are linked.
  voyage_web_link_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  voyage_web_link_audio_helpers: function () {},
});

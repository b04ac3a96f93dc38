// Page functions SDL's audio and callbacks call, which the emscripten SDL port would pull in and a
// self-built SDL does not: listed as the dependencies of one stub the link always includes.
mergeInto(LibraryManager.library, {
  lr_sdl_page_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  lr_sdl_page_deps: function () {},
});

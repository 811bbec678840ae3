// The lean WebAssembly module's one import of its own (emscripten's
// --js-library, given to both builds; the full module never calls it): the
// lean module calls vesk_hand_over() before it ends a run that the full
// module must make (note [the lean build] in driver/run.cc), and the
// package then runs the full module instead (see lib/engine.js).
mergeInto(LibraryManager.library, {
  vesk_hand_over: function () {
    Module['handedOver'] = true;
  },
});

// Linked into both WebAssembly modules (emscripten's --js-library): the
// lean module calls vesk_hand_over() when a run needs what it leaves out,
// and the package then runs the full module instead (see lib/engine.js).
// The full module links it too, unused, so that both modules' glue is the
// same.
mergeInto(LibraryManager.library, {
  vesk_hand_over: function () {
    Module['handedOver'] = true;
  },
});

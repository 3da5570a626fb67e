// JavaScript library of the game's page (linked with --js-library).
mergeInto(LibraryManager.library, {
  // The page's pixel ratio as SDL sees it when it sizes the canvas (SDL_WINDOW_ALLOW_HIGHDPI): the
  // browser's devicePixelRatio, capped at 2. A phone at 3 or more would otherwise fill 2.25 times
  // the pixels of 2 for a picture the eye hardly tells apart. `Module.ccMaxPixelRatio` changes the cap.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['ccMaxPixelRatio'] || 2.0;
    return Math.min(ratio, cap);
  },
});

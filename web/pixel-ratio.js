// Linked into the game as a JavaScript library: SDL asks this for the canvas's device pixels per
// CSS pixel. The page decides it (page.js, humanwallPage.pixelRatio), since drawing a phone's
// full 3x costs more than it shows.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var page = typeof window !== "undefined" && window.humanwallPage;
    return page && page.pixelRatio ? page.pixelRatio() : devicePixelRatio || 1;
  },
});

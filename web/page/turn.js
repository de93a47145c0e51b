// Held upright, a phone shows the field as a thin strip: the page asks for the phone to be
// turned on its side, and a battle waits, paused as when the page goes to the background, until
// it is. Where the browser lets a page hold the screen sideways (full screen, an installed
// page), it asks for that too.
"use strict";
(function () {
  const page = window.humanwallPage;
  const box = document.getElementById("turn");
  // A desktop window taller than wide is not a phone held upright.
  const upright = matchMedia("(orientation: portrait) and (pointer: coarse)");
  let running = false;
  let told = false;  // what the game was last told: upright or not
  function show() {
    page.upright = upright.matches;
    box.classList.toggle("shown", page.upright);
    if (running && page.upright !== told) {
      told = page.upright;
      Module._hw_web_turned(told ? 1 : 0);
    }
  }
  upright.addEventListener("change", show);
  window.addEventListener("humanwall:running", () => {
    running = true;
    show();
  });
  show();

  // Refused outside full screen and installed pages, and by some browsers always: the picture
  // above asks instead.
  let locked = false;
  function lockSideways() {
    if (locked || !screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock("landscape").then(() => (locked = true), () => {});
  }
  // Leaving full screen lets go of the lock.
  document.addEventListener("fullscreenchange", () => {
    locked = false;
    if (document.fullscreenElement) lockSideways();
  });
  if (matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches) lockSideways();
  // Some browsers grant it only in answer to a touch.
  window.addEventListener("pointerdown", lockSideways, { capture: true, passive: true });
})();

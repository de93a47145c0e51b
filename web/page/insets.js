// What a notch or a phone's round corners take from each edge of the screen, as the browser
// says it in CSS (env(safe-area-inset-*), with viewport-fit=cover), in CSS pixels. The game
// reads window.humanwallInsets at each frame and keeps its buttons and boards inside; the
// serial changes whenever the insets do (a turn of the phone).
"use strict";
(function () {
  const probe = document.createElement("div");
  probe.setAttribute("aria-hidden", "true");
  probe.style.cssText =
    "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
    "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) " +
    "env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)";
  document.body.appendChild(probe);

  const insets = {
    serial: 1,
    left: 0,
    top: 0,
    right: 0,
    bottom: 0,
    forced: null,
    // Stands in for a screen with a notch ({left, top, right, bottom}); null: the browser's again.
    force(v) {
      insets.forced = v;
      read();
    },
  };
  function read() {
    const s = getComputedStyle(probe);
    const v = insets.forced || {
      left: parseFloat(s.paddingLeft) || 0,
      top: parseFloat(s.paddingTop) || 0,
      right: parseFloat(s.paddingRight) || 0,
      bottom: parseFloat(s.paddingBottom) || 0,
    };
    if (v.left === insets.left && v.top === insets.top && v.right === insets.right && v.bottom === insets.bottom)
      return;
    Object.assign(insets, { left: v.left, top: v.top, right: v.right, bottom: v.bottom });
    insets.serial++;
  }
  read();
  for (const type of ["resize", "orientationchange"]) window.addEventListener(type, read);
  window.humanwallInsets = insets;
})();

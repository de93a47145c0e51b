// The page around the game: reads the options from the address, shows what the game
// reports outside the canvas, starts sound at the first touch, and lets a test read
// how the game is doing (window.humanwallPage).
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const noticeBox = document.getElementById("notice");
  const loading = document.getElementById("loading");

  // ?autoplay=1&battles=3&seed=1 becomes --autoplay --battles 3 --seed 1.
  const flags = new Set(["autoplay", "mute"]);
  const args = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (flags.has(key)) {
      if (value !== "0") args.push("--" + key);
    } else {
      args.push("--" + key, value);
    }
  }

  let ratioCap = 2;
  const page = {
    notices: [],
    lines: [],
    firstFrameMs: null,
    finished: false,
    notice(kind, text) {
      page.notices.push({ kind, text });
      noticeBox.textContent = text;
      noticeBox.style.display = "block";
    },
    firstFrame() {
      page.firstFrameMs = performance.now();
      loading.style.display = "none";
      window.dispatchEvent(new Event("humanwall:running"));
    },
    done() {
      page.finished = true;
    },
    probe() {
      return JSON.parse(Module.UTF8ToString(Module._hw_web_probe()));
    },
    // Device pixels per CSS pixel the canvas is drawn at (SDL asks through pixel-ratio.js).
    pixelRatio() {
      return Math.min(devicePixelRatio || 1, ratioCap);
    },
    // Each time frames ran late and the canvas was made coarser: { ratio, medianMs }.
    ratioSteps: [],
  };
  window.humanwallPage = page;

  // A phone's 3 device pixels per CSS pixel fill over twice the pixels of 2 for a picture of
  // flat shapes that looks the same at 2: the canvas is drawn at 2 at most. Where frames still
  // run late (the median of 60 frames slower than 50 a second) it steps down by half a pixel,
  // to 1 at the least, and stays there for the page's life: going back up would make it swing
  // between sharp and late.
  const ratioStep = 0.5, lateMs = 20, judged = 60;
  const intervals = [];
  let lastFrame = 0;
  function watchFrames(now) {
    const gap = now - lastFrame;
    lastFrame = now;
    // A gap of a quarter second is a page that was hidden or busy loading, not a late frame.
    if (page.firstFrameMs !== null && !document.hidden && gap > 0 && gap < 250) intervals.push(gap);
    if (intervals.length >= judged) {
      const median = intervals.sort((a, b) => a - b)[intervals.length >> 1];
      intervals.length = 0;
      const ratio = page.pixelRatio();
      if (median > lateMs && ratio > 1) {
        ratioCap = Math.max(1, ratio - ratioStep);
        page.ratioSteps.push({ ratio: page.pixelRatio(), medianMs: median });
        // SDL reads the ratio again when the window is resized.
        window.dispatchEvent(new Event("resize"));
      }
    }
    if (!page.finished) requestAnimationFrame(watchFrames);
  }
  requestAnimationFrame(watchFrames);

  // Browsers keep sound off until the player touches the page.
  function startSound() {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  }
  for (const type of ["pointerdown", "touchend", "keydown"])
    window.addEventListener(type, startSound, { capture: true, passive: true });

  // A tap must not come back as a mouse click as well: the game reads touches itself.
  for (const type of ["touchstart", "touchend", "touchmove"])
    canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });

  window.Module = {
    canvas,
    arguments: args,
    print(text) {
      page.lines.push(text);
      console.log(text);
    },
    printErr(text) {
      console.warn(text);
    },
    onAbort(what) {
      page.notice("error", "The game stopped: " + what);
    },
  };
})();

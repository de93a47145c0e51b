// The page around the game: reads the options from the address, fetches the game with a
// progress bar, shows what the game reports outside the canvas, starts sound at the first
// touch, and lets a test read how the game is doing (window.humanwallPage).
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const noticeBox = document.getElementById("notice");
  const loading = document.getElementById("loading");
  const loadingText = document.getElementById("loading-text");
  const progress = document.getElementById("progress");
  const loadingSize = document.getElementById("loading-size");
  // The build's files under their hashed names, and their sizes (made by site.mjs).
  const build = window.humanwallBuild;

  // The page's parameters (the README lists them): ?autoplay=1&battles=3&seed=1 becomes
  // --autoplay --battles 3 --seed 1 for the game; fullscreen is the page's own. A switch
  // takes 1 or 0. A parameter the page has no use for is named in a notice and left out.
  const switches = new Set(["autoplay", "mute", "fullscreen"]);
  const valued = new Set(["level", "seed", "battles", "frames", "ads", "autoplay-shop", "autoplay-skill"]);
  const desktopOnly = new Set(["prefs", "assets", "record", "replay", "screenshot", "windowed",
    "headless", "check", "help", "h", "version"]);
  const args = [];
  const ignored = [];
  const options = { fullscreen: false };
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (switches.has(key)) {
      if (value !== "1" && value !== "0" && value !== "") {
        ignored.push(`${key}=${value} (it takes 1 or 0)`);
      } else if (key === "fullscreen") {
        options.fullscreen = value !== "0";
      } else if (value !== "0") {
        args.push("--" + key);
      }
    } else if (valued.has(key)) {
      args.push("--" + key, value);
    } else if (desktopOnly.has(key)) {
      ignored.push(`${key} (the desktop game's option)`);
    } else {
      ignored.push(`${key} (no parameter of this page)`);
    }
  }

  let ratioCap = 2;
  const shown = [];
  const noticeMs = 8000;
  // Each notice on a line of its own: what the player must act on in red, the rest on the
  // game's navy, so that a word in passing does not read as an alarm.
  function showNotices() {
    noticeBox.replaceChildren(...shown.map((n) => {
      const line = document.createElement("div");
      line.className = n.kind === "info" ? "info" : "alert";
      line.textContent = n.text;
      return line;
    }));
    noticeBox.style.display = shown.length ? "block" : "none";
    // Words in passing sit small in the top corner, clear of the menu's title and buttons,
    // and let touches through to the game.
    noticeBox.classList.toggle("passing", shown.every((n) => n.kind === "info"));
  }
  const page = {
    // The build this page is: every file it fetches is of this version.
    version: build.version,
    // Bytes of the game's script, code and data (as they are, uncompressed) and how many of
    // them arrived so far; loadError names the file that could not be fetched, and why.
    bytesExpected: build.bytesExpected,
    bytesReceived: 0,
    loadError: null,
    notices: [],
    lines: [],
    firstFrameMs: null,
    finished: false,
    // The notices on show: those the player must act on stay, the others (kind "info", or
    // fleeting) go after a few seconds, so that they never cover the game for long.
    notice(kind, text, fleeting = kind === "info") {
      const entry = { kind, text };
      page.notices.push(entry);
      shown.push(entry);
      showNotices();
      if (fleeting)
        setTimeout(() => {
          shown.splice(shown.indexOf(entry), 1);
          showNotices();
        }, noticeMs);
    },
    firstFrame() {
      page.firstFrameMs = performance.now();
      loading.style.display = "none";
      window.dispatchEvent(new Event("humanwall:running"));
      keepProgress();
      fetchSounds().then(everythingArrived);
    },
    // The page's switches, as read from the address.
    options,
    // Whether the browser keeps the page's storage until the player clears it (null: not
    // answered yet).
    persisted: null,
    // The page's worker: "unsupported", "none" (not registered yet), then the state of the
    // one that serves this page's build ("installing", "installed", "activating", "activated",
    // "redundant"), or "failed: why".
    serviceWorker: "serviceWorker" in navigator ? "none" : "unsupported",
    // A newer build is in the browser's cache, for the next visit.
    updateReady: false,
    // The sounds come after the menu's first frame: when they had all been written into the
    // game's files (ms after the page began; null until then), how many bytes they were, and
    // what went wrong if one could not be fetched. allArrivedMs: when everything had.
    soundsMs: null,
    soundBytes: build.soundBytes,
    soundsError: null,
    allArrivedMs: null,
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

  // The browser may clear a page's storage when space runs short; asked, it may promise not to.
  // Where it does not, the player is told once, briefly, that progress might not be kept.
  function keepProgress() {
    const storage = navigator.storage;
    const refused = () => {
      page.persisted = false;
      page.notice("info", "This browser may clear saved progress when space runs low; " +
        "adding the page to the home screen helps keep it.");
    };
    if (!storage || !storage.persist) return refused();
    storage.persisted()
      .then((already) => already || storage.persist())
      .then((granted) => (granted ? (page.persisted = true) : refused()), refused);
  }

  // The sounds, fetched once the menu is drawn so that it is drawn sooner, are written where
  // the game reads them (/generated/sounds/NAME.ogg); the game plays each from its next use,
  // and the menu's music at once. A sound that cannot be had leaves the game silent there.
  async function fetchSounds() {
    const FS = Module.FS;
    const written = await Promise.all(build.sounds.map(async (name) => {
      try {
        return { name, bytes: await fetchFile(name, false) };
      } catch (e) {
        page.soundsError = page.soundsError || e.message;
        return null;
      }
    }));
    FS.mkdirTree("/generated/sounds");
    for (const w of written) if (w) FS.writeFile("/generated/" + w.name, w.bytes);
    Module._hw_web_sounds_arrived();
    if (page.soundsError) page.notice("info", "Some sounds could not be fetched, the game plays without them: " + page.soundsError);
    else page.soundsMs = performance.now();
  }

  // Once everything the game plays with is here, the worker keeps a copy of this build for the
  // next visits and for playing offline; the browser's cache still has each file, so nothing
  // comes twice. A newer build it finds is taken whole into a cache of its own, used from the
  // next time the page opens.
  function everythingArrived() {
    page.allArrivedMs = performance.now();
    if (!("serviceWorker" in navigator)) return;
    // Served by a worker already: any worker installed now is a newer build's.
    const served = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.register("sw.js").then((reg) => {
      const follow = (worker, newer) => {
        const update = () => {
          page.serviceWorker = worker.state;
          if (newer && worker.state === "activated" && !page.updateReady) {
            page.updateReady = true;
            page.notice("info", "A new version of Human Wall is ready: it starts the next time the page is opened.");
          }
        };
        worker.addEventListener("statechange", update);
        update();
      };
      const current = reg.installing || reg.waiting || reg.active;
      if (current) follow(current, served && current !== reg.active);
      reg.addEventListener("updatefound", () => follow(reg.installing, served));
    }, (e) => {
      page.serviceWorker = "failed: " + e.message;
    });
  }

  // ?fullscreen=1: the browser grants full screen only in answer to a touch or a key, so the
  // page asks at the first one.
  // One touch sends several events: one request at a time, and a refusal is told only when
  // the page did not get full screen after all.
  let asking = false;
  function enterFullscreen() {
    if (!options.fullscreen || asking || document.fullscreenElement) return;
    const root = document.documentElement;
    if (!root.requestFullscreen) return;
    asking = true;
    root.requestFullscreen({ navigationUI: "hide" }).catch((e) => {
      if (!document.fullscreenElement)
        page.notice("info", "Full screen was refused by the browser (" + e.message + ").");
    }).finally(() => (asking = false));
  }
  for (const type of ["pointerup", "touchend", "keydown"])
    window.addEventListener(type, enterFullscreen, { capture: true, passive: true });
  if (ignored.length) page.notice("info", "The page leaves out " + ignored.join(", ") + ".");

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

  // The game's script, code and data, fetched at once with the bar showing their share; the
  // game starts from them when all three are here. A file that cannot be had stops the page
  // with its name and what went wrong.
  // The share, not the bytes: these are the files as they are, and the wire carries them
  // compressed to about a quarter.
  function showProgress() {
    progress.max = page.bytesExpected;
    progress.value = page.bytesReceived;
    loadingSize.textContent = `${Math.floor((100 * page.bytesReceived) / page.bytesExpected)} %`;
  }
  async function fetchFile(name, counted = true) {
    const { url, bytes } = build.files[name];
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new Error(`${url} could not be fetched (${e.message}): check the connection, then reload the page.`);
    }
    if (!response.ok)
      throw new Error(`${url} could not be fetched: the server answered ${response.status} ${response.statusText}.`);
    const whole = new Uint8Array(bytes);
    let got = 0;
    const reader = response.body.getReader();
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        throw new Error(`${url} stopped arriving after ${got} of ${bytes} bytes (${e.message}): reload the page.`);
      }
      if (part.done) break;
      if (got + part.value.length > bytes)
        throw new Error(`${url} is larger than this page expects (${bytes} bytes): reload the page.`);
      whole.set(part.value, got);
      got += part.value.length;
      if (counted) {
        page.bytesReceived += part.value.length;
        showProgress();
      }
    }
    if (got !== bytes)
      throw new Error(`${url} arrived cut short, ${got} of ${bytes} bytes: reload the page.`);
    return whole;
  }
  function failed(error) {
    page.loadError = error.message;
    loading.classList.add("failed");
    loadingText.textContent = "Human Wall could not be loaded: " + error.message;
    // The loading box, which covers the page, says it: kept for a reader of the notices,
    // not shown a second time.
    page.notices.push({ kind: "fetch", text: loadingText.textContent });
    console.error("humanwall: " + error.message);
  }
  showProgress();
  const [script, wasm, data] = build.game;
  Promise.all([fetchFile(script), fetchFile(wasm), fetchFile(data)]).then(([js, code, packed]) => {
    Module.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((r) => receive(r.instance, r.module), (e) =>
        failed(new Error(`${build.files[wasm].url} cannot be run by this browser (${e.message}).`)));
      return {};
    };
    // The data's unpacker asks for its package here before fetching it itself.
    Module.getPreloadedPackage = () => {
      const buffer = packed.buffer;
      packed = null;
      return buffer;
    };
    const tag = document.createElement("script");
    tag.src = URL.createObjectURL(new Blob([js], { type: "text/javascript" }));
    document.body.appendChild(tag);
  }, failed);

  window.Module = {
    canvas,
    arguments: args,
    // Any file the game's script names by its plain name is this build's hashed one.
    locateFile(name) {
      return build.files[name] ? build.files[name].url : name;
    },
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

// Plays the web build in Debian's chromium, headless, as a player would: by touch at a phone's
// size and by mouse at a desktop's, and checks what the player would see and keep.
//
//   node browser-test.mjs SITE_DIR OUT_DIR [DESKTOP_BINARY]
//
// SITE_DIR is the built page (build/web/site), OUT_DIR receives the screenshots and
// report.json, DESKTOP_BINARY (optional) is the desktop game, whose autoplay lines the page's
// are compared with. The browser is the chromium on PATH, or $HW_CHROMIUM.
import { spawn, execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { gzipSync, inflateSync } from "node:zlib";
import { chromium } from "playwright-core";
import { listing, openVisit, slow4g, tally } from "./measure.mjs";

const [siteDir, outDir, desktopBinary] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error("usage: node browser-test.mjs SITE_DIR OUT_DIR [DESKTOP_BINARY]");
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const failures = [];
const report = {};
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
// Every file of a built site, by its path from the site's root.
function siteFiles(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...siteFiles(path).map((f) => relative(dir, join(path, f))));
    else out.push(name);
  }
  return out;
}
const site = new Set(siteFiles(siteDir));

function findChromium() {
  if (process.env.HW_CHROMIUM) return process.env.HW_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set HW_CHROMIUM to the browser)");
}

// ---------------------------------------------------------------- the server

async function startServer(dir = siteDir) {
  const server = spawn(process.execPath, [new URL("../serve.mjs", import.meta.url).pathname, dir, "0"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const address = await new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/serving (http:\S+)/);
      if (m) resolve(m[1]);
    });
    server.on("exit", (code) => reject(new Error(`server exited ${code}`)));
  });
  return { server, address };
}

// ---------------------------------------------------------------- screenshots

// Decodes the 8-bit RGB or RGBA PNGs chromium writes, enough to tell a drawn frame from a blank.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString("ascii", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels) throw new Error("unexpected PNG format");
    } else if (type === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const r = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v;
      if (f === 0) v = r;
      else if (f === 1) v = r + a;
      else if (f === 2) v = r + b;
      else if (f === 3) v = r + ((a + b) >> 1);
      else {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = r + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, px };
}

// How many distinct colours (coarsely) a screenshot has, and the share of pixels that are not
// near black: a blank or a one-colour page has one or two colours.
function picture(buf) {
  const { width, height, channels, px } = decodePng(buf);
  const colours = new Set();
  let lit = 0, n = 0;
  for (let y = 0; y < height; y += 4)
    for (let x = 0; x < width; x += 4) {
      const i = (y * width + x) * channels;
      colours.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
      if (px[i] + px[i + 1] + px[i + 2] > 60) lit++;
      n++;
    }
  return { colours: colours.size, lit: lit / n };
}

async function shoot(page, name) {
  const file = join(outDir, name.replace(/\s+/g, "-") + ".png");
  const buf = await page.screenshot({ path: file });
  return { file, ...picture(buf) };
}

// ---------------------------------------------------------------- the player

// A pointer that is a finger on the phone and the mouse on the desktop, in the game's field
// pixels (800x480 from the field's top left, beyond them beside the field), placed where the
// page shows them.
class Pointer {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
    this.down = false;
  }
  async toPage(x, y) {
    const r = await this.page.evaluate(() => {
      const c = document.getElementById("canvas").getBoundingClientRect();
      return { left: c.left, top: c.top };
    });
    const f = (await probe(this.page)).field;
    return { x: r.left + f.left + x * f.scale, y: r.top + f.top + y * f.scale };
  }
  async cdp() {
    if (!this.session) this.session = await this.page.context().newCDPSession(this.page);
    return this.session;
  }
  async touchEvent(type, p) {
    const s = await this.cdp();
    await s.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: type === "touchEnd" ? [] : [{ x: p.x, y: p.y, id: 1 }],
    });
  }
  async tap(x, y) {
    const p = await this.toPage(x, y);
    if (this.touch) await this.page.touchscreen.tap(p.x, p.y);
    else await this.page.mouse.click(p.x, p.y);
  }
  async hold(x, y) {
    const p = await this.toPage(x, y);
    if (this.touch) await this.touchEvent(this.down ? "touchMove" : "touchStart", p);
    else {
      await this.page.mouse.move(p.x, p.y);
      if (!this.down) await this.page.mouse.down();
    }
    this.down = true;
  }
  async release() {
    if (!this.down) return;
    if (this.touch) await this.touchEvent("touchEnd", {});
    else await this.page.mouse.up();
    this.down = false;
  }
}

const probe = (page) => page.evaluate(() => window.humanwallPage.probe());
const button = (state, op) => state.buttons.find((b) => b.op === op);

async function waitFor(page, what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const state = await probe(page);
    if (test(state)) return state;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(state)}`);
    await page.waitForTimeout(100);
  }
}

// Waits until a JavaScript expression (a promise is awaited) holds in the page.
async function waitForPage(page, what, expression, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (!(await page.evaluate(expression))) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

// Presses a button by the pointer; true when it was there.
async function press(page, pointer, op) {
  const b = button(await probe(page), op);
  if (!b) return false;
  await pointer.tap(b.x, b.y);
  await page.waitForTimeout(250);
  return true;
}

// From the menu: PLAY, then every tutorial page by the pointer, then the finger held on the
// nearest enemy until the battle is won. Returns the last state.
async function winBattle(page, pointer) {
  await waitFor(page, "the menu's PLAY", (s) => button(s, "PlayGame"), 20000);
  await press(page, pointer, "PlayGame");
  await waitFor(page, "the battle", (s) => s.battle, 20000);
  let pages = 0, lost = 0;
  const end = Date.now() + 480000;
  for (;;) {
    const s = await probe(page);
    if (s.won && button(s, "BackToMenu")) {
      await pointer.release();
      return { state: s, tutorialPages: pages, lost };
    }
    // The game runs on the real clock: on a machine too busy for this player to keep up, the
    // wall may fall. The level is played again (at most three times) and the tries reported.
    if (s.battle && s.wall <= 0 && button(s, "RestartGame")) {
      await pointer.release();
      if (++lost >= 3) throw new Error("the battle was lost three times: " + JSON.stringify(s));
      console.log(`info the wall fell (${s.frames} frames so far): playing the level again`);
      await press(page, pointer, "RestartGame");
      continue;
    }
    if (Date.now() > end) throw new Error("the battle was not won in time: " + JSON.stringify(s));
    if (button(s, "CheckTutorial")) {
      await pointer.release();
      await press(page, pointer, "CheckTutorial");
      pages++;
      continue;
    }
    // Nearest the wall first, as a player would, and only once it is on the open field: a press
    // that starts outside the picture or on a button is not a shot.
    const e = s.enemies.filter((e) => e.x > 100 && e.x < 700 && e.y > 60 && e.y < 400).sort((a, b) => a.x - b.x)[0];
    if (e) await pointer.hold(e.x, e.y);
    else await pointer.release();
    await page.waitForTimeout(80);
  }
}

// What the browser holds of the save, read the way the game writes it (one line a key).
async function savedLevel(page) {
  return page.evaluate(() => {
    const text = localStorage.getItem("humanwall-prefs");
    if (!text) return null;
    const hex = Array.from(new TextEncoder().encode("Level"), (b) => b.toString(16).padStart(2, "0")).join("");
    const line = text.split("\n").find((l) => l.startsWith("i " + hex + " "));
    return line ? Number(line.split(" ")[2]) : null;
  });
}

// A saved value as the game writes it ("i KEYHEX 12" or "f KEYHEX BITS"), or null when absent.
async function savedValue(page, key) {
  return page.evaluate((key) => {
    const text = localStorage.getItem("humanwall-prefs");
    if (!text) return null;
    const hex = Array.from(new TextEncoder().encode(key), (b) => b.toString(16).padStart(2, "0")).join("");
    const line = text.split("\n").find((l) => l.slice(2).startsWith(hex + " "));
    if (!line) return null;
    const value = line.split(" ")[2];
    if (line[0] === "i") return Number(value);
    const v = new DataView(new ArrayBuffer(4));
    v.setUint32(0, parseInt(value, 16));
    return v.getFloat32(0);
  }, key);
}

// A win is saved whole when it happens: a reload on the VICTORY board, before any of its
// buttons, keeps the battle's coins and kills along with the next level. The page was fresh
// before the battle and level 1 sends six riflemen.
async function reloadOnTheVictoryBoardKeepsTheCoins(page, name) {
  const keys = ["Level", "Coin", "CoinsReached", "EnemiesDead"];
  const onBoard = {};
  for (const k of keys) onBoard[k] = await savedValue(page, k);
  await page.reload();
  await page.waitForFunction(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null);
  const after = {};
  for (const k of keys) after[k] = await savedValue(page, k);
  check(onBoard.Coin !== null && onBoard.Coin >= 0 && onBoard.Coin === onBoard.CoinsReached &&
    onBoard.EnemiesDead === 6 && onBoard.Level === 2 && JSON.stringify(after) === JSON.stringify(onBoard),
    `${name}: a reload on the VICTORY board keeps the battle's coins and kills (${JSON.stringify(onBoard)}, after: ${JSON.stringify(after)})`);
}

// Buttons a finger can hit, on every phone held sideways, and clear of a notch: every button is
// at least 44 CSS pixels on its smaller side, in the menu and in a battle; with the insets of a
// notched phone given to the page, every button keeps inside them. Screenshots of each.
async function fingerSizedButtons() {
  const phones = [[640, 360], [740, 360], [844, 390], [932, 430]];
  const notch = { left: 47, top: 0, right: 47, bottom: 21 };
  const smallest = (s) => Math.min(...s.buttons.map((b) => Math.min(b.css[2], b.css[3])));
  const outside = (s, w, h, i) => s.buttons.filter((b) => b.css[0] < i.left - 0.5 || b.css[1] < i.top - 0.5 ||
    b.css[0] + b.css[2] > w - i.right + 0.5 || b.css[1] + b.css[3] > h - i.bottom + 0.5).map((b) => b.op);
  for (const [w, h] of phones) {
    const name = `fingers ${w}x${h}`;
    const vp = { viewport: { width: w, height: h }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
    const context = await openContext(join(tmpRoot, `fingers-${w}x${h}`), vp);
    const { page } = await load(context);
    const pointer = new Pointer(page, true);
    const menu = await waitFor(page, "the menu's PLAY", (s) => button(s, "PlayGame"), 20000);
    const shot = await shoot(page, `fingers-${w}x${h}-menu`);
    check(menu.buttons.length >= 6 && smallest(menu) >= 44,
      `${name}: every menu button is at least 44 CSS px (smallest ${smallest(menu).toFixed(1)}, ${shot.file})`);
    await page.evaluate((v) => window.humanwallInsets.force(v), notch);
    await page.waitForTimeout(300);
    const inset = await probe(page);
    const notched = await shoot(page, `fingers-${w}x${h}-menu-notch`);
    check(outside(inset, w, h, notch).length === 0 && smallest(inset) >= 44,
      `${name}: with a notch's insets every menu button keeps inside them (outside: ${outside(inset, w, h, notch).join(", ") || "none"}, ${notched.file})`);
    await press(page, pointer, "PlayGame");
    const battle = await waitFor(page, "the battle's buttons", (s) => s.battle && button(s, "PauseGame"), 20000);
    await page.waitForTimeout(300);
    const fight = await shoot(page, `fingers-${w}x${h}-battle`);
    check(smallest(battle) >= 44 && outside(battle, w, h, notch).length === 0,
      `${name}: every battle button is at least 44 CSS px (smallest ${smallest(battle).toFixed(1)}) and inside the insets (outside: ${outside(battle, w, h, notch).join(", ") || "none"}, ${fight.file})`);
    await context.close();
  }
}

// ---------------------------------------------------------------- a file that cannot be fetched

// A file of the game that cannot be fetched is named on the page with what went wrong, and the
// loading stops there: the player is not left before a bar that never fills. Each case is a
// file the first frame needs.
async function checkUnfetchable() {
  for (const ext of ["wasm", "data"]) {
    const context = await openContext(join(tmpRoot, "unfetched-" + ext), viewports.desktop);
    let failed = null;
    await context.route(new RegExp(`\\.${ext}(\\?|$)`), (route) => {
      failed = fileOf(route.request().url());
      return route.abort("connectionfailed");
    });
    const page = context.pages()[0] || (await context.newPage());
    const errors = [], messages = [];
    watchConsole(page, errors, messages);
    await page.goto(address);
    // The name as fetched, or without its content hash.
    const named = (text) => failed && (text.includes(failed) || text.includes(failed.replace(/\.[0-9a-f]{10}(?=\.)/, "")));
    const end = Date.now() + 15000;
    let text = "";
    while (!named(text) && Date.now() < end) {
      await page.waitForTimeout(200);
      text = await page.evaluate(() => document.body.innerText);
    }
    const shot = await shoot(page, `unfetched-${ext}`);
    const drawn = await page.evaluate(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null);
    check(named(text) && !drawn, `a .${ext} file that cannot be fetched (${failed || "never asked for"}) is named on the page: ` +
      `"${text.trim().replace(/\s+/g, " ").slice(0, 200)}" (${shot.file})`);
    await context.close();
  }
}

// ---------------------------------------------------------------- an update

// The build a site is: its version and every file it has.
function buildOf(dir) {
  const { version } = JSON.parse(readFileSync(join(dir, "build.json"), "utf8"));
  return { version, files: new Set(siteFiles(dir)) };
}

// A new build at the same address replaces the one a phone keeps, whole: the second build is
// the same game with its script and data changed, made by the site step alone. After the old
// build's visit the server has only the new build; each visit after it runs one build, old or
// new, and fetches that build's files and no other's; the new one runs by the second visit at
// the latest (the first may still be the old one, with a notice that an update is ready), and
// the old build's cache is gone once it does.
async function checkUpdate() {
  const repo = new URL("../..", import.meta.url).pathname;
  const siteStep = join(repo, "web", "site.mjs");
  const linked = join(siteDir, "..", "out");
  console.log("-- an update");
  const root = join(tmpRoot, "update");
  const changed = join(root, "out");
  cpSync(linked, changed, { recursive: true });
  appendFileSync(join(changed, "humanwall.js"), "\n// a later build\n");
  appendFileSync(join(changed, "humanwall.data"), Buffer.from("a later build"));
  const newSite = join(root, "new");
  // The site step's other inputs are those the build gave it: the page's PNG icons were drawn
  // by the desktop build, in the folder the web build was configured with.
  const configured = readFileSync(join(siteDir, "..", "CMakeCache.txt"), "utf8");
  const icons = /^HW_WEB_ICONS:[A-Z]+=(.*)$/m.exec(configured)?.[1];
  execFileSync(process.execPath, [siteStep, changed, join(repo, "web", "page"), join(repo, "assets", "sprites", "app_icon.svg"),
    ...(icons ? [icons] : []), newSite, "--build-id", "a later build"], { stdio: ["ignore", "ignore", "pipe"] });
  const builds = [buildOf(siteDir), buildOf(newSite)];
  const [old, next] = builds;
  const served = join(root, "served");
  cpSync(siteDir, served, { recursive: true });
  const { server: host, address: at } = await startServer(served);

  const context = await openContext(join(root, "profile"), viewports.phone);
  const page = context.pages()[0] || (await context.newPage());
  const errors = [], messages = [];
  watchConsole(page, errors, messages);
  let fetched = [], failed = [];
  page.on("request", (r) => fetched.push(fileOf(r.url())));
  page.on("requestfailed", (r) => failed.push(`${fileOf(r.url())} (${r.failure()?.errorText})`));
  page.on("response", (r) => r.status() >= 400 && failed.push(`${fileOf(r.url())} (${r.status()})`));
  const visit = async (first) => {
    fetched = [];
    failed = [];
    if (first) await page.goto(at);
    else await page.reload();
    await page.waitForFunction(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null, null, { timeout: 30000 });
    await waitForPage(page, "the whole game", wholeGame, 60000);
    // The browser looks for a new worker at each visit; here it is asked to look at once and
    // given the time to install what it found and, when the page lets it, to take over.
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitForPage(page, "the worker's update", `navigator.serviceWorker.getRegistration()
      .then((r) => !r.installing && !r.waiting && r.active.state === "activated")`, 20000).catch(() => {});
    const state = await page.evaluate(() => ({ version: window.humanwallPage.version, updateReady: !!window.humanwallPage.updateReady,
      notices: window.humanwallPage.notices.map((n) => n.text) }));
    const build = builds.find((b) => b.version === state.version);
    const foreign = build ? [...new Set(fetched.filter((f) => !build.files.has(f) && builds.some((b) => b.files.has(f))))] : [];
    return { ...state, build, foreign, failed: [...failed] };
  };

  const before = await visit(true);
  check(before.version === old.version && before.foreign.length === 0 && before.failed.length === 0,
    `update: the first build runs (${before.version}) and fetched only its own files` +
    `${before.foreign.length ? ", not " + before.foreign.join(", ") : ""}${before.failed.length ? "; failed: " + before.failed.join(", ") : ""}`);
  rmSync(served, { recursive: true, force: true });
  cpSync(newSite, served, { recursive: true });
  const after = [];
  for (let i = 0; i < 3 && after.at(-1)?.version !== next.version; i++) after.push(await visit(false));
  const shown = after.map((v) => `${v.version === next.version ? "new" : v.version === old.version ? "old" : v.version}` +
    `${v.updateReady ? " (update ready)" : ""}${v.foreign.length ? ", fetched the other build's " + v.foreign.join(", ") : ""}` +
    `${v.failed.length ? ", failed: " + v.failed.join(", ") : ""}`);
  report.update = { old: old.version, new: next.version, visits: shown };
  check(after.every((v) => v.build && v.foreign.length === 0 && v.failed.length === 0),
    `update: each visit after the new build ran one build whole, fetching none of the other's files (${shown.join("; ")})`);
  const n = after.findIndex((v) => v.version === next.version);
  check(n === 0 || (n === 1 && after[0].updateReady && after[0].notices.some((t) => /new version/i.test(t))),
    `update: the new build runs by the next visit, or by the one after with a notice (${n < 0 ? "not in 3 visits" : `visit ${n + 1}`})`);
  const caches = await page.evaluate(() => caches.keys());
  check(n >= 0 && !caches.some((c) => c.includes(old.version)), `update: the old build's cache is gone (${caches.join(", ")})`);
  check(errors.length === 0, `update: no error in the console${errors.length ? ": " + errors.join(" | ") : ""}`);
  await context.close();
  host.kill();
}

// ---------------------------------------------------------------- a phone held upright

// Held upright, a phone covers the game with a picture that asks for a turn, and the battle
// waits under the pause board; turned back on its side, the picture goes and the battle goes on
// by itself. Opened upright, and then turned upright once more in the middle of the battle.
async function checkHeldUpright() {
  const sideways = viewports.phone;
  const upright = { ...sideways, viewport: { width: sideways.viewport.height, height: sideways.viewport.width } };
  const context = await openContext(join(tmpRoot, "upright"), upright);
  const { page, errors } = await load(context, "?level=5&seed=1");
  await waitFor(page, "the level 5 battle", (s) => s.battle, 20000);
  const size = (vp) => `${vp.viewport.width}x${vp.viewport.height} dpr ${vp.deviceScaleFactor}`;
  // Half a second of the battle: whether the picture is up, the pause board open, game time still.
  const watch = async () => {
    await page.waitForTimeout(400);
    const a = await probe(page);
    await page.waitForTimeout(500);
    const b = await probe(page);
    const picture = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none");
    const paused = b.timeScale === 0 && b.time === a.time && !!button(b, "ResumeGame");
    const runs = b.timeScale > 0 && b.time > a.time && !button(b, "ResumeGame");
    return { picture, paused, runs, text: `picture ${picture ? "shown" : "gone"}, game time ${a.time.toFixed(2)} -> ${b.time.toFixed(2)} s` };
  };
  for (const moment of ["opened upright", "turned upright in the battle"]) {
    if (moment !== "opened upright") await page.setViewportSize(upright.viewport);
    const held = await watch();
    const shot = await shoot(page, moment === "opened upright" ? "upright-opened" : "upright-battle");
    check(held.picture && held.paused && shot.lit > 0.3,
      `${moment} at ${size(upright)}: the page asks for a turn and the battle waits under the pause board (${held.text}, ${shot.file})`);
    await page.setViewportSize(sideways.viewport);
    const turned = await watch();
    check(!turned.picture && turned.runs, `turned back on its side: the picture goes and the battle goes on (${turned.text})`);
  }
  await shoot(page, "upright-turned-back");
  // Installed, the page asks for the screen on its side.
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return link ? (await fetch(link.href)).json() : null;
  });
  check(manifest && manifest.orientation === "landscape", `the manifest asks for landscape (${manifest && manifest.orientation})`);
  check(errors.length === 0, `held upright: no error in the console${errors.length ? ": " + errors.join(" | ") : ""}`);
  await context.close();
}

// ---------------------------------------------------------------- speed

// The share q of the sorted values lies at or below this.
function quantile(sorted, q) {
  return sorted.length ? sorted[Math.round(q * (sorted.length - 1))] : 0;
}

// A running battle must be what is timed: the game's clock moved on, nothing paused it, and
// enemies were alive at both ends.
function battleRan(before, after, seconds) {
  return before.battle && after.battle && before.timeScale > 0 && after.timeScale > 0 && !button(after, "ResumeGame") &&
    after.time - before.time > seconds / 2 && before.enemies.length > 0 && after.enemies.length > 0 && after.wall > 0;
}

// seconds of a battle's frames: the gaps between the browser's animation frames, and the game's
// own work in each (what the page measured around its frame function).
async function timeFrames(page, seconds) {
  const before = await probe(page);
  await page.evaluate(() => {
    Module._hw_web_reset_frame_times();
    const gaps = (window.__frameGaps = []);
    let last = null;
    const sample = (t) => {
      if (last !== null) gaps.push(t - last);
      last = t;
      if (window.__frameGaps === gaps) requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  });
  await page.waitForTimeout(seconds * 1000);
  const gaps = await page.evaluate(() => {
    const g = window.__frameGaps;
    window.__frameGaps = null;
    return g;
  });
  const after = await probe(page);
  gaps.sort((a, b) => a - b);
  const r = (v) => Math.round(v * 10) / 10;
  return {
    ran: battleRan(before, after, seconds),
    enemies: [before.enemies.length, after.enemies.length],
    wall: [before.wall, after.wall],
    gameSeconds: r(after.time - before.time),
    frames: gaps.length,
    intervalMs: { median: r(quantile(gaps, 0.5)), p95: r(quantile(gaps, 0.95)), p99: r(quantile(gaps, 0.99)) },
    workMs: { median: r(after.medianMs), p95: r(after.p95Ms), p99: r(after.p99Ms) },
  };
}

// How smooth a busy battle is on a phone held sideways: level 15 opened from the address, timed
// while it runs, at normal speed and with the CPU slowed 4x. The goals (p95 of the frame interval
// at most 20 ms, 33 ms slowed) are reported, not required: a machine's software GPU may not
// reach them. A visible page must open the battle running, not under a board.
async function measureSpeed() {
  const vp = viewports.phone;
  const context = await openContext(join(tmpRoot, "speed"), vp);
  const { page, messages } = await load(context, "?level=15&seed=1");
  const opened = await waitFor(page, "the level 15 battle", (s) => s.battle, 20000);
  await page.waitForTimeout(2500);
  const shown = await probe(page);
  check(opened.level === 15 && !button(shown, "ResumeGame") && shown.timeScale > 0 && shown.time > opened.time && shown.enemies.length > 0,
    `?level=15 in a visible page opens the battle running (game time ${opened.time.toFixed(1)} s -> ${shown.time.toFixed(1)} s, ` +
    `${shown.enemies.length} enemies, no pause board)`);
  await shoot(page, "speed-level15");
  const cdp = await context.newCDPSession(page);
  const figures = {};
  const goals = { normal: 20, cpu4x: 33 };
  for (const [name, rate] of [["normal", 1], ["cpu4x", 4]]) {
    // Each figure on a battle of its own: undefended, the wall of level 15 falls in half a
    // minute.
    if (rate !== 1) {
      await page.reload();
      await page.waitForFunction(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null, null, { timeout: 30000 });
      await waitFor(page, "the level 15 battle", (s) => s.battle && s.enemies.length > 0, 20000);
    }
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    await page.waitForTimeout(1000);
    // A step down of the canvas's pixel ratio draws every sprite afresh: a window with one in
    // it times that, not the battle, and is timed again.
    const steps = () => page.evaluate(() => window.humanwallPage.ratioSteps.length);
    let f;
    for (let tries = 0; tries < 2; tries++) {
      const stepsBefore = await steps();
      f = await timeFrames(page, 6);
      f.ratioStepped = (await steps()) !== stepsBefore;
      if (!f.ratioStepped) break;
    }
    f.pixelRatio = await page.evaluate(() => window.humanwallPage.pixelRatio());
    f.ratioSteps = await page.evaluate(() => window.humanwallPage.ratioSteps);
    f.goalP95Ms = goals[name];
    f.goalMet = f.intervalMs.p95 <= goals[name];
    figures[name] = f;
    check(f.ran, `level 15 ${name}: timed in a running battle (${f.gameSeconds} s of game time, enemies ${f.enemies.join(" -> ")})`);
    console.log(`info level 15 at ${vp.viewport.width}x${vp.viewport.height} dpr ${vp.deviceScaleFactor}, ${name}: ` +
      `${f.frames} frames, interval median ${f.intervalMs.median} / p95 ${f.intervalMs.p95} / p99 ${f.intervalMs.p99} ms ` +
      `(goal p95 <= ${goals[name]} ms: ${f.goalMet ? "met" : "not met"}), game's work median ${f.workMs.median} / ` +
      `p95 ${f.workMs.p95} / p99 ${f.workMs.p99} ms, drawn at ${f.pixelRatio} device px per CSS px`);
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  report.level15 = { viewport: `${vp.viewport.width}x${vp.viewport.height}@${vp.deviceScaleFactor}`, ...figures };
  checkNoReadBack("level 15", messages);
  await context.close();
}

// ---------------------------------------------------------------- fingers and taps

// Several fingers at once on a phone, through the DevTools protocol: a touch start or move
// lists every finger on the screen (a new one in the list goes down), a touch end the fingers
// it lifts (none: all of them). Quick taps send their start and end together, so that no frame
// runs between them.
async function fingersAndQuickTaps(context) {
  const { page, errors } = await load(context, "?level=1");
  const pointer = new Pointer(page, true);
  const cdp = await pointer.cdp();
  // Fingers at field points: { id: [x, y] }; an empty set lifts every finger.
  const fingers = async (type, at) => {
    const touchPoints = [];
    for (const [id, [x, y]] of Object.entries(at)) {
      const p = await pointer.toPage(x, y);
      touchPoints.push({ x: p.x, y: p.y, id: Number(id) });
    }
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  };
  const quickTap = async (x, y) => {
    const p = await pointer.toPage(x, y);
    await Promise.all([
      cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id: 9 }] }),
      cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] }),
    ]);
  };
  const at = (s, op) => {
    const b = button(s, op);
    return b && [b.x, b.y];
  };

  // A page opened in the background opens the battle paused: back to it first.
  let s = await waitFor(page, "the first tutorial", (s) => button(s, "CheckTutorial"), 20000);
  if (button(s, "ResumeGame")) {
    await quickTap(...at(s, "ResumeGame"));
    s = await waitFor(page, "the board closed", (s) => !button(s, "ResumeGame"), 3000);
  }
  await shoot(page, "fingers-tutorial");
  check(/^Touch the field/.test(s.hint), `fingers: on a touch screen the tutorial says to touch: "${s.hint}"`);

  // A quick tap on a button presses it: the tutorial turns its page, then starts the battle.
  const first = s.hint;
  await quickTap(...at(s, "CheckTutorial"));
  s = await waitFor(page, "the second tutorial page", (s) => s.hint && s.hint !== first, 3000).catch(() => probe(page));
  check(/Touch them/.test(s.hint), `fingers: a quick tap turned the tutorial's page: "${s.hint}"`);
  if (button(s, "CheckTutorial")) await quickTap(...at(s, "CheckTutorial"));
  s = await waitFor(page, "the battle under way", (s) => !button(s, "CheckTutorial") && button(s, "PauseGame"), 3000);

  // Quick taps on an enemy: each fires, once the gunner may fire again.
  const open = (e) => e.x > 100 && e.x < 700 && e.y > 60 && e.y < 400;
  s = await waitFor(page, "an enemy on the open field", (s) => s.enemies.some(open), 30000);
  let shots = 0;
  const taps = 12;
  for (let i = 0; i < taps; i++) {
    const before = await probe(page);
    const e = before.enemies.find(open) || { x: 400, y: 240 };
    await quickTap(e.x, e.y);
    await page.waitForTimeout(650);
    if ((await probe(page)).nextFire > before.nextFire) shots++;
  }
  report.quickTapShots = `${shots} of ${taps}`;
  check(shots === taps, `fingers: every quick tap on an enemy fired (${shots} of ${taps})`);

  // One finger holds the aim while another presses pause, then resume, and lifts.
  const aim = { 1: [400, 240] };
  s = await probe(page);
  await fingers("touchStart", aim);
  await page.waitForTimeout(300);
  await fingers("touchStart", { ...aim, 2: at(s, "PauseGame") });
  await page.waitForTimeout(100);
  await fingers("touchEnd", { 2: at(s, "PauseGame") });
  s = await waitFor(page, "the pause board", (s) => button(s, "ResumeGame"), 3000).catch(() => probe(page));
  await shoot(page, "fingers-paused");
  check(!!button(s, "ResumeGame"), "fingers: a second finger paused the battle while the first held the aim");
  if (button(s, "ResumeGame")) {
    await fingers("touchStart", { ...aim, 2: at(s, "ResumeGame") });
    await page.waitForTimeout(100);
    await fingers("touchEnd", { 2: at(s, "ResumeGame") });
    await waitFor(page, "the board closed", (s) => !button(s, "ResumeGame"), 3000).catch(() => {});
  }
  const held = (await probe(page)).nextFire;
  await page.waitForTimeout(1500);
  const after = await probe(page);
  check(!button(after, "ResumeGame") && after.nextFire >= held + 1,
    `fingers: the gunner kept firing after the other finger lifted (next shot ${held} -> ${after.nextFire})`);
  await fingers("touchEnd", {});
  await page.waitForTimeout(700);
  const lifted = (await probe(page)).nextFire;
  await page.waitForTimeout(1000);
  check((await probe(page)).nextFire === lifted, "fingers: lifting the last finger stopped the gunner");
  check(errors.length === 0, `fingers: no error in the console${errors.length ? ": " + errors.join(" | ") : ""}`);
}

// ---------------------------------------------------------------- a phone on a slow link

// In the page: true once the menu is drawn, the sounds that come after it have arrived and
// the service worker is active: the whole game is on the phone.
const wholeGame = `(async () => {
  const p = window.humanwallPage;
  if (!p || typeof p.firstFrameMs !== "number" || p.soundsMs === null) return false;
  const r = await navigator.serviceWorker.getRegistration();
  return !!(r && r.active && r.active.state === "activated");
})()`;

const fileOf = (url) => decodeURIComponent(new URL(url).pathname).replace(/^\//, "") || "index.html";
const kB = (n) => `${(n / 1000).toFixed(1)} kB`;

// From inside a service worker: how long one small fetch over the network takes. On the slow
// link it cannot be shorter than its round trip.
const workerProbe = `(async () => {
  const t = performance.now();
  const r = await fetch(new URL("./?worker-probe=" + Date.now(), self.registration.scope), { cache: "no-store" });
  await r.arrayBuffer();
  return performance.now() - t;
})()`;

// The icons of the manifest the browser found: each loaded in the page, with its size.
const manifestIcons = (manifestUrl, icons) => `Promise.all(${JSON.stringify(icons)}.map((icon) => new Promise((done) => {
  const img = new Image();
  img.onload = () => done({ ...icon, loaded: [img.naturalWidth, img.naturalHeight] });
  img.onerror = () => done({ ...icon, loaded: null });
  img.src = new URL(icon.src, ${JSON.stringify(manifestUrl)}).href;
})))`;

// A phone's first and second visit on the slow 4G link, in one profile kept between them, the
// browser started afresh for each as a phone would after a while. Every page and service worker
// is on the link; what crossed the wire is counted from the browser's own network events.
async function measureSlowLink() {
  console.log("-- a phone on a slow 4G link (1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip)");
  const profile = join(tmpRoot, "slow");
  const visit = (shotWhileLoading) => openVisit({ executable: chromiumPath, args: flags, profile, url: address, link: slow4g,
    shotWhileLoading });
  const out = (report.slowLink = { link: slow4g });

  // The first visit: until the menu's first frame, then until the whole game is there.
  const first = await visit(join(outDir, "slow-loading.png"));
  const start = first.firstFrameAt - first.firstFrameMs;
  // On the link no byte of an answer arrives sooner than a round trip after its request: a
  // request begun later than that before the first frame (the sounds, asked for as it is drawn)
  // had nothing before it, whatever the few milliseconds between the page's clock and the
  // browser's.
  const beforeMenu = tally(first.requests().filter((r) => r.startMs < first.firstFrameAt - slow4g.latency));
  await first.settle(wholeGame, "the whole game: the sounds and the service worker", 180000);
  const all = first.requests();
  const whole = tally(all);
  const wholeMs = Math.max(...all.map((r) => r.endMs || 0)) - start;
  const watch = await first.evaluate("window.__hwLoadWatch");
  const pageState = await first.evaluate(`({ version: humanwallPage.version ?? null, persisted: humanwallPage.persisted ?? null,
    soundsMs: humanwallPage.soundsMs ?? null, worker: humanwallPage.serviceWorker ?? null })`);
  out.firstVisit = { menuMs: Math.round(first.firstFrameMs), bytesBeforeMenu: beforeMenu.wireBytes, wholeMs: Math.round(wholeMs),
    wholeBytes: whole.wireBytes, bySource: whole.bySource, byTarget: whole.byTarget, page: pageState, requests: listing(all, start) };
  console.log(`info first visit: menu drawn ${(first.firstFrameMs / 1000).toFixed(1)} s after navigation (goal 7 s), ` +
    `${kB(beforeMenu.wireBytes)} before it in ${beforeMenu.wireRequests} requests; the whole game ${kB(whole.wireBytes)} ` +
    `by ${(wholeMs / 1000).toFixed(1)} s (page ${kB(whole.byTarget.page?.bytes || 0)}, worker ${kB(whole.byTarget.service_worker?.bytes || 0)})`);
  check(beforeMenu.wireBytes <= 1.0e6, `slow link: at most 1.0 MB crossed the wire before the menu (${kB(beforeMenu.wireBytes)})`);
  check(whole.wireBytes <= 2.0e6, `slow link: at most 2 MB for the whole game (${kB(whole.wireBytes)})`);

  // The bar: shown before the first frame, its value growing with the bytes.
  const bar = watch.samples.filter((s) => s.shown && s.max > 0 && s.t < first.firstFrameMs);
  const values = bar.map((s) => s.value);
  const barMax = bar[bar.length - 1]?.max;
  out.progress = { samples: bar.length, first: values[0], last: values[values.length - 1], max: barMax, shot: first.shot };
  check(new Set(values).size >= 3 && values.every((v, i) => i === 0 || v >= values[i - 1]) && values[values.length - 1] > values[0],
    `slow link: the progress bar was shown and grew before the menu (${bar.length} looks, ${new Set(values).size} values, ` +
    `${values[0]} -> ${values[values.length - 1]} of ${barMax}; ${first.shot ? first.shot.file : "no picture taken"})`);
  check(watch.persistAsked > 0, `the page asked for persistent storage (${watch.persistAsked} times; granted: ${pageState.persisted})`);

  // The worker's own fetches go over the slow link too.
  const slowed = [];
  for (const w of first.workers()) slowed.push(await first.browser.evaluate(w, workerProbe).catch((e) => String(e)));
  // The worker's own script is fetched by the browser as it starts the worker, before the link
  // can be set on it: what the worker's code fetches is what is held to the link.
  const fetched = all.filter((r) => r.target === "service_worker" && r.from === "network" && fileOf(r.url) !== "sw.js");
  out.workerProbeMs = slowed.map((ms) => (typeof ms === "number" ? Math.round(ms) : ms));
  check(slowed.length > 0 && slowed.every((ms) => typeof ms === "number" && ms >= slow4g.latency) &&
    fetched.every((r) => r.endMs - r.startMs >= slow4g.latency),
    `slow link: the service worker's fetches were slowed too (a probe from the worker took ${out.workerProbeMs.join(", ")} ms; ` +
    `its ${fetched.length} network fetches of the visit took ${fetched.map((r) => Math.round(r.endMs - r.startMs)).join(", ") || "-"} ms)`);
  await first.close();

  // The second visit: nothing of the game's own files from the network.
  const second = await visit(null);
  const start2 = second.firstFrameAt - second.firstFrameMs;
  await second.settle("true", "the second visit's requests", 60000, 1500);
  const again = second.requests();
  const t2 = tally(again);
  // The browser checks the worker's script for a newer one by itself at each visit.
  const fetchedFiles = again.filter((r) => r.from === "network" && r.status !== 304 && site.has(fileOf(r.url)) && fileOf(r.url) !== "sw.js");
  out.secondVisit = { menuMs: Math.round(second.firstFrameMs), wireBytes: t2.wireBytes, bySource: t2.bySource,
    gameFilesFromNetwork: fetchedFiles.map((r) => fileOf(r.url)), requests: listing(again, start2) };
  console.log(`info second visit: menu drawn ${(second.firstFrameMs / 1000).toFixed(1)} s after navigation (goal 1.5 s), ` +
    `${kB(t2.wireBytes)} on the wire in ${t2.wireRequests} requests (${JSON.stringify(t2.bySource)})`);
  check(fetchedFiles.length === 0, `slow link: the second visit fetched none of the game's files from the network ` +
    `(${fetchedFiles.map((r) => `${fileOf(r.url)} ${kB(r.bytes)}`).join(", ") || "none"}; ${kB(t2.wireBytes)} on the wire in all)`);

  // Installable, in this profile that has the page and its worker; every icon of the manifest loads.
  const { installabilityErrors } = await second.browser.send("Page.getInstallabilityErrors", {}, second.page);
  const manifest = await second.browser.send("Page.getAppManifest", {}, second.page);
  const icons = manifest.data ? JSON.parse(manifest.data).icons || [] : [];
  const loaded = icons.length ? await second.evaluate(manifestIcons(manifest.url, icons)) : [];
  out.installability = { errors: installabilityErrors, icons: loaded };
  const errorText = installabilityErrors.map((e) => e.errorId + (e.errorArguments.length ? ` ${JSON.stringify(e.errorArguments)}` : "")).join(", ");
  const sized = (i) => i.loaded && (i.sizes === "any" || i.sizes.split(/\s+/).includes(`${i.loaded[0]}x${i.loaded[1]}`));
  const pngIcons = loaded.filter((i) => i.type === "image/png");
  check(installabilityErrors.length === 0, `installable: Chromium reports no installability errors (${errorText || "none"})`);
  check(loaded.length > 0 && loaded.every(sized) && [192, 512].every((n) => pngIcons.some((i) => i.loaded[0] === n)) &&
    loaded.some((i) => /maskable/.test(i.purpose || "")),
    `installable: every icon of the manifest loads at its size, with 192 and 512 px PNGs and a maskable one ` +
    `(${loaded.map((i) => `${i.src} ${i.loaded ? i.loaded.join("x") : "not loaded"}${i.purpose ? " " + i.purpose : ""}`).join(", ")})`);
  await second.close();
}

// ---------------------------------------------------------------- the runs

const chromiumPath = findChromium();
const { server, address } = await startServer();
console.log(`page at ${address}, browser ${chromiumPath}`);
// --disable-dev-shm-usage: a container's /dev/shm may be missing or tiny. WebGL and the page's
// compositing both run on the software GPU (SwiftShader): with the GPU switched off instead, the
// compositor reads every WebGL frame back and says so in the console ("GPU stall due to
// ReadPixels"), which would hide a read-back of the game's own.
const flags = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-dev-shm-usage", "--disable-quic",
  "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"];

async function openContext(userDataDir, viewport) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath,
    headless: true,
    args: flags,
    ...viewport,
  });
}

// Every console error and page error of a page, for the "no error in the console" check, and
// every console message of any kind, for the checks of what the browser says of the drawing.
function watchConsole(page, errors, messages) {
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
    messages.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
}

async function load(context, query = "", at = address) {
  const page = context.pages()[0] && !context.pages()[0].url().startsWith("http") ? context.pages()[0] : await context.newPage();
  const errors = [], messages = [];
  watchConsole(page, errors, messages);
  await page.goto(at + query);
  await page.waitForFunction(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null, null, { timeout: 30000 });
  return { page, errors, messages, firstFrameMs: await page.evaluate(() => window.humanwallPage.firstFrameMs) };
}

// The GL renderers turn sprites as they draw them: nothing is read back from the GPU, which
// stalls a phone's frame. The browser names every read-back of a WebGL canvas in the console.
function checkNoReadBack(what, messages) {
  const reads = messages.filter((m) => /ReadPixels/.test(m));
  check(reads.length === 0, `${what}: nothing was read back from the GPU${reads.length ? ": " + reads[0] : ""}`);
}

// The canvas's device pixels per CSS pixel: the screen's, at most 2, or less where the page
// stepped down for late frames (it says so in ratioSteps).
async function checkPixelRatio(page, name, vp) {
  const c = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, ratio: window.humanwallPage.pixelRatio(),
      steps: window.humanwallPage.ratioSteps };
  });
  const wanted = Math.min(vp.deviceScaleFactor, 2);
  check((c.ratio === wanted || (c.ratio < wanted && c.ratio >= 1 && c.steps.length > 0)) &&
    Math.abs(c.w - Math.round(c.cssW * c.ratio)) <= 1 && Math.abs(c.h - Math.round(c.cssH * c.ratio)) <= 1,
    `${name}: the canvas is drawn at ${c.ratio} device pixels per CSS pixel (${c.w}x${c.h}; the screen has ${vp.deviceScaleFactor}, ` +
    `at most 2 are drawn${c.steps.length ? `, stepped down for late frames: ${JSON.stringify(c.steps)}` : ""})`);
  return c;
}

// Kills this browser's page processes outright (SIGKILL), as a phone does to a tab it needs
// the memory of: found by their command line, which names the profile folder.
async function killRenderers(userDataDir, page) {
  const crashed = page.waitForEvent("crash", { timeout: 10000 }).catch(() => {});
  let killed = 0;
  for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    let cmd = "";
    try {
      cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8");
    } catch {
      continue;
    }
    if (cmd.includes("--type=renderer") && !cmd.includes("--top-chrome-webui") && cmd.includes(userDataDir)) {
      try {
        process.kill(Number(pid), "SIGKILL");
        killed++;
      } catch {}
    }
  }
  await crashed;
  return killed;
}

const viewports = {
  phone: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  desktop: { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 },
};

const tmpRoot = mkdtempSync(join(tmpdir(), "hw-browser-"));
try {
  await measureSlowLink();

  for (const [kind, vp] of Object.entries(viewports)) {
    let name = kind;
    console.log(`-- ${name} ${vp.viewport.width}x${vp.viewport.height} dpr ${vp.deviceScaleFactor}`);
    const touch = !!vp.hasTouch;
    const context = await openContext(join(tmpRoot, kind), vp);
    // The phone is served by a server of its own, which it can lose.
    const own = kind === "phone" ? await startServer() : null;
    let { page, errors, messages, firstFrameMs } = await load(context, "", own ? own.address : address);
    report[`${kind}FirstFrameMs`] = Math.round(firstFrameMs);
    await page.waitForTimeout(500);
    const menu = await shoot(page, `${name}-menu`);
    check(menu.colours > 50 && menu.lit > 0.5, `${name}: the menu is drawn (${menu.colours} colours, ${menu.file})`);
    if (own) {
      // After one visit the phone keeps what it needs: the rest of its run, a battle won and
      // the progress kept over reloads, is played with the server gone and the network off.
      await waitForPage(page, "the whole game on the phone", wholeGame, 60000);
      own.server.kill();
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null, null, { timeout: 30000 });
      name = "phone offline";
      await page.waitForTimeout(500);
      const offline = await shoot(page, "phone-offline-menu");
      check(offline.colours > 50 && offline.lit > 0.5,
        `${name}: reloaded with the network off and its server gone, the menu is drawn (${offline.colours} colours, ${offline.file})`);
    }
    const canvas = await checkPixelRatio(page, name, vp);
    check(canvas.cssW === vp.viewport.width && canvas.cssH === vp.viewport.height,
      `${name}: the canvas fills the window (${canvas.cssW}x${canvas.cssH})`);

    // Turned on its side and back: the canvas follows, still at its pixel ratio.
    const turned = { width: vp.viewport.height, height: vp.viewport.width };
    await page.setViewportSize(turned);
    await page.waitForTimeout(400);
    const side = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height,
      window.humanwallPage.pixelRatio()]);
    await shoot(page, `${name}-turned`);
    await page.setViewportSize(vp.viewport);
    await page.waitForTimeout(400);
    const again = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height,
      window.humanwallPage.pixelRatio()]);
    check(side[0] === Math.round(turned.width * side[2]) && side[1] === Math.round(turned.height * side[2]) &&
      again[0] === Math.round(vp.viewport.width * again[2]) && again[1] === Math.round(vp.viewport.height * again[2]),
      `${name}: the canvas follows a turn of the screen (${side[0]}x${side[1]}, back to ${again[0]}x${again[1]})`);

    // A tap is one press for the game: the browser must not send a mouse click after it.
    await page.evaluate(() => {
      window.__mouseDowns = 0;
      document.getElementById("canvas").addEventListener("mousedown", () => window.__mouseDowns++, true);
    });
    const pointer = new Pointer(page, touch);
    const won = await winBattle(page, pointer).catch(async (e) => {
      await shoot(page, `${name}-not-won`);
      throw e;
    });
    await page.waitForTimeout(300);
    const victory = await shoot(page, `${name}-victory`);
    report[`${kind}WallFell`] = won.lost;
    check(won.state.won, `${name}: level 1 won, the VICTORY board shows (${victory.file})`);
    checkNoReadBack(`${name}: a whole battle`, messages);
    if (touch) {
      check(won.tutorialPages > 0, `${name}: the tutorial was paged through by touch (${won.tutorialPages} pages)`);
      check((await page.evaluate(() => window.__mouseDowns)) === 0, `${name}: no mouse click came after the taps`);
    }

    if (kind === "phone") {
      await reloadOnTheVictoryBoardKeepsTheCoins(page, name);
      // Reload at once: the won level is kept.
      await page.reload();
      await page.waitForFunction(() => window.humanwallPage && window.humanwallPage.firstFrameMs !== null);
      check((await probe(page)).level === 2 && (await savedLevel(page)) === 2, `${name}: after a reload the saved level is 2`);
    } else {
      // Kill the page's process right after the win, then start again.
      const killed = await killRenderers(join(tmpRoot, kind), page);
      await page.close().catch(() => {});
      ({ page, errors } = await load(context));
      check(killed > 0 && (await probe(page)).level === 2,
        `${name}: the page's process killed right after the win (${killed}), started again: level 2`);
    }

    // A hidden tab pauses a running battle.
    const p2 = new Pointer(page, touch);
    await press(page, p2, "PlayGame");
    await waitFor(page, "the level 2 battle", (s) => s.battle && button(s, "PauseGame"), 20000);
    while (await press(page, p2, "CheckTutorial"));
    await waitFor(page, "the first enemy", (s) => s.enemies.length > 0, 30000);
    // Headless chromium never hides a page by itself (no window to minimise, no tab strip),
    // so the page is told it is hidden the way a browser tells it: document.hidden and
    // visibilityState change and visibilitychange fires; then it is shown again.
    const setHidden = (h) => page.evaluate((h) => {
      for (const [k, v] of [["hidden", h], ["visibilityState", h ? "hidden" : "visible"]])
        Object.defineProperty(document, k, { configurable: true, get: () => v });
      document.dispatchEvent(new Event("visibilitychange"));
    }, h);
    await setHidden(true);
    const hidden = await page.evaluate(() => document.visibilityState);
    await page.waitForTimeout(500);
    await setHidden(false);
    const back = await waitFor(page, "the pause board", (s) => button(s, "ResumeGame"), 3000).catch((e) => ({ error: String(e) }));
    await shoot(page, `${name}-paused`);
    check(!!(back.buttons && button(back, "ResumeGame")), `${name}: a hidden tab (${hidden}) paused the battle: the pause board is open`);

    check(errors.length === 0, `${name}: no error in the console${errors.length ? ": " + errors.join(" | ") : ""}`);
    // The game says so in a warning when the mixer cannot decode a sound it was asked to play
    // (the musics are decoded whole at their first play); the menu's and the battle's music
    // have both been asked for by now.
    const unplayed = messages.filter((m) => /cannot (play|load) sound/.test(m));
    check(unplayed.length === 0, `${name}: every sound asked for was decoded${unplayed.length ? ": " + unplayed.join(" | ") : ""}`);
    await context.close();
    if (own) own.server.kill();
  }

  await checkUnfetchable();
  await checkUpdate();
  await fingerSizedButtons();
  {
    console.log("-- fingers");
    const context = await openContext(join(tmpRoot, "fingers"), viewports.phone);
    await fingersAndQuickTaps(context);
    await context.close();
  }

  await checkHeldUpright();

  // A save the game cannot read is reported and left as it was; a browser that keeps no storage
  // still plays, and says that progress will not be kept.
  {
    const context = await openContext(join(tmpRoot, "damaged"), viewports.desktop);
    const first = context.pages()[0];
    await first.goto(address + "no-such-page");
    const foreign = "humanwall-prefs 1\ni 4c6576656c 2\ngarbage\n";
    await first.evaluate((t) => localStorage.setItem("humanwall-prefs", t), foreign);
    const { page, errors } = await load(context);
    const notices = await page.evaluate(() => window.humanwallPage.notices);
    const shown = await page.evaluate(() => getComputedStyle(document.getElementById("notice")).display);
    check(notices.some((n) => n.kind === "damaged") && shown === "block" &&
      (await page.evaluate(() => localStorage.getItem("humanwall-prefs"))) === foreign,
      `a damaged save is reported on the page and left untouched: "${notices.map((n) => n.text).join(" / ")}"`);
    check(errors.length === 0, `damaged save: no error in the console${errors.length ? ": " + errors.join(" | ") : ""}`);
    await context.close();
  }
  {
    const context = await openContext(join(tmpRoot, "refused"), viewports.desktop);
    await context.addInitScript(() => {
      Object.defineProperty(window, "localStorage", {
        get() {
          throw new DOMException("The user denied permission to access the database.", "SecurityError");
        },
      });
    });
    const { page } = await load(context);
    await page.waitForTimeout(300);
    const notices = await page.evaluate(() => window.humanwallPage.notices);
    const menu = await shoot(page, "storage-refused");
    check(notices.some((n) => n.kind === "storage" && /not be kept/.test(n.text)) && menu.colours > 50,
      `storage refused: the game starts and says progress will not be kept: "${notices.map((n) => n.text).join(" / ")}"`);
    await context.close();
  }

  // The autoplay player from the address: the same battles on every run.
  const runs = [];
  for (let i = 0; i < 2; i++) {
    const context = await openContext(join(tmpRoot, "autoplay" + i), viewports.desktop);
    const { page } = await load(context, "?autoplay=1&battles=3&seed=1");
    await page.waitForFunction(() => window.humanwallPage.finished, null, { timeout: 240000, polling: 500 });
    runs.push((await page.evaluate(() => window.humanwallPage.lines)).filter((l) => l.startsWith("battle ")));
    await context.close();
  }
  report.autoplayLines = runs[0];
  check(runs[0].length === 3 && runs[0].join("\n") === runs[1].join("\n"),
    `autoplay: the same 3 battle lines on both runs:\n    ${runs[0].join("\n    ")}`);
  if (desktopBinary) {
    const prefsDir = mkdtempSync(join(tmpdir(), "hw-desktop-"));
    const out = execFileSync(desktopBinary, ["--headless", "--autoplay", "--battles", "3", "--seed", "1",
      "--prefs", join(prefsDir, "prefs.sqlite3")]).toString();
    rmSync(prefsDir, { recursive: true, force: true });
    report.desktopAutoplayLines = out.split("\n").filter((l) => l.startsWith("battle "));
    report.autoplayMatchesDesktop = report.desktopAutoplayLines.join("\n") === runs[0].join("\n");
    console.log(`info autoplay lines ${report.autoplayMatchesDesktop ? "match" : "differ from"} the desktop's`);
  }

  await measureSpeed();

  // Each file's size at gzip -9, beside what the slow link's visits counted on the wire (the
  // server may send brotli instead). Files compressed ahead beside their original are left out.
  let total = 0;
  report.download = {};
  for (const f of site) {
    if (/\.(br|gz)$/.test(f) && site.has(f.replace(/\.(br|gz)$/, ""))) continue;
    const gz = gzipSync(readFileSync(join(siteDir, f)), { level: 9 }).length;
    report.download[f] = gz;
    total += gz;
  }
  report.downloadBytes = total;
  console.log(`info download ${(total / 1e6).toFixed(2)} MB compressed: ${JSON.stringify(report.download)}`);
} finally {
  server.kill();
  rmSync(tmpRoot, { recursive: true, force: true });
  writeFileSync(join(outDir, "report.json"), JSON.stringify(report, null, 2) + "\n");
}
console.log(failures.length ? `${failures.length} browser check(s) failed` : "all browser checks passed");
process.exit(failures.length ? 1 : 0);

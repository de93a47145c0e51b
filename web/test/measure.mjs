// A phone's visits of the page on a slow link, measured: every request of the page and of its
// service worker, where its answer came from (the network, the browser's caches, the worker),
// the bytes that crossed the wire for it, and when.
import { writeFileSync } from "node:fs";
import { Browser } from "./cdp.mjs";

// A slow 4G link: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip (DevTools takes bytes a
// second and the latency in milliseconds).
export const slow4g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

// A phone held sideways: 844x390 CSS pixels, 3 device pixels to one, a touch screen.
export const phoneScreen = { width: 844, height: 390, deviceScaleFactor: 3, mobile: true };

// Runs in every page before the page's own scripts: the progress bar's value and whether it is
// shown, every 50 ms until the game's first frame, and each call of navigator.storage.persist().
export const loadWatch = `(${function () {
  const watch = (window.__hwLoadWatch = { samples: [], persistAsked: 0 });
  if (navigator.storage && navigator.storage.persist) {
    const persist = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = () => {
      watch.persistAsked++;
      return persist();
    };
  }
  const look = () => {
    const bar = document.getElementById("progress");
    const page = window.humanwallPage;
    if (bar) {
      const style = getComputedStyle(bar);
      watch.samples.push({ t: Math.round(performance.now()), value: bar.value, max: bar.max,
        shown: bar.getClientRects().length > 0 && style.visibility !== "hidden" && Number(style.opacity) > 0 });
    }
    if (!page || page.firstFrameMs === null || page.firstFrameMs === undefined) setTimeout(look, 50);
  };
  look();
}})();`;

// Where an answer came from, as DevTools tells it. A blob or data address is the page's own.
function source(response, url) {
  if (!/^https?:/.test(url)) return "page itself";
  if (response.fromServiceWorker) return "service worker";
  if (response.fromDiskCache) return "disk cache";
  if (response.fromPrefetchCache) return "prefetch cache";
  return "network";
}

// One start of the browser on the profile folder, one page at url, every target on the link
// given (null: no throttle). The caller reads the page, then calls close().
export async function openVisit({ executable, args, profile, url, link, screen = phoneScreen, shotWhileLoading = null }) {
  const browser = await Browser.launch(executable, profile, args);
  const targets = new Map(); // sessionId -> { type, url }
  const requests = new Map(); // sessionId/requestId -> what is known of the request
  // The status the server sent, where the browser shows another: a revalidated copy is a 200
  // from the cache for the page, a 304 on the wire.
  const wireStatus = new Map();
  let lastActivity = Date.now();
  const record = (sid, p) => requests.get(sid + "/" + p.requestId);

  browser.on("Network.requestWillBeSent", (p, sid) => {
    lastActivity = Date.now();
    const key = sid + "/" + p.requestId;
    // A redirect goes on under the same id: the hop before it is kept under its own key.
    if (p.redirectResponse && requests.has(key))
      requests.set(key + "#" + p.timestamp, { ...requests.get(key), key: key + "#" + p.timestamp, status: p.redirectResponse.status, done: true });
    requests.set(key, { key, target: targets.get(sid)?.type || "?", url: p.request.url, startMs: p.wallTime * 1000, ts: p.timestamp,
      from: "network", status: null, bytes: 0, done: false });
  });
  browser.on("Network.responseReceived", (p, sid) => {
    const r = record(sid, p);
    if (!r) return;
    r.status = p.response.status;
    if (r.from === "network") r.from = source(p.response, r.url);
    if (p.response.serviceWorkerResponseSource) r.workerSource = p.response.serviceWorkerResponseSource;
    const headers = Object.fromEntries(Object.entries(p.response.headers || {}).map(([k, v]) => [k.toLowerCase(), v]));
    r.encoding = headers["content-encoding"] || "identity";
  });
  browser.on("Network.responseReceivedExtraInfo", (p, sid) => wireStatus.set(sid + "/" + p.requestId, p.statusCode));
  browser.on("Network.requestServedFromCache", (p, sid) => {
    const r = record(sid, p);
    if (r) r.from = "memory cache";
  });
  const finish = (p, sid) => {
    lastActivity = Date.now();
    const r = record(sid, p);
    if (!r) return null;
    r.done = true;
    r.endMs = r.startMs + (p.timestamp - r.ts) * 1000;
    return r;
  };
  browser.on("Network.loadingFinished", (p, sid) => {
    const r = finish(p, sid);
    if (r) r.bytes = p.encodedDataLength;
  });
  browser.on("Network.loadingFailed", (p, sid) => {
    const r = finish(p, sid);
    if (r) r.failed = p.errorText;
  });

  // Every page and worker is attached before it runs: on the link, watched, then let go.
  const attached = new Map(); // targetId -> promise of its sessionId, once set up
  browser.on("Target.attachedToTarget", ({ sessionId, targetInfo }) => {
    targets.set(sessionId, { type: targetInfo.type, url: targetInfo.url });
    const send = (m, p = {}) => browser.send(m, p, sessionId).catch(() => {});
    const setUp = (async () => {
      if (["page", "service_worker", "worker", "shared_worker"].includes(targetInfo.type)) {
        await send("Network.enable");
        if (link) await send("Network.emulateNetworkConditions", link);
      }
      if (targetInfo.type === "page") {
        await send("Page.enable");
        await send("Runtime.enable");
        await send("Emulation.setDeviceMetricsOverride", screen);
        await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
        await send("Page.addScriptToEvaluateOnNewDocument", { source: loadWatch });
        // No attaching from the page as well: a service worker attached twice, from the page and
        // from the browser, never starts, and the page's registration waits for good.
      }
      await send("Runtime.runIfWaitingForDebugger");
      return sessionId;
    })();
    attached.set(targetInfo.targetId, setUp);
  });
  await browser.send("Target.setAutoAttach", { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  for (let i = 0; !attached.has(targetId); i++) {
    if (i > 100) throw new Error("the new page was never attached");
    await new Promise((r) => setTimeout(r, 50));
  }
  const page = await attached.get(targetId);
  const evaluate = (expression) => browser.evaluate(page, expression);

  await browser.send("Page.navigate", { url }, page);
  let shot = null;
  const end = Date.now() + 120000;
  for (;;) {
    const state = await evaluate(`({ drawn: !!window.humanwallPage && typeof humanwallPage.firstFrameMs === "number",
      bar: (() => { const b = document.getElementById("progress"); return b && b.max ? b.value / b.max : null; })() })`).catch(() => ({}));
    if (state.drawn) break;
    if (shotWhileLoading && !shot && state.bar > 0.3 && state.bar < 0.9) {
      const { data } = await browser.send("Page.captureScreenshot", { format: "png" }, page);
      writeFileSync(shotWhileLoading, Buffer.from(data, "base64"));
      shot = { file: shotWhileLoading, share: state.bar };
    }
    if (Date.now() > end) throw new Error(`the menu was not drawn within 120 s of ${url}`);
    await new Promise((r) => setTimeout(r, 100));
  }
  const times = await evaluate("({ firstFrameMs: humanwallPage.firstFrameMs, origin: performance.timeOrigin })");

  return {
    browser,
    page,
    evaluate,
    shot,
    firstFrameMs: times.firstFrameMs,
    firstFrameAt: times.origin + times.firstFrameMs,
    // The sessions of the page's service workers.
    workers: () => [...targets].filter(([, t]) => t.type === "service_worker").map(([sid]) => sid),
    requests: () => [...requests.values()].map((r) => ({ ...r, status: wireStatus.get(r.key) ?? r.status })),
    // Resolves once the test holds in the page and no request has been under way for quietMs.
    async settle(test, what, timeoutMs = 120000, quietMs = 1500) {
      const stop = Date.now() + timeoutMs;
      for (;;) {
        const busy = [...requests.values()].filter((r) => !r.done).map((r) => r.url);
        const holds = await evaluate(test).catch((e) => String(e));
        if (!busy.length && Date.now() - lastActivity >= quietMs && holds === true) return;
        if (Date.now() > stop)
          throw new Error(`timed out waiting for ${what} (${holds === true ? "it holds" : `it does not hold: ${holds}`}; under way: ${busy.join(", ") || "nothing"})`);
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    close: () => browser.close(),
  };
}

// What of the requests crossed the wire: bytes as received (headers and the compressed body),
// the answers that came from the caches or the worker counted apart. A 304 carries no file.
export function tally(requests) {
  const out = { wireBytes: 0, wireRequests: 0, bodyRequests: 0, bySource: {}, byTarget: {} };
  for (const r of requests) {
    const src = r.failed ? "failed" : r.from;
    const s = (out.bySource[src] ||= { requests: 0, bytes: 0 });
    s.requests++;
    if (src !== "network") continue;
    s.bytes += r.bytes;
    out.wireBytes += r.bytes;
    out.wireRequests++;
    if (r.status !== 304) out.bodyRequests++;
    const t = (out.byTarget[r.target] ||= { requests: 0, bytes: 0 });
    t.requests++;
    t.bytes += r.bytes;
  }
  return out;
}

// One line a request, for the report.
export function listing(requests, since) {
  return requests.map((r) => ({
    file: new URL(r.url).pathname.replace(/^\//, "") + new URL(r.url).search,
    target: r.target,
    from: r.failed ? `failed: ${r.failed}` : r.from + (r.workerSource ? ` (${r.workerSource})` : ""),
    status: r.status,
    encoding: r.encoding,
    bytes: r.bytes,
    startMs: Math.round(r.startMs - since),
    ms: r.endMs !== undefined ? Math.round(r.endMs - r.startMs) : null,
  }));
}

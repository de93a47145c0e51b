// Serves the built page on localhost: node web/serve.mjs SITE_DIR [PORT]. Port 0 picks a free
// one. Prints "serving http://127.0.0.1:PORT/" once it listens.
//
// It answers as the page's host should (the README's "Hosting the page" says the same):
// - the copy made at build time that the browser accepts, brotli (FILE.br) before gzip
//   (FILE.gz), with Content-Encoding and Vary: Accept-Encoding;
// - names that carry their content's hash (NAME.0123456789.EXT) never change:
//   Cache-Control: public, max-age=31536000, immutable;
// - the fixed names (index.html, sw.js, manifest.webmanifest, build.json) are asked again at
//   each use: Cache-Control: no-cache, with an ETag, and 304 when If-None-Match has it.
import { createServer } from "node:http";
import { readFileSync, statSync } from "node:fs";
import { createHash } from "node:crypto";
import { extname, join, normalize, sep } from "node:path";

const root = normalize(process.argv[2] || ".");
const port = Number(process.argv[3] ?? 8080);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ogg": "audio/ogg",
  ".webmanifest": "application/manifest+json",
};
const hashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;
const cache = new Map();

// A file as it is on disk, read again when it changes; null when there is none.
function load(file) {
  let mtime;
  try {
    const st = statSync(file);
    if (!st.isFile()) return null;
    mtime = st.mtimeMs;
  } catch {
    return null;
  }
  const hit = cache.get(file);
  if (hit && hit.mtime === mtime) return hit;
  const body = readFileSync(file);
  const entry = { mtime, body, tag: createHash("sha256").update(body).digest("hex").slice(0, 20) };
  cache.set(file, entry);
  return entry;
}

// The encodings the request accepts (a q of 0 refuses one).
function accepted(header) {
  const yes = new Set();
  for (const part of (header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) yes.add(name);
  }
  return yes;
}

const server = createServer((req, res) => {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
  } catch {
    res.writeHead(400, { "content-type": "text/plain" }).end("bad address\n");
    return;
  }
  const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
  if (!file.startsWith(root + sep) && file !== root) {
    res.writeHead(403).end();
    return;
  }
  const plain = load(file);
  if (!plain) {
    res.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
    return;
  }
  const want = accepted(req.headers["accept-encoding"]);
  let entry = plain;
  let encoding = null;
  for (const [name, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
    const copy = want.has(name) && load(file + suffix);
    if (copy) {
      entry = copy;
      encoding = name;
      break;
    }
  }
  const headers = { "content-type": types[extname(file)] || "application/octet-stream" };
  if (load(file + ".br") || load(file + ".gz")) headers["vary"] = "Accept-Encoding";
  if (encoding) headers["content-encoding"] = encoding;
  if (hashedName.test(file)) {
    headers["cache-control"] = "public, max-age=31536000, immutable";
  } else {
    headers["cache-control"] = "no-cache";
    headers["etag"] = `"${entry.tag}"`;
    const match = (req.headers["if-none-match"] || "").split(",").map((t) => t.trim().replace(/^W\//, ""));
    if (match.includes(headers["etag"]) || match.includes("*")) {
      delete headers["content-type"];
      res.writeHead(304, headers).end();
      return;
    }
  }
  headers["content-length"] = entry.body.length;
  res.writeHead(200, headers);
  res.end(req.method === "HEAD" ? undefined : entry.body);
});
server.listen(port, "127.0.0.1", () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});

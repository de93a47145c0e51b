// Serves the built page on localhost: node web/serve.mjs SITE_DIR [PORT]. Port 0 picks a free
// one. Prints "serving http://127.0.0.1:PORT/" once it listens. Files go out compressed when the
// browser accepts it, as a web host would send them.
import { createServer } from "node:http";
import { readFileSync, statSync } from "node:fs";
import { extname, join, normalize, sep } from "node:path";
import { gzipSync } from "node:zlib";

const root = normalize(process.argv[2] || ".");
const port = Number(process.argv[3] ?? 8080);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};
const cache = new Map();

function load(file) {
  const mtime = statSync(file).mtimeMs;
  const hit = cache.get(file);
  if (hit && hit.mtime === mtime) return hit;
  const body = readFileSync(file);
  const entry = { mtime, body, gz: gzipSync(body, { level: 9 }) };
  cache.set(file, entry);
  return entry;
}

const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
  const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
  if (!file.startsWith(root + sep) && file !== root) {
    res.writeHead(403).end();
    return;
  }
  let entry;
  try {
    entry = load(file);
  } catch {
    res.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
    return;
  }
  const gzip = /\bgzip\b/.test(req.headers["accept-encoding"] || "");
  const headers = {
    "content-type": types[extname(file)] || "application/octet-stream",
    "cache-control": "no-cache",
  };
  if (gzip) headers["content-encoding"] = "gzip";
  const body = gzip ? entry.gz : entry.body;
  headers["content-length"] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === "HEAD" ? undefined : body);
});
server.listen(port, "127.0.0.1", () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});

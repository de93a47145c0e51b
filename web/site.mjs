// Makes the site a host serves from the linked game and the page's own files:
//   node web/site.mjs OUT_DIR PAGE_DIR ICON_SVG ICONS_DIR SITE_DIR [--sounds DIR] [--build-id TEXT]
// OUT_DIR holds what the build made (humanwall.js, humanwall.wasm, humanwall.data and its
// unpacker humanwall-data.js); PAGE_DIR the page's files (web/page); ICONS_DIR the PNG icons;
// the sounds' folder holds the .ogg files the page fetches after the menu's first frame.
//
// Every file but index.html, sw.js and manifest.webmanifest is written under a name that
// carries its content's hash, so a host may let browsers keep it for good, and a page can only
// ever ask for the files of its own build. index.html names them all (build.json's contents,
// inlined), the worker holds the list under the build's version, and each file that shrinks
// gets its brotli and gzip copies beside it (FILE.br, FILE.gz) for the host to send as they
// are. --build-id mixes TEXT into the version: a second build of the same game, made in
// seconds, for a test of updates.
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { basename, extname, join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const usage = "usage: node web/site.mjs OUT_DIR PAGE_DIR ICON_SVG ICONS_DIR SITE_DIR [--sounds DIR] [--build-id TEXT]";
const args = process.argv.slice(2);
function option(name) {
  const at = args.indexOf(name);
  if (at < 0) return "";
  const value = args[at + 1] ?? "";
  args.splice(at, 2);
  return value;
}
const buildId = option("--build-id");
const soundDir = option("--sounds");
if (args.length !== 5) {
  console.error(usage);
  process.exit(2);
}
const [outDir, pageDir, iconSvg, iconDir, siteDir] = args;

const hashOf = (bytes) => createHash("sha256").update(bytes).digest("hex");
// Files that come out smaller compressed; pictures and sounds are compressed already.
const compressible = new Set([".js", ".wasm", ".data", ".html", ".svg", ".json", ".webmanifest", ".css"]);

function read(file) {
  try {
    return readFileSync(file);
  } catch (e) {
    console.error(`site.mjs: cannot read ${file}: ${e.message}`);
    process.exit(1);
  }
}

// name -> { url, bytes, content }
const files = new Map();
function hashed(name, content) {
  const ext = extname(name);
  const url = `${basename(name, ext)}.${hashOf(content).slice(0, 10)}${ext}`;
  files.set(name, { url, bytes: content.length, content });
  return url;
}

// The game's script is the data's unpacker followed by the game: one request, and the two
// can never come from different builds.
hashed("humanwall.js", Buffer.concat([read(join(outDir, "humanwall-data.js")), Buffer.from("\n"),
  read(join(outDir, "humanwall.js"))]));
hashed("humanwall.wasm", read(join(outDir, "humanwall.wasm")));
hashed("humanwall.data", read(join(outDir, "humanwall.data")));
hashed("icon.svg", read(iconSvg));
for (const f of readdirSync(iconDir).sort()) if (f.endsWith(".png")) hashed(f, read(join(iconDir, f)));
// The sounds go by their place in the game's file system (sounds/NAME.ogg), as NAME.HASH.ogg.
const sounds = soundDir ? readdirSync(soundDir).filter((f) => f.endsWith(".ogg")).sort() : [];
if (soundDir && !sounds.length) {
  console.error(`site.mjs: no .ogg sounds in ${soundDir}`);
  process.exit(1);
}
for (const f of sounds) hashed("sounds/" + f, read(join(soundDir, f)));
const templates = new Set(["index.html", "sw.js", "manifest.webmanifest"]);
for (const f of readdirSync(pageDir).sort())
  if (!templates.has(f)) hashed(f, read(join(pageDir, f)));

// A fixed-name file names the hashed ones by their plain names in src, href and the
// manifest's "src"; each becomes its hashed name.
function rename(text) {
  return text.replace(/((?:src|href)=|"src":\s*)"([^"]+)"/g, (m, lead, name) =>
    files.has(name) ? `${lead}"${files.get(name).url}"` : m);
}

// What the page fetches itself, with its progress bar: the game's script, code and data.
const game = ["humanwall.js", "humanwall.wasm", "humanwall.data"];
const manifest = rename(read(join(pageDir, "manifest.webmanifest")).toString());
const indexTemplate = read(join(pageDir, "index.html")).toString();
const version = hashOf([...files.values()].map((f) => f.url).sort().join("\n") + "\n" + buildId +
  "\n" + manifest + "\n" + indexTemplate).slice(0, 12);
const build = {
  version,
  buildId,
  files: Object.fromEntries([...files].map(([name, f]) => [name, { url: f.url, bytes: f.bytes }])),
  game,
  bytesExpected: game.reduce((n, name) => n + files.get(name).bytes, 0),
  // Fetched once the menu is drawn, into the game's file system under their names here.
  sounds: sounds.map((f) => "sounds/" + f),
  soundBytes: sounds.reduce((n, f) => n + files.get("sounds/" + f).bytes, 0),
};
const buildJson = JSON.stringify(build);
const index = rename(indexTemplate).replace("/*BUILD*/",
  `window.humanwallBuild = ${buildJson.replace(/</g, "\\u003c")};`);
if (index === rename(indexTemplate)) {
  console.error(`site.mjs: ${join(pageDir, "index.html")} has no /*BUILD*/ for the build's list`);
  process.exit(1);
}
// The worker keeps every file of the build, the fixed names included.
const precache = ["./", "manifest.webmanifest", ...[...files.values()].map((f) => f.url)];
const worker = read(join(pageDir, "sw.js")).toString()
  .replace('"/*VERSION*/"', JSON.stringify(version))
  .replace("[/*FILES*/]", JSON.stringify(precache));

rmSync(siteDir, { recursive: true, force: true });
mkdirSync(siteDir, { recursive: true });
const written = [];
function write(name, content) {
  const buf = Buffer.isBuffer(content) ? content : Buffer.from(content);
  writeFileSync(join(siteDir, name), buf);
  const sizes = { name, raw: buf.length };
  if (compressible.has(extname(name))) {
    const br = brotliCompressSync(buf, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: 11,
        [constants.BROTLI_PARAM_LGWIN]: 24,
        [constants.BROTLI_PARAM_SIZE_HINT]: buf.length,
      },
    });
    const gz = gzipSync(buf, { level: 9 });
    // A copy no smaller than the file is left out: the host sends the file itself.
    if (br.length < buf.length) writeFileSync(join(siteDir, name + ".br"), br), (sizes.br = br.length);
    if (gz.length < buf.length) writeFileSync(join(siteDir, name + ".gz"), gz), (sizes.gz = gz.length);
  }
  written.push(sizes);
}
for (const f of files.values()) write(f.url, f.content);
write("index.html", index);
write("sw.js", worker);
write("manifest.webmanifest", manifest);
write("build.json", JSON.stringify({ ...build, sizes: written }, null, 1) + "\n");
for (const s of written)
  console.log(`${s.name.padEnd(36)} ${String(s.raw).padStart(9)} raw ${String(s.gz ?? "-").padStart(9)} gzip ` +
    `${String(s.br ?? "-").padStart(9)} brotli`);

// The page's worker: keeps every file of one build in a cache named by its version and serves
// the page from it, so a later visit needs nothing from the network and plays offline.
//
// A build is taken whole: a newer worker (a new build's sw.js differs by its version) fills its
// own cache with all of its files before it takes over, then drops the caches of older builds.
// It takes over at once: a page registers its worker only once its whole game is in memory, so
// an older page still open asks for no more files, and the next page opened is the new build.
"use strict";
const VERSION = "/*VERSION*/";
const FILES = [/*FILES*/];
const PREFIX = "humanwall-";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  // The hashed files come from the browser's cache, where the page just put them.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // The page's address may carry parameters: the one page serves them all.
  const navigate = request.mode === "navigate";
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(navigate ? "./" : request, { ignoreSearch: navigate }))
    .then((hit) => hit || fetch(request)));
});

// The service worker: keeps the course for offline use after the first visit. The build
// (scripts/web-index.py) writes the site's version and the files the first screens need into
// it, so every build that changes the site makes a new worker with a store of its own; the new
// one takes over while no course is running (web/page.js asks it to before it loads anything),
// and the old store is deleted whole. The page itself puts every file it fetches into the same
// store (the bundle's narration as it arrives), so a second visit needs no network at all.
'use strict';

const VERSION = '@VERSION@';
const FIRST = ['@FIRST@'];
const STORE = 'course-' + VERSION;
const scope = new URL('./', self.location).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then(async (store) => {
    for (const url of FIRST) if (!(await store.match(url))) await store.add(url);
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('course-') && name !== STORE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The site's own files come from the store when it has them (the page's address whatever its
// query), else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const store = await caches.open(STORE);
    const path = new URL(request.url).pathname;
    const page = request.mode === 'navigate' && (path === scope || path === scope + 'index.html');
    const kept = await store.match(page ? './' : request);
    return kept || fetch(request);
  })());
});

// The page's service worker (the build writes it as page/sw.js with its
// version and file list filled in): it keeps the page, its program and its
// assets in a cache named by the version, so the game starts with the
// network off after the first visit. A new build serves a new sw.js (its
// version is a digest of the files), which fills a cache of its own, takes
// over at once and drops the older caches; a page already running keeps the
// program it loaded, the next start loads the new one.
//
// Rule a caller must know: the files are answered from the cache first
// (the network only for files the list does not name); a page address with
// a query (?autoplay=1) is the same page.
'use strict';

const VERSION = '@JB_PAGE_VERSION@';
const CACHE = 'juicebelt-' + VERSION;
const PREFIX = 'juicebelt-';
const FILES = [@JB_PAGE_FILES@];

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        // Past the HTTP cache: the files of this version, not older copies.
        await cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })));
        self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('message', (event) => {
    if (event.data === 'version' && event.source) event.source.postMessage({ version: VERSION });
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        const key = request.mode === 'navigate' ? new URL('index.html', self.registration.scope).href : request;
        const hit = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
        return hit || fetch(request);
    })());
});

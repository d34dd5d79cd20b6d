// The page's service worker: it keeps the files of one build, each checked
// against its SHA-256 as the build writes it down below, and serves the page
// from them, with or without a network. A new build's worker fills a cache
// of its own and takes over only once no page of the old build is open, so
// a page never gets files of two builds; the old cache goes then.
'use strict';

// The build writes this line.
const kBuild = {};
const kScope = self.registration.scope;
const kPrefix = `morlex ${kScope} `;
const kCache = kPrefix + kBuild.version;

function hex(buffer) {
  return [...new Uint8Array(buffer)]
      .map((byte) => byte.toString(16).padStart(2, '0'))
      .join('');
}

async function keepFile(cache, name, hash) {
  const response = await fetch(new URL(name, kScope), {cache: 'no-cache'});
  if (!response.ok)
    throw new Error(`${name}: the server answered ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== hash)
    throw new Error(`${name} on the server is not of this build`);
  const type = response.headers.get('Content-Type');
  await cache.put(
      new URL(name, kScope),
      new Response(bytes, {headers: type ? {'Content-Type': type} : {}}));
}

async function keepBuild() {
  const cache = await caches.open(kCache);
  try {
    await Promise.all(Object.entries(kBuild.files)
                          .map(([name, hash]) => keepFile(cache, name, hash)));
  } catch (error) {
    await caches.delete(kCache);
    throw error;
  }
}

async function dropOtherBuilds() {
  for (const name of await caches.keys())
    if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
}

self.addEventListener('install', (event) => event.waitUntil(keepBuild()));
self.addEventListener(
    'activate', (event) => event.waitUntil(dropOtherBuilds()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(kScope)) return;
  // The page's parameters choose how it plays, not which file it is.
  let name =
      new URL(request.url).pathname.slice(new URL(kScope).pathname.length);
  if (name === '') name = 'index.html';
  if (!Object.hasOwn(kBuild.files, name)) return;
  event.respondWith(caches.open(kCache)
                        .then((cache) => cache.match(new URL(name, kScope)))
                        .then((kept) => kept || fetch(request)));
});

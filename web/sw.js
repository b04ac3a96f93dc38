// The game's service worker: a visit after the first loads from the caches here, with or without
// the internet. The page, the module and the main packages are fetched at install; the art package
// and the level packs go in as the page fetches them. scripts/web_offline.py writes the build's
// list of files and their content hashes in below, so a new build is a new worker: it installs
// beside the running one, takes over at the next visit and drops what it replaced.
'use strict';
const BUILD = /*BUILD*/{ "version": "dev", "core": [], "files": {} }/*BUILD*/;
const MAIN = 'looproom-main-' + BUILD.version;
// Level packs and art packages are named by their content's hash, so one cache serves every build
// that has them: an update fetches only what changed.
const PACKS = 'looproom-packs';

function scoped(name) { return new URL(name, self.registration.scope).href; }

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(MAIN).then(function (cache) {
    // 'no-cache': the files of this build, not an older copy from the browser's HTTP cache.
    return cache.addAll(BUILD.core.map(function (name) { return new Request(scoped(name), { cache: 'no-cache' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('looproom-main-') && n !== MAIN; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () {
    // Packs and art this build no longer lists go too.
    return caches.open(PACKS).then(function (cache) {
      return cache.keys().then(function (requests) {
        const scope = new URL(self.registration.scope).pathname;
        return Promise.all(requests.filter(function (r) { return !BUILD.files[new URL(r.url).pathname.substring(scope.length)]; })
          .map(function (r) { return cache.delete(r); }));
      });
    });
  }));
});

// The file of this build a request is for ('index.html' for the page itself), or '' for anything
// else (the game's services, other sites), which goes to the network untouched.
function fileOf(request) {
  if (request.method !== 'GET') return '';
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return '';
  const name = url.pathname.substring(scope.pathname.length);
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) return 'index.html';
  return BUILD.files[name] ? name : '';
}

function cacheFor(name) { return name.startsWith('packs/') || name.startsWith('art-') ? PACKS : MAIN; }

// From the cache; what is not there yet comes from the network and is kept.
function answer(name) {
  const key = scoped(name);
  return caches.open(cacheFor(name)).then(function (cache) {
    return cache.match(key).then(function (hit) {
      if (hit) return hit;
      return fetch(new Request(key, { cache: 'no-cache' })).then(function (response) {
        if (response.ok && response.status === 200) cache.put(key, response.clone());
        return response;
      });
    });
  });
}

self.addEventListener('fetch', function (event) {
  const name = fileOf(event.request);
  if (name) event.respondWith(answer(name));
});

// The page names what it fetched before this worker took it (its art package, the first level
// packs): they are kept too. The answer says when they are.
self.addEventListener('message', function (event) {
  const keep = (event.data && event.data.keep) || [];
  const port = event.ports && event.ports[0];
  Promise.all(keep.filter(function (name) { return BUILD.files[name]; }).map(function (name) {
    return caches.open(cacheFor(name)).then(function (cache) {
      return cache.match(scoped(name)).then(function (hit) { return hit || cache.add(scoped(name)); });
    });
  })).then(function () { if (port) port.postMessage({ kept: keep.length }); },
    function (e) { if (port) port.postMessage({ error: String(e) }); });
});

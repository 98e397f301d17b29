// The offline copy of the page. Every file the game needs is cached at install, under a name
// that changes with each build (the build stamps kVersion), so a new build replaces the old
// copy on the next visit and an offline start finds the whole game. Responses get the two
// isolation headers that the game's threads need, also when a plain static server sent none.
const kVersion = "dev";
const kCache = 'splashdown-' + kVersion;
const kFiles = [
  './', 'index.html', 'boot.js', 'splashdown.js', 'splashdown.wasm', 'splashdown.data', 'splashdown.worker.js',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(kCache)
    .then(cache => cache.addAll(kFiles.map(f => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('splashdown-') && k !== kCache).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  // Remote settings, analytics and anything not ours go to the network untouched.
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's own files come from this build's copy; a query (test options) is not part of the file.
  event.respondWith(caches.open(kCache).then(async cache => {
    const cached = await cache.match(request, { ignoreSearch: true });
    if (cached) return isolated(cached);
    try {
      return isolated(await fetch(request));
    } catch (e) {
      if (request.mode === 'navigate') {
        const page = await cache.match('index.html');
        if (page) return isolated(page);
      }
      throw e;
    }
  }));
});

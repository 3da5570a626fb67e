// The page's service worker: keeps the game's files so it starts without a network. The build
// names the cache after the files' contents (scripts/web-page.py), so a new build installs a new
// cache and the old one is dropped when it takes over. Only the page's own files are answered from
// the cache; every other request (the connectivity probe, say) goes to the network untouched.
const CACHE = "@CACHE_NAME@";
const FILES = [@FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("closedcity-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page itself with any query (?autoplay&seed=12) is the same index.html.
  const scope = new URL(self.registration.scope);
  const isPage = request.mode === "navigate" && url.pathname === scope.pathname;
  const key = isPage ? new URL("index.html", scope).href : url.href.split("?")[0];
  if (!isPage && !FILES.some((f) => new URL(f, scope).href === key)) return;
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(key).then((hit) => hit || fetch(request))));
});

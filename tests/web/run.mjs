// Browser test of the web build (build/web, or the folder given as the first argument): Debian's
// chromium, driven by playwright-core, plays the page as a phone would, with touches only.
//
//   portrait phone 390x844 at device pixel ratio 3 and landscape phone 844x390 at 2, each in a
//     fresh profile: the canvas draws at the ratio capped at 2 (its backing store is its CSS size
//     times that); consent -> menu -> story -> the map, each screen reached by a tap; the HUD is drawn;
//     the settings panel's sensitivity + is tapped; after a reload the store still holds it.
//   ?autoplay: the bot reaches stage 1 (the console says so), a second visit does not build the
//   navmesh again, and a reload finds stage 1 saved.
//   a browser that refuses IndexedDB: the game plays on into the map, which shows the save-fail sign.
//   offline: once the service worker holds the page, a reload without network starts the game;
//   the manifest's icons are images of their stated sizes; the gzip download is at most 15 MB.
//   a slow network: the loading bar fills in steps.
//
// Screenshots: docs/screenshots/web-portrait.png and web-landscape.png (the HUD on the map).
// Prints "N passed, N failed" and exits non-zero when a check failed.
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync, inflateSync } from "node:zlib";
import net from "node:net";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const webDir = resolve(process.argv[2] || join(root, "build/web"));
const shots = join(root, "docs/screenshots");
const DATA_DIR = "/home/web_user/.local/share/closedcity"; // where the page keeps the store

// --- a small PNG reader (8-bit RGB/RGBA, not interlaced: what chromium's screenshots are) ------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString("latin1", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("unexpected PNG format");
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error("unexpected PNG colour type " + data[9]);
    } else if (type === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = src[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = p & 255;
    }
    for (let x = 0; x < width; x++) line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    [prev, line] = [line, prev];
  }
  return { width, height, rgb: out };
}

// Distinct colours (quantised to 4 bits a channel) in a rectangle given in fractions of the image.
function colours(img, x0 = 0, y0 = 0, x1 = 1, y1 = 1) {
  const seen = new Set();
  for (let y = Math.floor(y0 * img.height); y < Math.floor(y1 * img.height); y++) {
    for (let x = Math.floor(x0 * img.width); x < Math.floor(x1 * img.width); x++) {
      const i = (y * img.width + x) * 3;
      seen.add(((img.rgb[i] >> 4) << 8) | ((img.rgb[i + 1] >> 4) << 4) | (img.rgb[i + 2] >> 4));
    }
  }
  return seen.size;
}

// Whether the game's orange button colour is just left of (fx, fy), beside its label: the menu's
// and the story's Start.
function orangeAt(img, fx, fy) {
  const i = (Math.floor(fy * img.height) * img.width + Math.floor((fx - 0.12) * img.width)) * 3;
  const [r, g, b] = [img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]];
  return r > 200 && g > 80 && g < 150 && b < 90;
}

// Bright red pixels where the landscape HUD shows its save-fail sign (a card with a red cross,
// under the radar).
function saveFailSign(img) {
  let n = 0;
  for (let y = Math.floor(0.28 * img.height); y < Math.floor(0.42 * img.height); y++) {
    for (let x = Math.floor(0.015 * img.width); x < Math.floor(0.075 * img.width); x++) {
      const i = (y * img.width + x) * 3;
      if (img.rgb[i] > 200 && img.rgb[i + 1] < 80 && img.rgb[i + 2] < 80) n++;
    }
  }
  return n >= 10;
}

// Share of pixels that differ clearly between two screenshots of the same size.
function changed(a, b) {
  let n = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (Math.abs(a.rgb[i] - b.rgb[i]) + Math.abs(a.rgb[i + 1] - b.rgb[i + 1]) + Math.abs(a.rgb[i + 2] - b.rgb[i + 2]) > 60) n++;
  }
  return n / (a.rgb.length / 3);
}

// --- checks --------------------------------------------------------------------------------
let passed = 0, failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  return ok;
}

// --- the server and the browser ------------------------------------------------------------
const port = await new Promise((res) => {
  const s = net.createServer().listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => res(p)); });
});
const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", webDir],
  { stdio: "ignore" });
process.on("exit", () => server.kill()); // also when the run stops early
const base = `http://127.0.0.1:${port}/`;
for (let i = 0; i < 50; i++) {
  if (await fetch(base).then(() => true, () => false)) break;
  await new Promise((r) => setTimeout(r, 100));
}

const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
// playwright-core gives every launch a fresh --user-data-dir of its own, and every context a fresh profile.
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args });

async function phone(width, height, { refuseStorage = false, scale = 1 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
  if (refuseStorage) {
    // As a browser with site data blocked: opening IndexedDB throws.
    await context.addInitScript(() => {
      Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("blocked", "SecurityError"); } });
    });
  }
  // Every AudioContext the page makes, to see whether the first touch starts them.
  await context.addInitScript(() => {
    const Base = window.AudioContext;
    window.ccTestAudio = [];
    if (!Base) return;
    window.AudioContext = function (options) {
      const c = new Base(options);
      window.ccTestAudio.push(c);
      return c;
    };
    window.AudioContext.prototype = Base.prototype;
  });
  const page = await context.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror: " + e));
  // In CSS pixels whatever the ratio, so the checks below read the same layout at any ratio.
  const shot = async (path) => decodePng(await page.screenshot(path ? { path, scale: "css" } : { scale: "css" }));
  // Waits until the page holds still (two screenshots half a second apart nearly alike).
  const still = async (timeoutMs = 30000) => {
    const end = Date.now() + timeoutMs;
    let last = await shot();
    for (;;) {
      await page.waitForTimeout(500);
      const now = await shot();
      if (changed(last, now) < 0.01 || Date.now() > end) return now;
      last = now;
    }
  };
  // Taps at (fx, fy) until the screen holds still on something that `done` accepts (by default:
  // anything clearly unlike `before`); a tap that lands while a screen is still fading in is
  // repeated, as a person would. Returns the screenshot, or null after the time-out.
  const tapUntil = async (fx, fy, before, what, done = (img) => changed(before, img) > 0.05, timeoutMs = 90000) => {
    const end = Date.now() + timeoutMs;
    let lastTap = 0;
    let img = null;
    while (Date.now() < end) {
      // Tapped again only while the screen is still the one before: once it has moved on, a second
      // tap at the same place could press a button of the next screen (on a slow machine the next
      // screen can be up before this loop sees it).
      if (Date.now() - lastTap > 4000 && (!img || changed(before, img) < 0.05)) {
        await page.touchscreen.tap(Math.round(fx * width), Math.round(fy * height));
        lastTap = Date.now();
      }
      await page.waitForTimeout(500);
      img = await still(10000);
      if (done(img)) return img;
    }
    img = await shot(join(tmpdir(), "closedcity-web-failed.png"));
    check(false, what, `the screen did not change (${colours(img, 0, 0, 1, 0.12)} colours at the top; ` +
          `screenshot in ${join(tmpdir(), "closedcity-web-failed.png")})`);
    return null;
  };
  const tap = (fx, fy) => page.touchscreen.tap(Math.round(fx * width), Math.round(fy * height));
  const click = (fx, fy) => page.mouse.click(Math.round(fx * width), Math.round(fy * height));
  const pref = (key) => page.evaluate((k) => Module.ccPref(k), key);
  const ready = () => page.waitForFunction(() => typeof Module !== "undefined" && Module.calledRun, null, { timeout: 60000 });
  return { context, page, log, shot, still, tapUntil, tap, click, pref, ready };
}

// Fractions of the viewport where the game draws its buttons, per orientation.
const LAYOUT = {
  portrait: { yes: [0.645, 0.557], start: [0.5, 0.54], story: [0.5, 0.931], gear: [0.933, 0.03],
              sensPlus: [0.697, 0.451], resume: [0.305, 0.618] },
  landscape: { yes: [0.607, 0.70], start: [0.5, 0.641], story: [0.5, 0.762], gear: [0.951, 0.108],
               sensPlus: [0.647, 0.331], resume: [0.357, 0.91] },
};

// The canvas's backing store against its CSS size: the page's ratio, capped at 2 (web/library.js).
async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height, ratio: devicePixelRatio };
  });
}

async function touchRun(name, width, height, scale) {
  const L = LAYOUT[name];
  const p = await phone(width, height, { scale });
  await p.page.goto(base);
  await p.ready();
  const consent = await p.still();
  check(colours(consent) > 8, `${name}: the consent screen is drawn`);
  const px = await canvasPixels(p.page);
  const capped = Math.min(px.ratio, 2);
  check(px.ratio === scale && Math.abs(px.width - px.cssWidth * capped) <= 1 && Math.abs(px.height - px.cssHeight * capped) <= 1,
        `${name}: at pixel ratio ${scale} the canvas draws ${capped}x its CSS size`,
        `${px.width}x${px.height} for ${px.cssWidth}x${px.cssHeight} CSS pixels at ratio ${px.ratio}`);
  const audio = () => p.page.evaluate(() => window.ccTestAudio.map((c) => c.state).join(","));
  // The menu and the story each show their orange Start where the next tap goes (not the loading
  // screen between them).
  const menu = await p.tapUntil(...L.yes, consent, `${name}: consent -> menu`, (img) => orangeAt(img, ...L.start));
  const unlocked = await audio();
  // The game's audio starts with the menu, after the first touch: it must be running, not waiting
  // for a gesture.
  check(unlocked !== "" && !/suspended/.test(unlocked), `${name}: after the first touch the audio runs`, unlocked);
  const story = menu && await p.tapUntil(...L.start, menu, `${name}: menu -> story`,
                                         (img) => orangeAt(img, ...L.story) && !orangeAt(img, ...L.start));
  // The map builds its navmesh and picks a render level first; it has come when the HUD strip at
  // the top (radar, health, money, buttons) is drawn.
  const hudDrawn = (img) => colours(img, 0, 0, 1, 0.12) > 30;
  const map = story && await p.tapUntil(...L.story, story, `${name}: story -> map`, hudDrawn);
  if (!map) return p.context.close();
  await p.page.waitForTimeout(2000);
  const hud = await p.shot();
  // The picture as the phone's screen shows it, at its own pixel ratio.
  await p.page.screenshot({ path: join(shots, `web-${name}.png`), scale: "device" });
  check(hudDrawn(hud) && colours(hud) > 150, `${name}: the map and its HUD are drawn`,
        `${colours(hud, 0, 0, 1, 0.12)} colours in the HUD strip, ${colours(hud)} in all`);
  if (name === "landscape") check(!saveFailSign(hud), `${name}: no save-fail sign while saving works`);
  const panel = await p.tapUntil(...L.gear, hud, `${name}: the settings panel opens`);
  const before = Number(await p.pref("Sensitivity") || "1");
  // In landscape the mouse presses +: the mouse comes in CSS pixels and must land on the button
  // drawn in the canvas's own pixels.
  const mouse = name === "landscape";
  await (mouse ? p.click(...L.sensPlus) : p.tap(...L.sensPlus));
  await p.page.waitForTimeout(700);
  const after = Number(await p.pref("Sensitivity"));
  check(Math.abs(after - (before + 0.1)) < 1e-4, `${name}: + ${mouse ? "clicked" : "tapped"} raises the stored sensitivity by 0.1`,
        `${before} -> ${after}`);
  await p.tapUntil(...L.resume, panel, `${name}: the settings panel closes`);
  await p.page.waitForTimeout(1000); // the write-back to IndexedDB is asynchronous
  await p.page.reload();
  await p.ready();
  await p.page.waitForTimeout(1000);
  const reloaded = Number(await p.pref("Sensitivity"));
  check(Math.abs(reloaded - after) < 1e-4, `${name}: the sensitivity is still saved after a reload`, String(reloaded));
  const errors = p.log.filter((l) => l.startsWith("pageerror"));
  check(errors.length === 0, `${name}: no script errors`, errors.join("; "));
  await p.context.close();
}

async function autoplayRun() {
  const p = await phone(390, 844);
  await p.page.goto(`${base}?autoplay&seed=12&data-dir=${encodeURIComponent(DATA_DIR)}`);
  await p.ready();
  const end = Date.now() + 240000;
  while (Date.now() < end && !p.log.some((l) => /reads the phone: stage 1/.test(l))) await p.page.waitForTimeout(500);
  check(p.log.some((l) => /reads the phone: stage 1/.test(l)), "autoplay: reaches stage 1, as the console says",
        p.log.filter((l) => l.startsWith("autoplay:")).slice(-1).join(""));
  await p.page.waitForTimeout(1500);
  // A second visit finds the navmesh the first one built (the cache is kept in IndexedDB with the
  // saves), so it does not build it again.
  const builds = () => p.log.filter((l) => /navmesh: built \d+ tiles/.test(l)).length;
  check(builds() >= 1, "autoplay: the first visit builds the navmesh");
  p.log.length = 0;
  await p.page.goto(`${base}?autoplay&seed=12&data-dir=${encodeURIComponent(DATA_DIR)}`);
  await p.ready();
  // Back in the city at stage 1, the bot sets out to look for the cars again; a navmesh built anew
  // would have been reported before that.
  const played = () => p.log.some((l) => /^autoplay: t=[\d.]+ s goal: look for a black sports car/.test(l));
  const until = Date.now() + 120000;
  while (Date.now() < until && !played()) await p.page.waitForTimeout(500);
  check(played() && builds() === 0, "autoplay: a second visit plays on the navmesh the first one kept",
        played() ? `${builds()} builds` : `the bot did not reach the city: ${p.log.filter((l) => l.startsWith("autoplay:")).slice(-2).join(" / ")}`);
  await p.page.goto(base);
  await p.ready();
  await p.page.waitForTimeout(1000);
  const stage = await p.pref("_TaskID");
  check(stage === "1", "autoplay: a reload finds stage 1 saved", JSON.stringify(stage));
  await p.context.close();
}

async function refusedRun() {
  const L = LAYOUT.landscape;
  const p = await phone(844, 390, { refuseStorage: true });
  await p.page.goto(base);
  await p.ready();
  const consent = await p.still();
  const menu = await p.tapUntil(...L.yes, consent, "refused storage: consent -> menu", (img) => orangeAt(img, ...L.start));
  check(!!menu, "refused storage: the game plays on");
  check(p.log.some((l) => l.startsWith("storage:")), "refused storage: the page says progress is kept for this visit only");
  check(await p.page.evaluate(() => Module.ccStorageRefused === true), "refused storage: the game is told saving fails");
  const story = menu && await p.tapUntil(...L.start, menu, "refused storage: menu -> story",
                                         (img) => orangeAt(img, ...L.story) && !orangeAt(img, ...L.start));
  const map = story && await p.tapUntil(...L.story, story, "refused storage: story -> map",
                                        (img) => colours(img, 0, 0, 1, 0.12) > 30);
  if (map) {
    await p.page.waitForTimeout(2000);
    check(saveFailSign(await p.shot()), "refused storage: the HUD shows the save-fail sign");
  }
  await p.context.close();
}

// The page installs its offline copy: with the network gone, a reload still starts the game.
async function offlineRun() {
  const p = await phone(390, 844);
  await p.page.goto(base);
  await p.ready();
  const controlled = await p.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 100));
    return !!navigator.serviceWorker.controller;
  });
  check(controlled, "offline: the service worker takes over the page");
  await p.context.setOffline(true);
  await p.page.reload();
  await p.ready();
  const consent = await p.still();
  check(colours(consent) > 8, "offline: after a reload without network the consent screen is drawn");
  const manifest = await p.page.evaluate(() => fetch("manifest.webmanifest").then((r) => r.json()));
  for (const icon of manifest.icons) {
    const size = await p.page.evaluate((src) => new Promise((res) => {
      const img = new Image();
      img.onload = () => res(`${img.naturalWidth}x${img.naturalHeight}`);
      img.onerror = () => res("unreadable");
      img.src = src;
    }), icon.src);
    check(size === icon.sizes, `offline: manifest icon ${icon.src} is a ${icon.sizes} image`, size);
  }
  await p.context.close();
}

// On a slow network the page shows a bar that fills while the code and the content download.
async function progressRun() {
  const p = await phone(390, 844);
  const cdp = await p.context.newCDPSession(p.page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 20, downloadThroughput: 2e6, uploadThroughput: 1e5 });
  p.page.goto(base).catch(() => {});
  const widths = new Set();
  const end = Date.now() + 30000;
  while (Date.now() < end) {
    const w = await p.page.evaluate(() => {
      const bar = document.querySelector("#bar > div");
      return bar && document.getElementById("loading").style.display !== "none" ? parseFloat(bar.style.width) || 0 : -1;
    }).catch(() => null);
    if (w === -1 && widths.size) break;
    if (w !== null && w >= 0) widths.add(Math.round(w));
    await p.page.waitForTimeout(200);
  }
  const between = [...widths].filter((w) => w > 0 && w < 100);
  check(between.length >= 3, "slow network: the progress bar fills in steps while the game downloads",
        [...widths].sort((a, b) => a - b).join(" "));
  await p.context.close();
}

// What a browser downloads, compressed as a server would send it: at most 15 MB.
function downloadSize() {
  let total = 0;
  for (const f of ["index.html", "closedcity.js", "closedcity.wasm", "closedcity.data", "sw.js", "manifest.webmanifest"]) {
    total += gzipSync(readFileSync(join(webDir, f)), { level: 9 }).length;
  }
  return total;
}

mkdirSync(shots, { recursive: true });
const gz = downloadSize();
check(gz <= 15 * 1024 * 1024, "the page's gzip download is at most 15 MB", `${(gz / 1048576).toFixed(1)} MB`);
const t0 = Date.now();
try {
  // WEB_TEST_ONLY=portrait,autoplay runs a subset.
  const only = (process.env.WEB_TEST_ONLY || "portrait,landscape,autoplay,refused,offline,progress").split(",");
  if (only.includes("portrait")) await touchRun("portrait", 390, 844, 3);
  if (only.includes("landscape")) await touchRun("landscape", 844, 390, 2);
  if (only.includes("autoplay")) await autoplayRun();
  if (only.includes("refused")) await refusedRun();
  if (only.includes("offline")) await offlineRun();
  if (only.includes("progress")) await progressRun();
} catch (e) {
  check(false, "the run", String(e && e.stack || e));
} finally {
  await browser.close();
  server.kill();
}
console.log(`web test took ${((Date.now() - t0) / 1000).toFixed(0)} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

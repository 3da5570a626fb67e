// Opens the page once and prints its console; a screenshot after the wait. For looking at the page
// by hand: node probe.mjs URL SECONDS OUT.png [WIDTHxHEIGHT]
import { chromium } from "playwright-core";
const [url, seconds = "10", out = "/tmp/probe.png", size = "390x844"] = process.argv.slice(2);
const [width, height] = size.split("x").map(Number);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run", ...(process.env.AUTOPLAY_AUDIO ? ["--autoplay-policy=no-user-gesture-required"] : []),
         ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])],
});
const context = await browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true });
const page = await context.newPage();
const t0 = Date.now();
page.on("console", (m) => console.log(`[${((Date.now() - t0) / 1000).toFixed(1)}] ${m.type()}: ${m.text()}`));
page.on("pageerror", (e) => console.log("pageerror: " + e));
await page.goto(url);
await page.waitForTimeout(Number(seconds) * 1000);
await page.screenshot({ path: out });
await browser.close();

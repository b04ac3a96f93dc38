// What the browser tests share: a server for the web build, Debian's Chromium, the game's dump
// (window.looproom.dump(), screen rectangles in canvas pixels) and input at a dumped object.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

// Exits 77 (ctest's skip), saying why, when a tool the browser tests need is missing: Playwright
// (npm ci in tests/web) or the Chromium it drives.
function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed (cd tests/web && npm ci)');
}
const chromiumPath = process.env.LOOPROOM_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (apt-get install chromium, or set LOOPROOM_CHROMIUM)`);

// Exits 77 when there is no web build to test.
export function requireWebBuild(dist) {
  if (!dist || !fs.existsSync(path.join(dist, 'index.html'))) skip(`no web build in ${dist} (bash scripts/web.sh build makes it)`);
}

// `script`: scripts/web_serve.py (the build's own server) unless another is named; `port` 0 is any
// free one (a test that restarts its server names the old one: the offline copy is per origin).
export function serve(dist, script = path.join(here, '../../scripts/web_serve.py'), port = 0) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [script || path.join(here, '../../scripts/web_serve.py'), dist, String(port)],
      { env: { ...process.env, LOOPROOM_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (d) => {
      const m = /serving (http:\/\/\S+)/.exec(String(d));
      if (m) resolve({ server, url: m[1] });
    });
    server.on('exit', (code) => reject(new Error(`server ended (${code})`)));
  });
}

function chromiumOptions() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { executablePath: chromiumPath, headless: true, args };
}
export async function launch() {
  return chromium.launch(chromiumOptions());
}
// A browser profile on disk, as a player's is (an incognito one can install nothing): one context.
export async function launchProfile(dir, options) {
  return chromium.launchPersistentContext(dir, { ...chromiumOptions(), ...options });
}

export const PHONE = { name: 'phone', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } };
export const DESKTOP = { name: 'desktop', options: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 } };
// The profiles a run takes: both, or those LOOPROOM_WEB_PROFILES names ("desktop", "phone,desktop").
export function profiles() {
  const wanted = (process.env.LOOPROOM_WEB_PROFILES || 'phone,desktop').split(',');
  return [PHONE, DESKTOP].filter((p) => wanted.includes(p.name));
}

export const failures = [];
export function check(ok, what) {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}
export function finish() {
  console.log(failures.length ? `${failures.length} check(s) failed` : 'all checks passed');
  process.exit(failures.length ? 1 : 0);
}

export function find(dump, p) { return dump.objects.find((o) => o.path === p); }
export function findType(dump, type) { return dump.objects.find((o) => o.components.some((k) => k.type === type)); }
export function field(dump, p, type, name) {
  const o = find(dump, p);
  const c = o && o.components.find((k) => k.type === type);
  return c ? c.fields[name] : undefined;
}
export function typeField(dump, type, name) {
  const o = findType(dump, type);
  const c = o && o.components.find((k) => k.type === type);
  return c ? c.fields[name] : undefined;
}
export function shown(dump, p) { const o = find(dump, p); return !!(o && o.activeInHierarchy && o.screenRect); }

// Waits stretch by LOOPROOM_WEB_SLOW (the address-sanitized build runs several times slower).
export const SLOW = Math.max(1, Number(process.env.LOOPROOM_WEB_SLOW || 1));

export async function dump(page) { return page.evaluate(() => window.looproom.dump()); }
export async function waitFor(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000 * SLOW;
  for (;;) {
    const d = await dump(page);
    if (test(d)) return d;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(150);
  }
}
export async function waitForReady(page, seconds = 120) {
  await page.waitForFunction(() => window.looproom && window.looproom.ready === true, null, { timeout: seconds * 1000 * SLOW });
}

// The canvas on the page and its scale: canvas pixels (the dump's screen rectangles) times sx, sy
// are page pixels.
export async function canvasBox(page) {
  const box = await page.locator('#canvas').boundingBox();
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  return { ...box, sx: box.width / size[0], sy: box.height / size[1], pixelHeight: size[1] };
}
export async function centreOf(page, d, p) {
  const o = find(d, p);
  if (!o || !o.screenRect) throw new Error(`${p} is not on screen`);
  const b = await canvasBox(page);
  const [x, y, w, h] = o.screenRect;
  return { x: b.x + (x + w / 2) * b.sx, y: b.y + (y + h / 2) * b.sy };
}

export async function press(page, touch, at) {
  if (touch) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
}
// Presses the object at `p` once it is on screen.
export async function pressObject(page, touch, p, seconds = 15) {
  const d = await waitFor(page, p, (x) => shown(x, p), seconds);
  await press(page, touch, await centreOf(page, d, p));
}

export async function drag(page, touch, from, to) {
  const steps = 12;
  if (touch) {
    const cdp = await page.context().newCDPSession(page);
    const point = (p) => [{ x: p.x, y: p.y, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
    for (let i = 1; i <= steps; i++) {
      const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
      await page.waitForTimeout(30);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  } else {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps });
    await page.mouse.up();
  }
}

// Uncaught errors and console errors of a page, and failed requests for `base`'s files.
export function watchPage(page, base, logPath) {
  const seen = { errors: [], failedRequests: [] };
  page.on('pageerror', (e) => seen.errors.push(String(e)));
  const log = logPath ? fs.createWriteStream(logPath) : null;
  page.on('console', (m) => {
    if (log) log.write(`${m.type()} ${m.text()}\n`);
    if (m.type() === 'error') seen.errors.push('console: ' + m.text());
  });
  page.on('requestfailed', (r) => { if (r.url().startsWith(base)) seen.failedRequests.push(r.url() + ' ' + r.failure()?.errorText); });
  page.on('response', (r) => { if (r.url().startsWith(base) && r.status() >= 400) seen.failedRequests.push(r.url() + ' ' + r.status()); });
  return seen;
}

// WebGL draw calls, counted per animation frame (an init script: context.addInitScript(countDraws)).
export function countDraws() {
  window.lrDraws = { frame: 0, frames: [] };
  for (const proto of [WebGLRenderingContext.prototype, self.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
      const f = proto[name];
      if (f) proto[name] = function (...a) { window.lrDraws.frame++; return f.apply(this, a); };
    }
  }
  const tick = () => { window.lrDraws.frames.push(window.lrDraws.frame); window.lrDraws.frame = 0; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
}

// Frame times over `n` animation frames: mean and 95th percentile in ms, and how many of the frames
// drew (with countDraws installed; else all).
export async function frameTimes(page, n) {
  const { t, drawn } = await page.evaluate((n) => new Promise((resolve) => {
    const t = [];
    const start = window.lrDraws ? window.lrDraws.frames.length : 0;
    const step = (now) => {
      t.push(now);
      if (t.length <= n) requestAnimationFrame(step);
      else resolve({ t, drawn: window.lrDraws ? Math.min(n, window.lrDraws.frames.slice(start).filter((k) => k > 0).length) : n });
    };
    requestAnimationFrame(step);
  }), n);
  const dts = t.slice(1).map((v, i) => v - t[i]).sort((a, b) => a - b);
  return { frames: dts.length, drawn, mean: dts.reduce((a, b) => a + b, 0) / dts.length, p95: dts[Math.floor(dts.length * 0.95)] };
}

// From the room screen to level 1 with every beat on its slot and the beats playing (touch).
export async function fullStage(page) {
  const ROOM_PLAY = 'Main/RoomPopup/UI/Play', LEVEL = 'Main/Canvas/LevelRoot/Level_1';
  const two = (i) => String(i).padStart(2, '0');
  let d = await waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  await waitFor(page, 'level 1', (x) => shown(x, LEVEL + '/Tray/Beat01'), 20);
  await page.waitForTimeout(1200);
  for (let i = 1; i <= 12; i++) {
    d = await dump(page);
    const beat = `${LEVEL}/Tray/Beat${two(i)}`, slot = `${LEVEL}/Stage/Slot${two(i)}`;
    if (!shown(d, slot) || !shown(d, beat)) break;
    await drag(page, true, await centreOf(page, d, beat), await centreOf(page, d, slot));
    await page.waitForTimeout(300);
  }
  await waitFor(page, 'the beats to play', (x) => field(x, `${LEVEL}/Tray/Beat01/Audio`, 'AudioSource', 'playing') === true, 8);
  await page.waitForTimeout(4500);
}

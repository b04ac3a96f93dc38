// The offline copy: a first visit installs the service worker, which keeps the page, the module, the
// art and the level packs the visit fetched; a second visit with the network off is answered from it
// (the game's own no-internet popup shows, the saved data is all there), and once the network is
// back the level opens and a placed beat plays with nothing fetched but the reachability check. A
// new build replaces the copy at the next visit and drops what it replaced; what it still lists by
// content (the level packs, the art package) stays. The manifest passes
// Chromium's install checks, in a profile on disk as a player's is.
//
//   node tests/web/offline.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { centreOf, check, drag, field, finish, launchProfile, PHONE, press, requireWebBuild, serve, shown, typeField, waitFor, waitForReady, watchPage } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const LEVEL = 'Main/Canvas/LevelRoot/Level_1';
const ART_DATA = /^art-(small|large)\.[0-9a-f]{16}\.data$/;  // named by content
const popupOpen = (d) => typeField(d, 'NoInternetPopup', 'IsOpen') === true;

// A copy of the build to change for the update.
const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'looproom-offline-'));
fs.cpSync(dist, copy, { recursive: true });

// Every cache's URLs, by cache name.
const cached = (page) => page.evaluate(async () => {
  const all = {};
  for (const n of await caches.keys()) all[n] = (await (await caches.open(n)).keys()).map((r) => new URL(r.url).pathname.replace(/^\//, ''));
  return all;
});
const dataFiles = (page) => page.evaluate(() => {
  const out = [];
  const walk = (dir) => {
    for (const n of window.Module.FS.readdir(dir)) {
      if (n === '.' || n === '..') continue;
      const p = dir + '/' + n;
      if (window.Module.FS.isDir(window.Module.FS.stat(p).mode)) walk(p); else out.push(p);
    }
  };
  walk('/data');
  return out.sort();
});

async function openRoom(page, base) {
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  return waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
}
async function playBeat(page, d) {
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  d = await waitFor(page, 'level 1', (x) => shown(x, LEVEL + '/Tray/Beat01') && shown(x, LEVEL + '/Stage/Slot01'), 20);
  await page.waitForTimeout(1200);
  await drag(page, true, await centreOf(page, d, LEVEL + '/Tray/Beat01'), await centreOf(page, d, LEVEL + '/Stage/Slot01'));
  const audio = LEVEL + '/Tray/Beat01/Audio';
  return waitFor(page, 'the placed beat to play', (x) => field(x, audio, 'AudioSource', 'volume') > 0.99 && field(x, audio, 'AudioSource', 'playing') === true, 8)
    .then(() => true, () => false);
}

let { server, url } = await serve(copy);
const port = new URL(url).port;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'looproom-profile-'));
let context;
try {
  context = await launchProfile(profile, PHONE.options);
  let page = context.pages()[0] || await context.newPage();
  const { errors } = watchPage(page, url, path.join(out, 'offline_console.txt'));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });

  // First visit: the worker installs and keeps what the visit fetched.
  let d = await openRoom(page, url);
  check(await playBeat(page, d), 'first visit: a placed beat plays');
  const firstBytes = bytes;
  let caches = {};
  const until = Date.now() + 30000;
  while (Date.now() < until) {
    caches = await cached(page);
    const names = Object.values(caches).flat();
    if (names.some((n) => /^packs\/level1-/.test(n)) && names.some((n) => ART_DATA.test(n)) && names.includes('looproom.wasm')) break;
    await page.waitForTimeout(500);
  }
  const names = Object.values(caches).flat();
  check(names.includes('index.html') && names.includes('looproom.wasm') && names.includes('looproom.data') &&
    names.some((n) => ART_DATA.test(n)) && names.some((n) => /^packs\/level1-/.test(n)),
    `the offline copy holds the page, the module, the art package and level 1's pack (caches ${Object.keys(caches).join(', ')})`);

  // The install checks: Chromium's own list of what stops an install, and the manifest it read.
  const installErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors.map((e) => e.errorId);
  const manifest = JSON.parse(fs.readFileSync(path.join(copy, 'manifest.webmanifest'), 'utf8'));
  const scope = new URL(manifest.scope, url).href;
  const icons = manifest.icons.filter((i) => fs.existsSync(path.join(copy, i.src)));
  check(installErrors.length === 0, `Chromium finds nothing against installing (${installErrors.join(', ') || 'no errors'})`);
  check(icons.some((i) => i.sizes === '192x192') && icons.some((i) => i.sizes === '512x512') && icons.some((i) => i.purpose === 'maskable') &&
    !!manifest.display && new URL(manifest.start_url, url).href.startsWith(scope),
    'the manifest has icons of 192 and 512, a maskable one, a display mode and a start address within its scope');
  const prompt = await page.evaluate(() => ({ prompt: !!window.looproom.installPrompt, persisted: window.looproom.persisted }));
  console.log(`     install prompt offered to the page: ${prompt.prompt}; persistent storage asked: ${prompt.persisted === undefined ? 'not yet' : prompt.persisted ? 'granted' : 'refused'}`);
  await page.screenshot({ path: path.join(out, 'install_state.png') });
  const before = await dataFiles(page);
  await page.close();

  // Second visit with the network off: the page comes from the offline copy.
  await context.setOffline(true);
  bytes = 0;
  page = await context.newPage();
  watchPage(page, url, path.join(out, 'offline_second_console.txt'));
  const cdp2 = await context.newCDPSession(page);
  await cdp2.send('Network.enable');
  cdp2.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const t0 = Date.now();
  d = await openRoom(page, url);
  const roomMs = Date.now() - t0;
  const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
  d = await waitFor(page, 'the no-internet popup', popupOpen, 10).catch(() => null);
  check(controlled && d !== null, `offline: the second visit is answered by the service worker and the game shows its no-internet popup (room screen in ${roomMs} ms)`);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(out, 'offline_second_visit.png') });
  const after = await dataFiles(page);
  check(before.length > 0 && before.every((f) => after.includes(f)), `the saved data is all there (${before.length} files)`);

  // The network back: the popup goes, and level 1 opens from the copy, a placed beat playing.
  const secondBytes = bytes;
  const fetched = [];
  cdp2.on('Network.responseReceived', (e) => { if (!e.response.fromServiceWorker && e.response.url.startsWith(url)) fetched.push(new URL(e.response.url).pathname); });
  await context.setOffline(false);
  d = await waitFor(page, 'the popup to close', (x) => !popupOpen(x), 10).catch(() => null);
  const played = d !== null && await playBeat(page, d);
  check(played && fetched.every((p) => p === '/manifest.webmanifest'),
    `back online, level 1 opens from the offline copy and a placed beat plays (fetched from the server: ${fetched.join(' ') || 'nothing'})`);
  console.log(`     on the wire: first visit ${(firstBytes / 1048576).toFixed(2)} MB, second visit ${(secondBytes / 1048576).toFixed(3)} MB`);
  await page.close();

  // A new build: the next visit installs it, the one after runs it, and the old copy goes.
  fs.appendFileSync(path.join(copy, 'page.js'), '\n// rebuilt\n');
  fs.rmSync(path.join(copy, 'page.js.gz'), { force: true });
  const version = execFileSync('python3', [path.join(here, '../../scripts/web_offline.py'), copy]).toString().trim();
  fs.rmSync(path.join(copy, 'sw.js.gz'), { force: true });
  fs.rmSync(path.join(copy, 'build.json.gz'), { force: true });
  await new Promise((resolve) => { server.once('exit', resolve); server.kill(); });
  ({ server, url } = await serve(copy, undefined, port));
  page = await context.newPage();
  await openRoom(page, url);
  const oldCaches = Object.keys(await cached(page));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r && r.update()));
  await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)), null, { timeout: 30000 }).catch(() => {});
  await page.close();
  // The waiting worker takes over once no page of the old one is left.
  let newCaches = [];
  for (let i = 0; i < 4; i++) {
    await new Promise((resolve) => setTimeout(resolve, 1500));
    page = await context.newPage();
    await openRoom(page, url);
    newCaches = Object.keys(await cached(page));
    if (!newCaches.some((n) => n.startsWith('looproom-main-') && n !== 'looproom-main-' + version)) break;
    await page.close();
  }
  const running = await page.evaluate(() => fetch('page.js').then((r) => r.text()).then((t) => t.includes('// rebuilt')));
  check(newCaches.includes('looproom-main-' + version) && !newCaches.some((n) => n.startsWith('looproom-main-') && n !== 'looproom-main-' + version) && running,
    `an update replaces the copy at the next visit (before: ${oldCaches.join(', ')}; after: ${newCaches.join(', ')})`);
  const packsKept = (await cached(page))['looproom-packs'] || [];
  const art = names.find((n) => ART_DATA.test(n));
  check(packsKept.some((n) => /^packs\/level1-/.test(n)) && packsKept.includes(art),
    `level packs and the art package the new build still lists stay in the copy (${art})`);
  check(errors.length === 0, `no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (e) {
  check(false, e.message);
} finally {
  if (context) await context.close();
  server.kill();
  fs.rmSync(copy, { recursive: true, force: true });
  fs.rmSync(profile, { recursive: true, force: true });
}
finish();

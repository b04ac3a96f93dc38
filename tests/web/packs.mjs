// Each level's sound and art arrive in a pack of their own after the room screen: a level waits for
// its pack with the page's note showing, a failed fetch says so and offers a retry that then opens
// the level, and a second visit takes the packs from the browser's cache.
//
//   node tests/web/packs.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { centreOf, check, finish, launch, PHONE, press, requireWebBuild, serve, shown, typeField, waitFor, waitForReady, watchPage } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const BEAT = 'Main/Canvas/LevelRoot/Level_1/Tray/Beat01';
const LEVEL1_PACK = /\/packs\/level1-[a-z]+\.[0-9a-f]+\.data$/;

async function openRoom(page, base) {
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  return waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
}
// Play on the room screen; milliseconds from the tap to the level's first drawn beat.
async function playLevel1(page, d) {
  const t = Date.now();
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  await waitFor(page, 'level 1', (x) => shown(x, BEAT), 30);
  return Date.now() - t;
}
const note = (page) => page.evaluate(() => [document.getElementById('pack').className, document.getElementById('pack-text').textContent]);

// A fetch that fails, then one held back: the level waits with the note up and opens once it comes.
async function failedThenSlow(browser, base) {
  const context = await browser.newContext(PHONE.options);
  const page = await context.newPage();
  const { errors } = watchPage(page, base, path.join(out, 'packs_failed_console.txt'));
  let mode = 'abort';
  const held = [];
  await page.route(LEVEL1_PACK, (route) => (mode === 'abort' ? route.abort('internetdisconnected') : held.push(route)));
  let d = await openRoom(page, base);
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  await page.waitForFunction(() => document.getElementById('pack').className.includes('failed'), null, { timeout: 20000 });
  let [cls, text] = await note(page);
  d = await waitFor(page, 'the game', () => true);
  check(/could not be downloaded/.test(text) && !shown(d, BEAT) && typeField(d, 'GameController', 'LevelWaiting') === true,
    `a failed pack fetch is shown ("${text}"), and the level waits for it`);
  await page.screenshot({ path: path.join(out, 'packs_failed.png') });

  mode = 'hold';
  await page.click('#pack-retry');
  await page.waitForFunction(() => document.getElementById('pack').className === 'shown', null, { timeout: 10000 });
  for (let i = 0; i < 50 && held.length === 0; i++) await page.waitForTimeout(100);
  await page.waitForTimeout(1500);
  [cls, text] = await note(page);
  d = await waitFor(page, 'the game', () => true);
  check(held.length === 1 && text === 'Loading the level…' && !shown(d, BEAT), `"Try again" fetches the pack again, with "${text}" up while it comes`);
  await page.screenshot({ path: path.join(out, 'packs_loading.png') });
  for (const r of held) await r.continue();
  await waitFor(page, 'level 1 once its pack came', (x) => shown(x, BEAT), 30);
  [cls] = await note(page);
  check(cls === '', 'the level opens when its pack arrives, and the note goes');
  const real = errors.filter((e) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(e));
  check(real.length === 0, `no uncaught error${real.length ? ': ' + real.join(' | ') : ''}`);
  await context.close();
}

// First and second visit: the second downloads no pack (the browser's or the offline cache has them).
async function secondVisit(browser, base) {
  const context = await browser.newContext(PHONE.options);
  const page = await context.newPage();
  const { errors, failedRequests } = watchPage(page, base, path.join(out, 'packs_visits_console.txt'));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const packs = [];
  let bytes = 0;  // on the wire
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  cdp.on('Network.responseReceived', (e) => {
    if (/\/packs\//.test(e.response.url)) packs.push({ url: e.response.url, cached: !!(e.response.fromDiskCache || e.response.fromMemoryCache || e.response.fromServiceWorker) });
  });
  let d = await openRoom(page, base);
  const first = await playLevel1(page, d);
  // Every level's pack comes ahead of need once the room shows.
  await page.waitForTimeout(4000);
  const fetched = packs.filter((p) => !p.cached).length;
  const firstBytes = bytes;
  packs.length = 0;
  bytes = 0;
  d = await openRoom(page, base);
  const second = await playLevel1(page, d);
  await page.waitForTimeout(2000);
  console.log(`     tap on Play to level 1 drawn: first visit ${first} ms, second ${second} ms; packs fetched on the first visit ${fetched}, second ${packs.filter((p) => !p.cached).length} of ${packs.length}`);
  console.log(`     on the wire: first visit ${(firstBytes / 1048576).toFixed(2)} MB, second ${(bytes / 1048576).toFixed(2)} MB`);
  check(fetched >= 1 && packs.length >= 1 && packs.every((p) => p.cached), 'a second visit takes every pack from the browser\'s cache');
  check(errors.length === 0 && failedRequests.length === 0, `no uncaught error or failed request${errors.length + failedRequests.length ? ': ' + [...errors, ...failedRequests].join(' | ') : ''}`);
  await context.close();
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  for (const part of [failedThenSlow, secondVisit]) {
    try { await part(browser, url); } catch (e) { check(false, `${part.name}: ${e.message}`); }
  }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

// A browser player's habits, on a phone at pixel ratio 3: the canvas and the game's layout follow a
// rotation and a resize; the page keeps a history entry a step of the back key, so browser back
// does what the back key does on each screen, and Quit leaves
// the page or says why it cannot; the wheel scrolls the level list; Privacy opens the page shipped
// with the game; on a 4 Mbit/s first visit the wanted level's pack comes first and the others one at
// a time after it. Prints the time to the room screen, cold and warm, and the true download size.
//
//   node tests/web/habits.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { centreOf, check, DESKTOP, dump, find, findType, finish, launch, PHONE, press, pressObject, requireWebBuild, serve, shown, typeField, waitFor, waitForReady, watchPage } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const LIST = 'Main/Canvas/ListLevel/Container';
const LEVEL = 'Main/Canvas/LevelRoot/Level_1';
const GAMEPLAY_BACK = 'Main/Canvas/GamePlay/Top/Back';
const LEVEL_1_CELL = LIST + '/List/Viewport/Content/Row1/Level1';
const quitOpen = (d) => { const q = findType(d, 'QuitPopup'); return !!(q && q.activeInHierarchy); };
const onRoom = (d) => shown(d, ROOM_PLAY) && !quitOpen(d);
const onList = (d) => shown(d, LIST + '/Top/Settings') && !shown(d, ROOM_PLAY);
const onLevel = (d) => shown(d, LEVEL + '/Tray/Beat01');

// Canvas pixels, CSS box and window, and whether every shown object of the screen lies inside.
async function fits(page) {
  const c = await page.evaluate(() => {
    const e = document.getElementById('canvas'), r = e.getBoundingClientRect();
    return { w: e.width, h: e.height, cw: r.width, ch: r.height, left: r.left, top: r.top, vw: innerWidth, vh: innerHeight, dpr: devicePixelRatio };
  });
  return { ...c, ok: c.w === Math.round(c.vw * c.dpr) && c.h === Math.round(c.vh * c.dpr) && c.cw === c.vw && c.ch === c.vh && c.left === 0 && c.top === 0 };
}
const inside = (d, p, c) => { const o = find(d, p); if (!o || !o.screenRect) return false; const [x, y, w, h] = o.screenRect; return x >= -1 && y >= -1 && x + w <= c.w + 1 && y + h <= c.h + 1; };

async function rotateAndResize(browser, base) {
  const context = await browser.newContext(PHONE.options);
  const page = await context.newPage();
  const { errors } = watchPage(page, base, path.join(out, 'habits_rotate_console.txt'));
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  await waitFor(page, 'the room screen', onRoom, 40);
  for (const [name, size] of [['landscape', { width: 844, height: 390 }], ['resized', { width: 600, height: 700 }], ['portrait', { width: 390, height: 844 }]]) {
    await page.setViewportSize(size);
    await page.waitForTimeout(900);
    const c = await fits(page);
    const d = await dump(page);
    await page.screenshot({ path: path.join(out, `habits_${name}.png`) });
    check(c.ok && inside(d, ROOM_PLAY, c), `${name} ${size.width}x${size.height} at 3x: canvas ${c.w}x${c.h} in a ${c.cw}x${c.ch} box, Play on screen`);
  }
  // Still playable after all that: Play opens the level by touch.
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForTimeout(900);
  let d = await dump(page);
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  d = await waitFor(page, 'level 1 in landscape', onLevel, 20).catch(() => null);
  const c = await fits(page);
  check(d !== null && inside(d, LEVEL + '/Tray/Beat01', c) && inside(d, GAMEPLAY_BACK, c), 'in landscape a touch on Play opens level 1, its tray and top bar on screen');
  await page.screenshot({ path: path.join(out, 'habits_landscape_level.png') });
  check(errors.length === 0, `rotation: no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
}

// One history entry a step the back key can take: browser back on each screen (a level, the level
// list, its settings menu, the room screen, the quit question) does what the back key does, and
// after the game's own Back button the entries have followed it.
async function backOnEachScreen(browser, base) {
  const context = await browser.newContext(PHONE.options);
  const page = await context.newPage();
  const { errors } = watchPage(page, base, path.join(out, 'habits_back_console.txt'));
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  let d = await waitFor(page, 'the room screen', onRoom, 40);
  const place = () => page.evaluate(() => history.state && history.state.looproom);
  // The entry shown once the page caught up: one above the page's own a step back.
  const settled = async (want) => {
    const end = Date.now() + 5000;
    let at = await place();
    while (at !== want && Date.now() < end) { await page.waitForTimeout(150); at = await place(); }
    return at;
  };
  const menuOut = (x) => typeField(x, 'ListLevel', 'settingGroupShowing') === true;
  const menuIn = (x) => onList(x) && typeField(x, 'ListLevel', 'settingGroupShowing') === false;
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  await waitFor(page, 'level 1', onLevel, 20);
  await page.waitForTimeout(800);
  let at = await settled(3);
  check(at === 3, `a level keeps 2 entries above the room screen's (entry ${at})`);
  // The game's own Back: the entries follow it.
  await pressObject(page, true, GAMEPLAY_BACK);
  d = await waitFor(page, 'the level list', onList, 10);
  at = await settled(2);
  check(at === 2, `after the game's own Back to the level list the history went back with it (entry ${at})`);
  await pressObject(page, true, LEVEL_1_CELL);
  await waitFor(page, 'level 1 again', onLevel, 20);
  await page.waitForTimeout(800);
  await settled(3);
  const back = () => page.evaluate(() => history.back());
  // level -> list -> its menu out -> in -> room -> "LEAVE LOOPROOM?" -> closed again -> open once more
  const steps = [['the level', onList, 'the level list', 2], ['the level list\'s menu', menuIn, 'the level list, menu put away', 2, true],
    ['the level list', onRoom, 'the room screen', 1], ['the room screen', quitOpen, 'the quit popup', 2], ['the quit popup', onRoom, 'the room screen', 1]];
  for (const [from, test, to, entry, openMenu] of steps) {
    if (openMenu) {
      await pressObject(page, true, LIST + '/Top/Settings');
      d = await waitFor(page, 'the settings menu', menuOut, 10).catch(() => null);
      at = await settled(3);
      check(d !== null && at === 3, `the level list's settings menu takes an entry of its own (entry ${at})`);
    }
    await back();
    d = await waitFor(page, to, test, 10).catch(() => null);
    at = await settled(entry);
    check(d !== null && at === entry, `browser back on ${from} goes to ${to}, as the back key does (entry ${at})`);
    await page.waitForTimeout(700);
  }
  await back();
  d = await waitFor(page, 'the quit popup', quitOpen, 10);
  await page.waitForTimeout(600);
  const quit = find(d, findType(d, 'QuitPopup').path + '/Card/Quit');
  // Back to the page before the game (here the blank one the test started from), or closed, or a note.
  const closed = page.waitForEvent('close', { timeout: 3000 }).then(() => true, () => false);
  await press(page, true, await centreOf(page, d, quit.path));
  const gone = await closed;
  await page.waitForTimeout(gone ? 0 : 1000);
  const left = gone || !page.url().startsWith(base);
  const said = left ? '' : await page.evaluate(() => { const n = document.getElementById('leave'); return n && n.classList.contains('shown') ? n.textContent : ''; });
  check(left || /close it to leave/.test(said), `Quit leaves the game or says why it cannot (${gone ? 'the page closed' : left ? 'back to ' + page.url() : said})`);
  check(errors.length === 0, `back: no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
}

async function wheelAndPrivacy(browser, base) {
  const context = await browser.newContext(DESKTOP.options);
  const page = await context.newPage();
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  let d = await waitFor(page, 'the room screen', onRoom, 40);
  await press(page, false, await centreOf(page, d, ROOM_PLAY));
  await waitFor(page, 'level 1', onLevel, 20);
  await page.waitForTimeout(600);
  d = await dump(page);
  await press(page, false, await centreOf(page, d, GAMEPLAY_BACK));
  d = await waitFor(page, 'the level list', onList, 10);
  await page.waitForTimeout(800);
  const scroll = findType(d, 'ScrollRect');
  const pos = (x) => { const o = find(x, scroll.path); const k = o.components.find((c) => c.type === 'ScrollRect'); return k.fields.normalizedPosition[1]; };
  const y0 = pos(d);
  const at = await centreOf(page, d, scroll.path);
  await page.mouse.move(at.x, at.y);
  for (let i = 0; i < 5; i++) { await page.mouse.wheel(0, 100); await page.waitForTimeout(60); }
  await page.waitForTimeout(500);
  const y1 = pos(await dump(page));
  await page.screenshot({ path: path.join(out, 'habits_wheel.png') });
  check(y1 < y0 - 0.05, `the wheel scrolls the level list (${y0.toFixed(2)} -> ${y1.toFixed(2)} from the top)`);
  // Privacy: the page shipped with the game, beside it.
  const privacy = await page.evaluate(() => fetch('privacy.html').then((r) => r.ok && r.text()));
  const bridge = JSON.parse(fs.readFileSync(path.join(here, '../../resources/Settings/Bridge.json'), 'utf8'));
  check(!!privacy && /Looproom and your privacy/.test(privacy) && bridge.privacyPolicyPage === 'privacy.html', 'the privacy page is the game\'s own, shipped with it');
  await context.close();
}

// 4 Mbit/s from the room screen on: the packs in the order asked, with the time each took.
async function wantedPackFirst(browser, base) {
  const context = await browser.newContext(PHONE.options);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const packs = [];
  const byId = {};
  cdp.on('Network.requestWillBeSent', (e) => {
    const m = /\/packs\/(level\d+)-/.exec(e.request.url);
    if (m) byId[e.requestId] = packs[packs.push({ name: m[1], start: Date.now(), end: 0 }) - 1];
  });
  cdp.on('Network.loadingFinished', (e) => { if (byId[e.requestId]) byId[e.requestId].end = Date.now(); });
  let bytes = 0;
  cdp.on('Network.dataReceived', (e) => { bytes += e.encodedDataLength; });
  const t0 = Date.now();
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  const said = await page.evaluate(() => [window.looproom.downloadBytes, document.getElementById('status').textContent]);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
  let d = await waitFor(page, 'the room screen', onRoom, 40);
  const roomMs = Date.now() - t0;
  const tap = Date.now();
  await press(page, true, await centreOf(page, d, ROOM_PLAY));
  d = await waitFor(page, 'level 1', onLevel, 60).catch(() => null);
  const playable = Date.now() - tap;
  await page.waitForTimeout(3000);
  const level1 = packs.find((p) => p.name === 'level1');
  const overlapping = packs.filter((p, i) => i > 0 && p.start < packs[i - 1].end - 5);
  console.log(`     4 Mbit/s: room screen ${roomMs} ms after navigation (bar shown as ${said[1]}, ${said[0]} bytes counted); level 1 playable ${playable} ms after the tap on Play`);
  console.log(`     packs in the order fetched: ${packs.map((p) => `${p.name} ${p.end ? p.end - p.start : '...'} ms`).join(', ')}`);
  check(d !== null && packs.length >= 2 && packs[0].name === 'level1' && level1.end > 0 && overlapping.length === 0,
    `the wanted level's pack comes first and the others one at a time after it (${packs.length} fetched)`);
  await context.close();
}

// Cold (a new browser profile) and warm (the same one again) times to the room screen.
async function roomTimes(browser, base) {
  const context = await browser.newContext(PHONE.options);
  const times = [];
  for (const visit of ['cold', 'warm']) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    const t0 = Date.now();
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    await waitForReady(page);
    await waitFor(page, 'the room screen', onRoom, 40);
    times.push(`${visit} ${Date.now() - t0} ms (${(bytes / 1048576).toFixed(2)} MB on the wire)`);
    if (visit === 'cold') await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(2500);
    await page.close();
  }
  console.log(`     room screen after navigation: ${times.join(', ')}`);
  await context.close();
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  for (const part of [rotateAndResize, backOnEachScreen, wheelAndPrivacy, wantedPackFirst, roomTimes]) {
    try { await part(browser, url); } catch (e) { check(false, `${part.name}: ${e.message}`); }
  }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

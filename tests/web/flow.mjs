// The game in Debian's Chromium, as a player on a phone (390x844 at 3x, touch) and on a desktop
// (1280x800, mouse): the page loads with its bar, the room screen opens, Play opens level 1, a beat
// dragged onto a slot is heard from the next boundary on, the sound switch turned off stays off
// after a reload, with no uncaught error and no failed request for the page's own files.
//
//   node tests/web/flow.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
// LOOPROOM_WEB_FIGURES=1 also fills every slot and measures frame time and memory.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  centreOf, check, DESKTOP, SLOW, drag, dump, field, finish, launch, press, profiles, requireWebBuild, serve, shown,
  waitFor, watchPage,
} from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });
const figures = process.env.LOOPROOM_WEB_FIGURES === '1';

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const LEVEL = 'Main/Canvas/LevelRoot/Level_1';
const LIST = 'Main/Canvas/ListLevel/Container';
const SOUND = LIST + '/Top/SettingGroup/Sound';

async function run(browser, base, profile) {
  console.log(`--- ${profile.name}`);
  const context = await browser.newContext(profile.options);
  const page = await context.newPage();
  const { errors, failedRequests } = watchPage(page, base, path.join(out, `${profile.name}_console.txt`));
  const touch = !!profile.options.hasTouch;
  // What a first visit downloads: bytes on the wire and bytes of the files.
  const responses = [];
  if (figures) page.on('response', (r) => { if (r.url().startsWith(base)) responses.push(r); });
  const t0 = Date.now();
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  // The page's bar fills while the files arrive.
  const seen = new Set();
  const barEnd = Date.now() + 120000 * SLOW;
  while (Date.now() < barEnd) {
    const v = await page.evaluate(() => [document.getElementById('bar').getAttribute('aria-valuenow'), window.looproom.ready]);
    if (v[0] !== null) seen.add(Number(v[0]));
    if (v[1]) break;
    await page.waitForTimeout(50);
  }
  await page.waitForFunction(() => window.looproom.ready === true, null, { timeout: 60000 * SLOW });
  check(seen.size >= 1 && Math.max(...seen) === 100, `${profile.name}: the loading bar ran to 100 % (${[...seen].sort((a, b) => a - b).join(', ')})`);
  const firstFrame = await page.evaluate(() => window.looproom.timings.firstFrame);
  await page.screenshot({ path: path.join(out, `${profile.name}_loading.png`) });
  // The game's own loading screen, then the room screen.
  let d = await waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
  const roomAt = await page.evaluate(() => performance.now());
  if (figures) {
    // Each file once, as the server sends it (a .gz beside it, if not older) and as it is.
    const names = [...new Set(responses.map((r) => new URL(r.url()).pathname.replace(/^\//, '') || 'index.html'))];
    let served = 0, whole = 0, packs = 0;
    for (const n of names) {
      const f = path.join(dist, n);
      if (!fs.existsSync(f)) continue;
      whole += fs.statSync(f).size;
      if (n.startsWith('packs/')) packs += fs.statSync(f).size;
      const gz = fs.existsSync(f + '.gz') && fs.statSync(f + '.gz', { bigint: true }).mtimeNs >= fs.statSync(f, { bigint: true }).mtimeNs;
      served += fs.statSync(gz ? f + '.gz' : f).size;
    }
    console.log(`     first visit: ${names.length} files, ${(served / 1048576).toFixed(1)} MB compressed as served, ${(whole / 1048576).toFixed(1)} MB uncompressed (${names.join(' ')})`);
    console.log(`     of which the levels' packs, fetched once the room shows: ${(packs / 1048576).toFixed(1)} MB`);
  }
  check(true, `${profile.name}: the room screen opened (first frame ${Math.round(firstFrame)} ms, room screen ${Math.round(roomAt)} ms after navigation, checked every 150 ms)`);
  const canvas = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height, c.clientWidth, c.clientHeight, devicePixelRatio]; });
  console.log(`     canvas ${canvas[0]}x${canvas[1]} pixels, ${canvas[2]}x${canvas[3]} CSS px at ${canvas[4]}x`);
  const view = profile.options.viewport;
  check(canvas[0] === Math.round(canvas[2] * canvas[4]) && canvas[1] === Math.round(canvas[3] * canvas[4]) && canvas[2] === view.width && canvas[3] === view.height,
    `${profile.name}: the canvas fills the window at the device pixel ratio`);
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(out, `${profile.name}_room.png`) });

  await press(page, touch, await centreOf(page, d, ROOM_PLAY));
  d = await waitFor(page, 'level 1', (x) => shown(x, LEVEL + '/Tray/Beat01') && shown(x, LEVEL + '/Stage/Slot01'), 20);
  check(true, `${profile.name}: Play opened level 1`);
  await page.waitForTimeout(1500);
  d = await dump(page);
  await drag(page, touch, await centreOf(page, d, LEVEL + '/Tray/Beat01'), await centreOf(page, d, LEVEL + '/Stage/Slot01'));
  const audio = LEVEL + '/Tray/Beat01/Audio';
  // Joins on the next 4 s boundary.
  d = await waitFor(page, 'the dropped beat to be heard', (x) => field(x, audio, 'AudioSource', 'volume') > 0.99 && field(x, audio, 'AudioSource', 'playing') === true, 6);
  check(field(d, audio, 'AudioSource', 'mute') === false, `${profile.name}: the dropped beat's track plays at full volume after the boundary`);
  const ctx = await page.evaluate(() => window.looproom.audio.ctx && window.looproom.audio.ctx.state);
  check(ctx === 'running', `${profile.name}: the audio context runs after the first touch (${ctx})`);
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(out, `${profile.name}_level1.png`) });

  if (figures) {
    // Every slot filled, then the frame time of the full stage.
    for (let i = 2; i <= 12; i++) {
      const beat = `${LEVEL}/Tray/Beat${String(i).padStart(2, '0')}`, slot = `${LEVEL}/Stage/Slot${String(i).padStart(2, '0')}`;
      d = await dump(page);
      if (!shown(d, slot) || !shown(d, beat)) break;
      await drag(page, touch, await centreOf(page, d, beat), await centreOf(page, d, slot));
      await page.waitForTimeout(400);
    }
    await page.waitForTimeout(4500);
    const frames = await page.evaluate(() => new Promise((resolve) => {
      const t = []; const step = (now) => { t.push(now); if (t.length < 301) requestAnimationFrame(step); else resolve(t); };
      requestAnimationFrame(step);
    }));
    const dts = frames.slice(1).map((v, i) => v - frames[i]).sort((a, b) => a - b);
    const mean = dts.reduce((a, b) => a + b, 0) / dts.length;
    console.log(`     full stage: frame time mean ${mean.toFixed(1)} ms, median ${dts[150].toFixed(1)} ms, 95th ${dts[285].toFixed(1)} ms over 300 frames`);
    await page.screenshot({ path: path.join(out, `${profile.name}_full_stage.png`) });
    const mem = await page.evaluate(async () => {
      const r = { wasmHeap: window.Module.HEAPU8.length, jsHeap: performance.memory ? performance.memory.usedJSHeapSize : 0 };
      if (performance.measureUserAgentSpecificMemory) {
        try { r.page = (await performance.measureUserAgentSpecificMemory()).bytes; } catch (e) { r.pageError = String(e); }
      }
      return r;
    });
    console.log(`     memory: wasm heap ${(mem.wasmHeap / 1048576).toFixed(0)} MB, JS heap ${(mem.jsHeap / 1048576).toFixed(1)} MB, page ${mem.page ? (mem.page / 1048576).toFixed(0) + ' MB' : mem.pageError}`);
  }

  // Back to the list, the sound switch off, a reload: it stays off.
  d = await dump(page);
  await press(page, touch, await centreOf(page, d, 'Main/Canvas/GamePlay/Top/Back'));
  d = await waitFor(page, 'the level list', (x) => shown(x, LIST + '/Top/Settings'), 15);
  await page.waitForTimeout(600);
  await press(page, touch, await centreOf(page, await dump(page), LIST + '/Top/Settings'));
  d = await waitFor(page, 'the settings', (x) => shown(x, SOUND), 10);
  await page.waitForTimeout(600);
  await press(page, touch, await centreOf(page, await dump(page), SOUND));
  d = await waitFor(page, 'the sound switch off', (x) => field(x, SOUND, 'Image', 'sprite') === 'Art/UI/Btn_Sound_Off', 5);
  check(field(d, 'Main/Managers/Music', 'AudioSource', 'playing') === false, `${profile.name}: sound switched off`);
  await page.screenshot({ path: path.join(out, `${profile.name}_sound_off.png`) });
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.looproom.ready === true, null, { timeout: 60000 * SLOW });
  d = await waitFor(page, 'the room screen after the reload', (x) => shown(x, ROOM_PLAY), 40);
  check(field(d, 'Main/Managers', 'SoundManager', 'soundEnable') === false && field(d, 'Main/Managers/Music', 'AudioSource', 'playing') === false,
    `${profile.name}: the sound stays off after a reload`);

  const pageErrors = await page.evaluate(() => window.looproom.errors);
  check(errors.length === 0 && pageErrors.length === 0, `${profile.name}: no uncaught error${errors.length + pageErrors.length ? ': ' + [...errors, ...pageErrors].join(' | ') : ''}`);
  check(failedRequests.length === 0, `${profile.name}: no failed request for the page's files${failedRequests.length ? ': ' + failedRequests.join(' | ') : ''}`);
  console.log(`     ${profile.name} flow took ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  await context.close();
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  for (const p of profiles()) {
    if (process.env.LOOPROOM_WEB_PROFILE && process.env.LOOPROOM_WEB_PROFILE !== p.name) continue;
    try { await run(browser, url, p); } catch (e) { check(false, `${p.name}: ${e.message}`); }
  }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

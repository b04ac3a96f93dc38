// WebGL draw calls a frame on a full stage at phone size (390x844 at 3x, touch), counted by
// wrapping the context's draw calls from an init script and read per animation frame: at most 40
// (the stage's art is drawn from atlas pages and batched). Prints the counts and the frame times.
//
//   node tests/web/draws.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { centreOf, check, drag, dump, field, finish, launch, PHONE, press, requireWebBuild, serve, shown, waitFor, waitForReady, watchPage } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const MOST = 40;
const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const LEVEL = 'Main/Canvas/LevelRoot/Level_1';
const two = (i) => String(i).padStart(2, '0');

// Every draw call of every WebGL context, counted per animation frame (the last `keep` frames).
function countDraws() {
  const keep = 600;
  window.lrDraws = { frame: 0, frames: [] };
  for (const proto of [self.WebGLRenderingContext && WebGLRenderingContext.prototype, self.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
      const f = proto[name];
      if (f) proto[name] = function (...a) { window.lrDraws.frame++; return f.apply(this, a); };
    }
  }
  const tick = () => {
    const d = window.lrDraws;
    d.frames.push(d.frame);
    if (d.frames.length > keep) d.frames.shift();
    d.frame = 0;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Draw calls over the next `n` frames that drew anything, sorted, with the frame times.
const measure = (page, n) => page.evaluate((n) => new Promise((resolve) => {
  window.lrDraws.frames = [];
  const times = [];
  const step = (now) => {
    times.push(now);
    if (times.length <= n) return requestAnimationFrame(step);
    const draws = window.lrDraws.frames.filter((d) => d > 0).sort((a, b) => a - b);
    const dts = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
    resolve({ draws, mean: dts.reduce((a, b) => a + b, 0) / dts.length, p95: dts[Math.floor(dts.length * 0.95)] });
  };
  requestAnimationFrame(step);
}), n);

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  for (const profile of [PHONE]) {
    const touch = profile === PHONE;
    const context = await browser.newContext(profile.options);
    await context.addInitScript(countDraws);
    const page = await context.newPage();
    const { errors } = watchPage(page, url, path.join(out, `draws_${profile.name}_console.txt`));
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await waitForReady(page);
    let d = await waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
    await press(page, touch, await centreOf(page, d, ROOM_PLAY));
    d = await waitFor(page, 'level 1', (x) => shown(x, LEVEL + '/Tray/Beat01'), 30);
    await page.waitForTimeout(1200);
    let placed = 0;
    for (let i = 1; i <= 12; i++) {
      d = await dump(page);
      const beat = `${LEVEL}/Tray/Beat${two(i)}`, slot = `${LEVEL}/Stage/Slot${two(i)}`;
      if (!shown(d, slot) || !shown(d, beat)) break;
      await drag(page, touch, await centreOf(page, d, beat), await centreOf(page, d, slot));
      await page.waitForTimeout(300);
      placed++;
    }
    await waitFor(page, 'the beats to play', (x) => field(x, `${LEVEL}/Tray/Beat01/Audio`, 'AudioSource', 'playing') === true, 8);
    // Past the full stage's celebration, which draws over everything for a few seconds.
    await page.waitForTimeout(8000);
    await page.screenshot({ path: path.join(out, `draws_${profile.name}_full_stage.png`) });
    const m = await measure(page, 240);
    const median = m.draws[Math.floor(m.draws.length / 2)], most = m.draws[m.draws.length - 1];
    console.log(`     ${profile.name}: ${placed} beats on the stage; WebGL draw calls a frame median ${median}, most ${most} ` +
      `over ${m.draws.length} frames; frame time mean ${m.mean.toFixed(1)} ms, 95th percentile ${m.p95.toFixed(1)} ms`);
    check(placed >= 6 && m.draws.length >= 30, `${profile.name}: a full stage drawn (${placed} beats, ${m.draws.length} frames)`);
    check(most <= MOST, `${profile.name}: at most ${MOST} draw calls a frame on a full stage (most ${most})`);
    check(errors.length === 0, `${profile.name}: no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
    await context.close();
  }
} catch (e) {
  check(false, e.message);
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

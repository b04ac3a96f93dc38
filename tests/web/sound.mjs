// The sound off the page's main thread, on a full stage at phone size: a 300 ms busy loop on the
// main thread leaves the worklet's count of missing frames at 0 and no gap in the music recorded
// from the page's output; hidden then visible, the sound comes back with the loop where the clock
// says, and a browser that keeps it off gets "Tap to turn the sound on" until the next touch.
// Prints the frame times of the full stage at 1x and at 4x CPU throttle and the WebGL draw calls a
// frame (figures: bench/web_frames.mjs measures them; here only that frames keep coming).
//
//   node tests/web/sound.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, countDraws, dump, finish, frameTimes, fullStage, launch, PHONE, requireWebBuild, serve, waitForReady, watchPage } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });


// Records the page's output for `ms` while `during` runs, then finds the longest stretch of
// silence (10 ms windows under -70 dBFS) after the first 300 ms.
async function recordOutput(page, ms, during) {
  await page.evaluate((ms) => {
    const a = window.looproom.audio;
    const dest = a.ctx.createMediaStreamDestination();
    a.node.connect(dest);
    const rec = new MediaRecorder(dest.stream, { mimeType: 'audio/webm;codecs=opus', audioBitsPerSecond: 128000 });
    const parts = [];
    rec.ondataavailable = (e) => parts.push(e.data);
    window.lrRecorded = new Promise((resolve) => { rec.onstop = () => resolve(new Blob(parts)); });
    rec.start(100);
    setTimeout(() => { rec.stop(); a.node.disconnect(dest); }, ms);
  }, ms);
  await during();
  return page.evaluate(async () => {
    const blob = await window.lrRecorded;
    const audio = await new OfflineAudioContext(2, 44100, 44100).decodeAudioData(await blob.arrayBuffer());
    const x = audio.getChannelData(0), win = Math.round(audio.sampleRate / 100);
    let longest = 0, run = 0, loud = 0;
    for (let i = Math.round(audio.sampleRate * 0.3); i + win <= x.length; i += win) {
      let e = 0;
      for (let j = 0; j < win; j++) e += x[i + j] * x[i + j];
      const quiet = Math.sqrt(e / win) < 3.2e-4;
      run = quiet ? run + 1 : 0;
      if (!quiet) loud++;
      longest = Math.max(longest, run);
    }
    return { seconds: audio.duration, longestGapMs: longest * 10, loudWindows: loud };
  });
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  const context = await browser.newContext(PHONE.options);
  await context.addInitScript(countDraws);
  const page = await context.newPage();
  const { errors } = watchPage(page, url, path.join(out, 'sound_console.txt'));
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  await fullStage(page);
  await page.screenshot({ path: path.join(out, 'sound_full_stage.png') });
  const stats = () => page.evaluate(() => window.looproom.audio.stats());

  // A stalled main thread.
  const s0 = await stats();
  const rec = await recordOutput(page, 2500, async () => {
    await page.waitForTimeout(900);
    await page.evaluate(() => { const end = performance.now() + 300; while (performance.now() < end) { /* busy */ } });
  });
  const s1 = await stats();
  console.log(`     recorded ${rec.seconds.toFixed(2)} s of the page's output: longest quiet stretch ${rec.longestGapMs} ms; worklet frames read ${(s1.read - s0.read) | 0}, missing ${s1.missing - s0.missing}`);
  check(s0.state === 'running' && s1.missing - s0.missing === 0 && ((s1.read - s0.read) | 0) > 44100,
    'a 300 ms busy loop on the main thread: the worklet never runs short');
  check(rec.loudWindows > 100 && rec.longestGapMs <= 20, `no gap in the music recorded from the page's output (longest quiet stretch ${rec.longestGapMs} ms)`);

  // Hidden, then visible: the loop is where the clock says.
  const setVisibility = (state) => page.evaluate((state) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => state === 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  const before = await stats();
  const t0 = Date.now();
  await setVisibility('hidden');
  await page.waitForTimeout(400);
  const hidden = await stats();
  await page.waitForTimeout(2600);
  await setVisibility('visible');
  await page.waitForTimeout(1000);
  const back = await stats();
  const wall = (Date.now() - t0) / 1000, mixed = ((back.clock - before.clock) | 0) / 44100;
  console.log(`     hidden for 3 s: the mix went on ${mixed.toFixed(3)} s in ${wall.toFixed(3)} s of wall clock; context ${hidden.state} while hidden, ${back.state} after`);
  check(hidden.state === 'suspended' && back.state === 'running' && ((back.read - hidden.read) | 0) > 22050, 'hidden then visible: the sound sleeps and comes back');
  check(Math.abs(mixed - wall) < 0.1, `the loop comes back where the clock says (${(1000 * (mixed - wall)).toFixed(0)} ms off)`);

  // A browser that keeps the sound off: the game says so until the next touch.
  await setVisibility('hidden');
  await page.waitForTimeout(300);
  await page.evaluate(() => { window.looproom.audio.ctx.resume = () => Promise.resolve(); });
  await setVisibility('visible');
  await page.waitForTimeout(1200);
  const note = await page.evaluate(() => { const n = document.getElementById('sound'); return n.classList.contains('shown') ? n.textContent : ''; });
  await page.screenshot({ path: path.join(out, 'sound_tap_to_turn_on.png') });
  await page.evaluate(() => { delete window.looproom.audio.ctx.resume; });
  await dump(page);
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + 8);
  await page.waitForTimeout(800);
  const after = await page.evaluate(() => [window.looproom.audio.ctx.state, document.getElementById('sound').classList.contains('shown')]);
  check(note === 'Tap to turn the sound on' && after[0] === 'running' && !after[1], `kept off, the game says "${note}", and a touch brings the sound back (${after[0]})`);

  // Figures: frame times and draw calls of the full stage.
  const cdp = await context.newCDPSession(page);
  for (const rate of [1, 4]) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.waitForTimeout(1500);
    const s = await stats();
    const f = await frameTimes(page, 300);
    const s2 = await stats();
    console.log(`     full stage at ${rate}x CPU throttle: frame time mean ${f.mean.toFixed(1)} ms, 95th percentile ${f.p95.toFixed(1)} ms over ${f.frames} frames; worklet frames missing ${s2.missing - s.missing}`);
    // Timings are the benchmark's (bench/web_frames.mjs); here only that the game keeps drawing.
    check(f.frames === 300 && f.drawn > 250, `at ${rate}x CPU throttle the full stage keeps drawing (${f.drawn} of ${f.frames} frames drew)`);
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const draws = await page.evaluate(() => window.lrDraws.frames.slice(-120).sort((a, b) => a - b));
  console.log(`     WebGL draw calls a frame on the full stage: median ${draws[60]}, most ${draws[draws.length - 1]}`);
  check(errors.length === 0, `no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
} catch (e) {
  check(false, e.message);
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

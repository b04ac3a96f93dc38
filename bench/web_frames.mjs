// The browser build on a phone (390x844 at pixel ratio 3, touch, software GL): the time from
// navigation to the room screen, cold (a new profile) and warm (the same again), then level 1
// with a full stage, its frame times (mean and 95th percentile) and WebGL draw calls a frame at
// 1x and 4x CPU throttle. Targets: the room screen within 9 s; at 4x a p95 within 20 ms.
// With --profile the main thread is sampled at 4x and the functions taking the most of it printed
// (a module built with LOOPROOM_WEB_PROFILE=1 names the game's own).
//
//   node bench/web_frames.mjs [DIST_DIR] [--profile OUT.cpuprofile] [--frames N] [--runs N] [--scale RATIO] [--shot FILE.png]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { countDraws, frameTimes, fullStage, launch, PHONE, requireWebBuild, serve, shown, waitFor, waitForReady } from '../tests/web/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : fallback; };
const profileOut = option('--profile', '');
const shot = option('--shot', '');  // a screenshot of the full stage measured
const frames = Number(option('--frames', 300));
const runs = Number(option('--runs', 1));
const scale = Number(option('--scale', PHONE.options.deviceScaleFactor));  // another pixel ratio, to see what the pixels cost
const dist = args[0] || path.join(here, '../build-web/dist');
requireWebBuild(dist);

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';

// Self time by function over a CPU profile, the largest first.
function topFunctions(profile, n) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map();
  const dt = profile.timeDeltas;
  let total = 0;
  for (let i = 0; i < profile.samples.length; i++) {
    const node = byId.get(profile.samples[i]);
    const f = node.callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? path.basename(f.url) : ''}`.trim();
    const ms = (dt[i + 1] || 0) / 1000;
    self.set(name, (self.get(name) || 0) + ms);
    total += ms;
  }
  return { total, top: [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, n) };
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ ...PHONE.options, deviceScaleFactor: scale });
    await context.addInitScript(countDraws);
    const times = [];
    let page;
    for (const visit of ['cold', 'warm']) {
      if (page) await page.close();
      page = await context.newPage();
      const t0 = Date.now();
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      await waitForReady(page);
      await waitFor(page, 'the room screen', (d) => shown(d, ROOM_PLAY), 60);
      const ms = Date.now() - t0;
      const first = await page.evaluate(() => window.looproom.timings.firstFrame);
      times.push(`${visit} ${ms} ms (first frame ${first.toFixed(0)} ms)`);
      if (visit === 'cold') {
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForTimeout(2500);
      }
    }
    console.log(`room screen after navigation: ${times.join(', ')}`);
    await fullStage(page);
    if (shot) await page.screenshot({ path: shot });
    const cdp = await context.newCDPSession(page);
    for (const rate of [1, 4]) {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await page.waitForTimeout(1500);
      const profiling = profileOut && rate === 4;
      if (profiling) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
        await cdp.send('Profiler.start');
      }
      const f = await frameTimes(page, frames);
      const draws = await page.evaluate((n) => window.lrDraws.frames.slice(-n).sort((a, b) => a - b), frames);
      console.log(`full stage at ${rate}x CPU throttle: frame time mean ${f.mean.toFixed(1)} ms, p95 ${f.p95.toFixed(1)} ms over ${f.frames} frames; ` +
        `draw calls a frame median ${draws[draws.length >> 1]}, most ${draws[draws.length - 1]}`);
      if (profiling) {
        const { profile } = await cdp.send('Profiler.stop');
        fs.writeFileSync(profileOut, JSON.stringify(profile));
        const { total, top } = topFunctions(profile, 25);
        console.log(`main thread at 4x, ${total.toFixed(0)} ms sampled; self time by function (${profileOut}):`);
        for (const [name, ms] of top) console.log(`  ${(100 * ms / total).toFixed(1).padStart(5)} %  ${ms.toFixed(0).padStart(6)} ms  ${name}`);
      }
    }
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await context.close();
  }
} finally {
  if (browser) await browser.close();
  server.kill();
}

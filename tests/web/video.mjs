// Promotion videos in Debian's Chromium: remote configuration (served by the test) lists one
// promoted game whose video is a 4 s H.264 clip made here, one solid colour a second (red, green,
// blue, yellow). In the level list the panel plays it: frames keep coming, the picture on screen
// is the pattern's colour of the frames the dump names, and those follow the game clock. A damaged
// copy of the same clip and a clip wider than the cap are refused with log lines and leave the
// panel empty.
//
//   node tests/web/video.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  canvasBox, check, DESKTOP, dump, field, find, finish, launch, pressObject, requireWebBuild, serve, shown, waitFor,
  waitForReady, watchPage,
} from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const LEVEL = 'Main/Canvas/LevelRoot/Level_1';
const LIST = 'Main/Canvas/ListLevel/Container';
const ROW = LIST + '/List/Viewport/Content/CrossAdsRow/Container/CrossAds';
const CONTENT = ROW + '/Content';
const VIDEO = CONTENT + '/Frame/Video';
const PLAYER = 'Main/Services/CrossAdsManager';
const PATTERN = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0]];  // one a second
const SECONDS = PATTERN.length;

// The clip, and the same file with its pictures overwritten (its index intact, as a download
// damaged on the way would be).
function makeVideos() {
  const dir = path.join(out, 'videos');
  fs.mkdirSync(dir, { recursive: true });
  const good = path.join(dir, 'pattern.mp4');
  const inputs = PATTERN.flatMap(([r, g, b]) => ['-f', 'lavfi', '-i',
    `color=c=0x${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}:s=160x96:r=25:d=1`]);
  execFileSync('ffmpeg', ['-nostdin', '-y', '-loglevel', 'error', ...inputs, '-filter_complex',
    `${PATTERN.map((_, i) => `[${i}]`).join('')}concat=n=${SECONDS}:v=1:a=0`, '-c:v', 'libx264', '-pix_fmt', 'yuv420p',
    '-g', '25', '-movflags', '+faststart', good]);
  const bytes = fs.readFileSync(good);
  let at = 0;
  while (at + 8 <= bytes.length && bytes.toString('latin1', at + 4, at + 8) !== 'mdat') at += bytes.readUInt32BE(at);
  if (at + 8 >= bytes.length) throw new Error('no pictures in the clip ffmpeg made');
  const damaged = Buffer.from(bytes);
  for (let i = at + 8; i < damaged.length; i++) damaged[i] = (i * 131) & 255;
  // Wider than the decoder takes (2048).
  const wide = path.join(dir, 'wide.mp4');
  execFileSync('ffmpeg', ['-nostdin', '-y', '-loglevel', 'error', '-f', 'lavfi', '-i', 'color=c=red:s=2080x64:r=25:d=1',
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-movflags', '+faststart', wide]);
  return { good: bytes, damaged, wide: fs.readFileSync(wide) };
}

// The colour in the middle of the panel's picture, read from a screenshot of the page.
async function pictureColour(page, d) {
  const [x, y, w, h] = find(d, VIDEO).screenRect;
  const b = await canvasBox(page);
  const clip = { x: b.x + (x + w * 0.4) * b.sx, y: b.y + (y + h * 0.4) * b.sy, width: w * 0.2 * b.sx, height: h * 0.2 * b.sy };
  const png = (await page.screenshot({ clip })).toString('base64');
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < px.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += px[i + k];
    return sum.map((v) => Math.round(v / (px.length / 4)));
  }, png);
}
function nearest(rgb) {
  let best = -1, bestDistance = Infinity;
  PATTERN.forEach((p, i) => {
    const dist = Math.hypot(p[0] - rgb[0], p[1] - rgb[1], p[2] - rgb[2]);
    if (dist < bestDistance) { best = i; bestDistance = dist; }
  });
  return { index: best, distance: bestDistance };
}
// Seconds from a to b around the loop.
function around(a, b) {
  let d = (b - a) % SECONDS;
  if (d > SECONDS / 2) d -= SECONDS;
  if (d < -SECONDS / 2) d += SECONDS;
  return d;
}

// A fresh visitor whose remote configuration promotes `games` ({id, name, video}), up to the
// level list scrolled to the panel.
async function visit(browser, base, name, games, console_) {
  const context = await browser.newContext(DESKTOP.options);
  await context.addInitScript((services) => { window.looproomServices = services; },
    { remoteConfigUrl: base + 'promo/config.json' });
  const inhouse = games.map((g) => `${g.id}-${base}promo/game${g.id}.mp4-https://example.com/game${g.id}-${g.name}`).join(';');
  await context.route(base + 'promo/**', (route) => {
    const url = route.request().url();
    if (url.endsWith('/config.json'))
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ad_inhouse: inhouse }) });
    const game = games.find((g) => url.endsWith(`/game${g.id}.mp4`));
    return game ? route.fulfill({ status: 200, contentType: 'video/mp4', body: game.video }) : route.fulfill({ status: 404 });
  });
  const page = await context.newPage();
  const { errors } = watchPage(page, base, path.join(out, `${name}_console.txt`));
  page.on('console', (m) => console_.push(m.text()));
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  let d = await waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 60);
  // The download and its check happen during the loading screen; the list shows what is cached.
  const end = Date.now() + 30000;
  while (console_.filter((t) => /Completed Download!|is not a playable video/.test(t)).length < games.length && Date.now() < end)
    await page.waitForTimeout(150);
  await pressObject(page, false, ROOM_PLAY);
  d = await waitFor(page, 'level 1', (x) => shown(x, LEVEL + '/Stage/Slot01'), 20);
  await page.waitForTimeout(800);
  await pressObject(page, false, 'Main/Canvas/GamePlay/Top/Back');
  d = await waitFor(page, 'the level list', (x) => shown(x, LIST + '/Top/Settings'), 15);
  await page.waitForTimeout(600);
  // Drag the list up until the panel's row is on screen.
  const b = await canvasBox(page);
  for (let i = 0; i < 6; i++) {
    d = await dump(page);
    const row = find(d, ROW);
    if (row && row.screenRect && row.screenRect[1] + row.screenRect[3] < b.pixelHeight * 0.85) break;
    const x = b.x + b.width / 2;
    await page.mouse.move(x, b.y + b.height * 0.75);
    await page.mouse.down();
    // Over several frames, or the list takes it for a tap.
    for (let step = 1; step <= 12; step++) {
      await page.mouse.move(x, b.y + b.height * (0.75 - 0.5 * step / 12));
      await page.waitForTimeout(30);
    }
    await page.mouse.up();
    await page.waitForTimeout(400);
  }
  await page.waitForTimeout(1200);  // the show's delay and its 0.35 s scale-in
  return { context, page, errors };
}

async function playing(browser, base, videos) {
  console.log('--- a promotion video plays');
  const lines = [];
  const { context, page, errors } = await visit(browser, base, 'video', [{ id: 7, name: 'Drum Party', video: videos.good }], lines);
  check(lines.some((t) => t.includes('Completed Download!')), 'the promotion video was downloaded and kept');
  let d = await waitFor(page, 'the panel to show a picture', (x) => shown(x, VIDEO) && field(x, PLAYER, 'VideoPlayer', 'framesShown') > 0, 15);
  await page.screenshot({ path: path.join(out, 'video_playing.png') });
  const samples = [];
  // Each screenshot between two dumps: its picture is one the player showed from the first to the second.
  let before = await dump(page);
  const player = (x, name) => field(x, PLAYER, 'VideoPlayer', name);
  for (let i = 0; i < 10; i++) {
    const rgb = await pictureColour(page, before);
    const after = await dump(page);
    samples.push({ time: player(before, 'time'), from: player(before, 'frameTime'), to: player(after, 'frameTime'),
                   wall: player(after, 'time') - player(before, 'time'), frames: player(before, 'framesShown'), rgb, colour: nearest(rgb) });
    before = after;
    await page.waitForTimeout(200);
  }
  d = before;
  for (const s of samples)
    console.log(`     t ${s.time.toFixed(2)} s: pictures of ${s.from.toFixed(2)} to ${s.to.toFixed(2)} s, ${s.frames} frames, screenshot rgb ${s.rgb.join(',')} -> second ${s.colour.index}`);
  check(samples.every((s, i) => i === 0 || s.frames > samples[i - 1].frames), 'new frames reach the panel all along');
  check(samples.every((s) => s.colour.distance < 60), 'the panel shows the clip\'s colours');
  // The picture's second lies in the seconds the player went through around the screenshot
  // (any, if that took a whole loop).
  // Frame times are sums of decimals: a frame starting at 3.00 s can come back as 2.9999999.
  const EPS = 1e-6;
  const within = (s) => {
    if (s.wall >= SECONDS - 1) return true;
    const last = Math.floor(s.from + ((s.to - s.from) % SECONDS + SECONDS) % SECONDS + EPS);
    for (let t = Math.floor(s.from + EPS); ; t++) {
      if (t % SECONDS === s.colour.index) return true;
      if (t >= last) return false;
    }
  };
  check(samples.every(within), 'each picture on screen is the colour of a frame the player showed then');
  check(samples.every((s) => Math.abs(around(s.time % SECONDS, s.from)) < 0.6),
    'the frame shown follows the game clock around the loop');
  check(new Set(samples.map((s) => s.colour.index)).size >= 3, 'the colours change as the clip plays');
  check(field(d, CONTENT + '/Frame/GameName', 'Text', 'text') === 'Drum Party', 'the promoted game\'s name is shown');
  check(errors.length === 0, `no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
}

async function refused(browser, base, videos) {
  console.log('--- a damaged promotion video and one over the size cap');
  const lines = [];
  const { context, page, errors } = await visit(browser, base, 'video_refused',
    [{ id: 7, name: 'Damaged', video: videos.damaged }, { id: 8, name: 'Wide', video: videos.wide }], lines);
  for (const [id, why] of [[7, 'the browser cannot decode it'], [8, 'frames of 2080x64 are larger than 2048x2048']]) {
    const refusal = lines.find((t) => t.includes(`game${id}.mp4 is not a playable video`));
    check(!!refusal && refusal.includes(why), `game ${id} is refused in the log${refusal ? ': ' + refusal.slice(refusal.indexOf('Cross Ads')) : ''}`);
  }
  check(!lines.some((t) => t.includes('Completed Download!')), 'nothing is kept');
  const d = await dump(page);
  await page.screenshot({ path: path.join(out, 'video_refused.png') });
  check(find(d, ROW) && find(d, ROW).activeInHierarchy && !shown(d, CONTENT) && field(d, PLAYER, 'VideoPlayer', 'framesShown') === 0,
    'the panel stays empty');
  check(errors.length === 0, `no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await context.close();
}

const videos = makeVideos();
const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  for (const run of [playing, refused]) {
    try { await run(browser, url, videos); } catch (e) { check(false, `${run.name}: ${e.message}`); }
  }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

// A monkey on the browser build: random taps, drags and keys at a phone and a desktop size, aimed
// at what the game has on screen (and now and then anywhere), with any uncaught page error or
// console error failing the run. Seeded, so a failing run can be replayed.
//
//   node tests/web/monkey.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped
// LOOPROOM_MONKEY_SECONDS (default 60) a profile, LOOPROOM_MONKEY_SEED (default: the time).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  canvasBox, check, DESKTOP, drag, dump, finish, launch, press, profiles, requireWebBuild, serve, waitForReady,
  watchPage,
} from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });
const seconds = Number(process.env.LOOPROOM_MONKEY_SECONDS || 60);
const seed = Number(process.env.LOOPROOM_MONKEY_SEED || Date.now() % 1_000_000);
console.log(`seed ${seed} (LOOPROOM_MONKEY_SEED=${seed} replays the choices), ${seconds} s a profile`);

// mulberry32: small, seedable, good enough to pick actions.
function random(a) {
  return () => {
    a |= 0; a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const WAYS_ON = /\/(Play|Back|Close|Cell_?\d*|Beat\d+|Slot\d+|Level_\d+)$/;
const KEYS = ['Escape', 'Enter', 'Tab', 'Space', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Backspace', 'a', '7'];

// Page points of the centres of what is on screen (canvas pixels scaled to the page).
async function targets(page) {
  const d = await dump(page);
  const b = await canvasBox(page);
  return d.objects.filter((o) => o.activeInHierarchy && o.screenRect && o.screenRect[2] > 4 && o.screenRect[3] > 4)
    .map((o) => {
      const [x, y, w, h] = o.screenRect;
      return { path: o.path, x: b.x + (x + w / 2) * b.sx, y: b.y + (y + h / 2) * b.sy };
    })
    .filter((p) => p.x >= b.x && p.y >= b.y && p.x <= b.x + b.width && p.y <= b.y + b.height);
}

async function run(browser, base, profile, rnd) {
  console.log(`--- ${profile.name}`);
  const context = await browser.newContext(profile.options);
  // Links the game opens (privacy, store pages) come up as pages of their own: closed at once.
  const page = await context.newPage();
  context.on('page', (p) => { if (p !== page) p.close().catch(() => {}); });
  const { errors } = watchPage(page, base, path.join(out, `monkey_${profile.name}_console.txt`));
  const touch = !!profile.options.hasTouch;
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  const log = fs.createWriteStream(path.join(out, `monkey_${profile.name}_actions.txt`));
  const end = Date.now() + seconds * 1000;
  let actions = 0, reloads = 0, points = null;
  while (Date.now() < end && errors.length === 0) {
    if (!page.url().startsWith(base)) {
      // Quit may leave the game: come back as a player would.
      log.write(`back to the game from ${page.url()}\n`);
      reloads++;
      await page.goto(base, { waitUntil: 'domcontentloaded' });
      await waitForReady(page);
    }
    // What is on screen, asked again every few actions (a dump is dear on a slow machine). Quit
    // may leave the page meanwhile, or go back onto an earlier visit of the game, which loads
    // again at the same address: the next turn comes back or waits for it.
    let b;
    try {
      if (actions % 4 === 0 || !points) points = await targets(page);
      b = await canvasBox(page);
    } catch (e) {
      points = null;
      if (!page.url().startsWith(base)) continue;
      if (!/Execution context was destroyed|navigation/i.test(String(e))) throw e;
      log.write('the game loaded again\n');
      reloads++;
      await page.waitForLoadState('domcontentloaded');
      await waitForReady(page);
      continue;
    }
    const anywhere = () => ({ path: '(anywhere)', x: b.x + rnd() * b.width, y: b.y + rnd() * b.height });
    // Now and then a way on (Play, a level, back, a beat), so the monkey leaves the busy room screen.
    const onward = points.filter((p) => WAYS_ON.test(p.path));
    const pick = () => {
      const q = rnd();
      if (onward.length && q < 0.2) return onward[Math.floor(rnd() * onward.length)];
      return points.length && q < 0.85 ? points[Math.floor(rnd() * points.length)] : anywhere();
    };
    const r = rnd();
    try {
      if (r < 0.55) {
        const p = pick();
        log.write(`tap ${p.path}\n`);
        await press(page, touch, p);
      } else if (r < 0.8) {
        const [a, z] = [pick(), pick()];
        log.write(`drag ${a.path} -> ${z.path}\n`);
        await drag(page, touch, a, z);
      } else if (r < 0.95) {
        const k = KEYS[Math.floor(rnd() * KEYS.length)];
        log.write(`key ${k}\n`);
        await page.keyboard.press(k);
      } else {
        log.write('wait\n');
        await page.waitForTimeout(400 + rnd() * 1200);
      }
    } catch (e) {
      // A navigation between picking and pressing (Quit) loses the target; anything else is a fault.
      if (page.url().startsWith(base) && !/Target closed|navigation|detached/i.test(String(e))) throw e;
    }
    actions++;
    await page.waitForTimeout(40 + rnd() * 200);
  }
  log.end();
  let alive = false;
  if (page.url().startsWith(base)) {
    alive = await page.evaluate(() => !!(window.looproom && window.looproom.ready && window.looproom.dump().objects.length))
      .catch(() => false);
  }
  await page.screenshot({ path: path.join(out, `monkey_${profile.name}.png`) }).catch(() => {});
  check(errors.length === 0, `${profile.name}: ${actions} actions, ${reloads} returns after leaving, no page error` +
    (errors.length ? `:\n    ${errors.slice(0, 5).join('\n    ')}` : ''));
  check(alive || !page.url().startsWith(base), `${profile.name}: the game still answers after the monkey`);
  await context.close();
}

const { server, url } = await serve(dist);
const browser = await launch();
try {
  const rnd = random(seed);
  for (const profile of profiles()) await run(browser, url, profile, rnd);
} finally {
  await browser.close();
  server.kill();
}
finish();

// The page's language and its live region in Debian's Chromium (desktop, mouse): `lang` follows the
// browser's languages at the start and the game's language when it is changed in the settings, and
// is kept over a reload; the polite live region's text changes when a beat is placed, a combo is
// found and a popup opens (the settings, the question before leaving), in the player's language.
//
//   node tests/web/access.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  check, DESKTOP, finish, launch, pressObject, requireWebBuild, serve, shown, SLOW, waitFor,
  waitForReady, watchPage,
} from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const LEVEL = 'Main/Canvas/LevelRoot/Level_1';
const LIST = 'Main/Canvas/ListLevel/Container';
const PANEL = 'Main/Canvas/Settings/Panel/Card';
const beat = (n) => `${LEVEL}/Tray/Beat${String(n).padStart(2, '0')}`;
const slot = (n) => `${LEVEL}/Stage/Slot${String(n).padStart(2, '0')}`;

// Every text the live region takes, in order (it is made on the first announcement).
function recordLiveRegion() {
  window.liveTexts = [];
  const seen = () => {
    const r = document.getElementById('lr-live');
    if (r && r.textContent !== window.liveTexts[window.liveTexts.length - 1]) window.liveTexts.push(r.textContent);
  };
  new MutationObserver(seen).observe(document, { subtree: true, childList: true, characterData: true });
}

const lang = (page) => page.evaluate(() => document.documentElement.lang);
const spoken = (page) => page.evaluate(() => window.liveTexts.map((t) => t.replace(/\u00a0$/, '')));
const region = (page) => page.evaluate(() => {
  const r = document.getElementById('lr-live');
  return r ? { role: r.getAttribute('role'), live: r.getAttribute('aria-live') } : null;
});

// Waits until the live region has said something new that `test` accepts; returns it.
async function announced(page, from, what, test, seconds) {
  const end = Date.now() + seconds * 1000 * SLOW;
  for (;;) {
    const said = (await spoken(page)).slice(from);
    const hit = said.find(test);
    if (hit !== undefined) return hit;
    if (Date.now() > end) {
      check(false, `${what} (said: ${said.join(' | ') || 'nothing'})`);
      return undefined;
    }
    await page.waitForTimeout(150);
  }
}

async function run(browser, base) {
  // A German browser: the game starts in German.
  const context = await browser.newContext({ ...DESKTOP.options, locale: 'de-DE' });
  await context.addInitScript(recordLiveRegion);
  const page = await context.newPage();
  const { errors } = watchPage(page, base, path.join(out, 'access_console.txt'));
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  await waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
  check(await lang(page) === 'de', `the page is in the browser's language at the start (lang="${await lang(page)}")`);

  await page.waitForTimeout(800);
  await pressObject(page, false, ROOM_PLAY);
  await waitFor(page, 'level 1', (x) => shown(x, beat(1)) && shown(x, slot(1)), 20);
  await page.waitForTimeout(1500);
  const r = await region(page);
  check(r && r.role === 'status' && r.live === 'polite', `the live region is a polite status (${JSON.stringify(r)})`);
  const level = await announced(page, 0, 'the level is announced', (t) => t === 'Level 1', 5);
  check(level !== undefined, `the level is announced: "${level}"`);

  // A beat placed, in German ("{0} ist auf der Bühne"). Placed by taps (the card, then the slot):
  // Playwright's mouse drag sends its press, moves and release within one frame of the game.
  const place = async (b, s) => {
    await pressObject(page, false, beat(b));
    await page.waitForTimeout(400);
    await pressObject(page, false, slot(s));
  };
  let from = (await spoken(page)).length;
  await place(2, 1);
  const placed = await announced(page, from, 'a placed beat is announced', (t) => / ist auf der Bühne$/.test(t), 5);
  check(placed !== undefined, `a placed beat is announced: "${placed}"`);

  // Beats 2, 7 and 11 are a combo; it is found when it plays, from a loop boundary on.
  from = (await spoken(page)).length;
  for (const [b, s] of [[7, 2], [11, 3]]) {
    await page.waitForTimeout(800);
    await place(b, s);
  }
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(out, 'access_placed.png') });
  const combo = await announced(page, from, 'a combo found is announced', (t) => t.startsWith('Kombo gefunden: '), 14);
  check(combo !== undefined, `a combo found is announced: "${combo}"`);
  await page.screenshot({ path: path.join(out, 'access_combo.png') });

  // A popup: the settings panel, by its title.
  await pressObject(page, false, 'Main/Canvas/GamePlay/Top/Back');
  await waitFor(page, 'the level list', (x) => shown(x, LIST + '/Top/Settings'), 15);
  await page.waitForTimeout(600);
  await pressObject(page, false, LIST + '/Top/Settings');
  await page.waitForTimeout(600);
  from = (await spoken(page)).length;
  await pressObject(page, false, LIST + '/Top/SettingGroup/Access');
  await waitFor(page, 'the settings panel', (x) => shown(x, PANEL + '/Language/Up'), 10);
  const title = await announced(page, from, 'the settings popup is announced', (t) => t === 'EINSTELLUNGEN', 5);
  check(title !== undefined, `a popup is announced by its title: "${title}"`);

  // The language changed in the settings: Deutsch -> 日本語, then back round to English.
  from = (await spoken(page)).length;
  await pressObject(page, false, PANEL + '/Language/Up');
  await page.waitForFunction(() => document.documentElement.lang === 'ja', null, { timeout: 5000 * SLOW }).catch(() => {});
  check(await lang(page) === 'ja', `lang follows the language picked in the settings (lang="${await lang(page)}")`);
  const named = await announced(page, from, 'the language picked is announced', (t) => t === '日本語', 5);
  check(named !== undefined, `the language picked is announced in its own name: "${named}"`);
  await page.screenshot({ path: path.join(out, 'access_settings_ja.png') });
  for (let i = 0; i < 3; i++) {  // ja -> de -> fr -> pt_BR
    await pressObject(page, false, PANEL + '/Language/Down');
    await page.waitForTimeout(300);
  }
  check(await lang(page) === 'pt-BR', `lang is a BCP 47 tag (lang="${await lang(page)}")`);
  for (let i = 0; i < 2; i++) {  // -> es -> en
    await pressObject(page, false, PANEL + '/Language/Down');
    await page.waitForTimeout(300);
  }
  check(await lang(page) === 'en', `back in English (lang="${await lang(page)}")`);

  // The choice is the player's: a German browser reloads in English.
  await page.waitForTimeout(1000);
  await page.reload({ waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  await waitFor(page, 'the room screen after the reload', (x) => shown(x, ROOM_PLAY), 40);
  check(await lang(page) === 'en', `the language picked is kept over a reload (lang="${await lang(page)}")`);
  // Any popup, by its title: the back key on the room screen asks before leaving.
  await page.waitForTimeout(800);
  from = (await spoken(page)).length;
  await page.keyboard.press('Escape');
  const asked = await announced(page, from, 'the quit popup is announced', (t) => t === 'LEAVE LOOPROOM?', 5);
  check(asked !== undefined, `the quit popup is announced by its title: "${asked}"`);

  const pageErrors = await page.evaluate(() => window.looproom.errors);
  check(errors.length === 0 && pageErrors.length === 0, `no uncaught error${errors.length + pageErrors.length ? ': ' + [...errors, ...pageErrors].join(' | ') : ''}`);
  await context.close();
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  try { await run(browser, url); } catch (e) { check(false, e.message); }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

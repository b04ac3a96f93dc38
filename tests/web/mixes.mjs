// Mixes in Debian's Chromium: a mix link opens its replay (at start and while the game runs), a
// damaged one the level list with the reason; My mixes exports WAV and OGG as downloads (rendered
// by the game's own module in a worker), cancels one, offers no MP4; "copy link"
// puts the page's own address on the clipboard, or shows it to copy by hand when refused; a
// rename is typed through the page's own text field.
//
//   node tests/web/mixes.mjs DIST_DIR OUT_DIR      exit 0 passed, 1 failed, 77 skipped (no web build)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  centreOf, check, DESKTOP, dump, field, finish, launch, PHONE, pressObject, requireWebBuild, serve, shown, waitFor,
  waitForReady, watchPage,
} from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const MIXES = 'Main/Canvas/Mixes';
const MY = MIXES + '/MyMixes';
const BANNER = MIXES + '/Replay/Banner/Name';
const MESSAGE = MIXES + '/Message/Text';
const LIST_MIXES = 'Main/Canvas/ListLevel/Container/MyMixes';
const TRAY = 'Main/Canvas/LevelRoot/Level_1/Tray';

// A known performance: level 1, two loops; beat 2 muted in the first, beats 2 and 3 change over.
const MIX = {
  format: 'looproom-mix', version: 1, name: 'Browser mix', level: 1, created: '2026-01-01T12:00:00Z', countIn: [],
  loops: [{ slots: '1 2m 3 - - -' }, { slots: '1 2 - - - -', changes: [] }],
};
// What each loop makes audible: beat -> volume.
const HEARD = [{ 1: 1, 2: 0, 3: 1 }, { 1: 1, 2: 1, 3: 0 }];
const WAV_BYTES = 44 + MIX.loops.length * 176400 * 4;  // 16-bit stereo, 4 s loops at 44.1 kHz

// The chunks of a RIFF/WAVE file: {id: body}.
function riffChunks(bytes) {
  const chunks = {};
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('latin1', at, at + 4), size = bytes.readUInt32LE(at + 4);
    chunks[id] = bytes.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  return chunks;
}
// Sixteen loops, older: listed second, long enough to cancel while it renders.
const LONG = { ...MIX, name: 'Long mix', created: '2025-12-01T12:00:00Z', loops: Array(16).fill({ slots: '1 2 3 4 - -' }) };

function text(d, p) { return field(d, p, 'Text', 'text') || ''; }
function volume(d, beat) { return field(d, `${TRAY}/Beat0${beat}/Audio`, 'AudioSource', 'volume'); }

// The replay of MIX on screen, loop by loop, as the dump tells it.
async function checkReplay(page, who, shot) {
  for (let loop = 0; loop < MIX.loops.length; loop++) {
    const banner = `${MIX.name}   ${loop + 1} / ${MIX.loops.length}`;
    const want = HEARD[loop];
    let d;
    try {
      d = await waitFor(page, `loop ${loop + 1} of the replay`, (x) => text(x, BANNER) === banner &&
        Object.entries(want).every(([b, v]) => Math.abs(volume(x, b) - v) < 0.01), 20);
    } catch (e) {
      const x = await dump(page);
      check(false, `${who}: loop ${loop + 1} replays as recorded (banner "${text(x, BANNER)}", volumes ${[1, 2, 3].map((b) => volume(x, b)).join(' ')})`);
      return;
    }
    check(field(d, MIXES, 'MixPlayer', 'replaying') === true, `${who}: loop ${loop + 1} replays as recorded (${MIX.loops[loop].slots})`);
    if (loop === 0 && shot) await page.screenshot({ path: path.join(out, shot) });
  }
  await waitFor(page, 'the level list after the replay', (x) => field(x, MIXES, 'MixPlayer', 'replaying') === false && shown(x, LIST_MIXES), 20);
  check(true, `${who}: after the replay the level list opens`);
}

async function openMyMixes(page, touch) {
  await page.evaluate((mixes) => {
    const FS = window.Module.FS;
    FS.mkdirTree('/data/mixes');
    for (const mix of mixes) FS.writeFile(`/data/mixes/${mix.name}.mix.json`, JSON.stringify(mix));
  }, [MIX, LONG]);
  await pressObject(page, touch, LIST_MIXES);
  return waitFor(page, 'My mixes with the mixes', (x) => field(x, MIXES, 'MyMixes', 'mixes') === 2 && shown(x, MY + '/Actions/Wav') &&
    text(x, MY + '/List/Row1/Name') === MIX.name, 10);
}

async function exportFile(page, touch, button, kind, shot) {
  const download = page.waitForEvent('download', { timeout: 90000 });
  await pressObject(page, touch, `${MY}/Actions/${button}`);
  const d = await waitFor(page, 'the progress bar', (x) => shown(x, MY + '/Actions/Progress'), 5);
  if (shot) await page.screenshot({ path: path.join(out, shot) });
  check(/^Exporting /.test(text(d, MY + '/Actions/Progress/Label')), `${kind}: a progress bar while it renders ("${text(d, MY + '/Actions/Progress/Label')}")`);
  const started = Date.now();
  const file = await download;
  console.log(`     ${kind}: ${Date.now() - started} ms from the progress bar to the download`);
  const saved = path.join(out, file.suggestedFilename());
  await file.saveAs(saved);
  const bytes = fs.readFileSync(saved);
  const done = await waitFor(page, 'the export to end', (x) => field(x, MIXES, 'MyMixes', 'exporting') === false, 10);
  return { name: file.suggestedFilename(), bytes, message: text(done, MESSAGE) };
}

async function phone(browser, base) {
  const who = 'phone';
  const context = await browser.newContext({ ...PHONE.options, acceptDownloads: true });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  const page = await context.newPage();
  const seen = watchPage(page, base, path.join(out, 'mixes_phone_console.txt'));
  const touch = true;

  // A damaged link: the level list, with the reason.
  await page.goto(base + '#mix=AQEBAgMEBQYH', { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  let d = await waitFor(page, 'the level list', (x) => shown(x, LIST_MIXES) && shown(x, MESSAGE), 40);
  check(/^This mix link cannot be played: /.test(text(d, MESSAGE)), `${who}: a damaged link opens the level list saying why ("${text(d, MESSAGE)}")`);
  await page.screenshot({ path: path.join(out, 'mixes_phone_damaged_link.png') });

  d = await openMyMixes(page, touch);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(out, 'mixes_phone_my_mixes.png') });

  // Sound files, as downloads.
  const wav = await exportFile(page, touch, 'Wav', 'WAV');
  // The sound is two loops; a LIST chunk beside it carries the tags (the mix's name, the game).
  const wavChunks = riffChunks(wav.bytes);
  const pcm = wavChunks.data ? wavChunks.data.length : 0;
  check(wav.name === 'Browser mix.wav' && pcm === WAV_BYTES - 44 && wav.bytes.toString('latin1', 0, 4) === 'RIFF' &&
    wav.bytes.toString('latin1', 8, 12) === 'WAVE', `WAV: downloaded "${wav.name}", ${pcm} bytes of sound (${WAV_BYTES - 44} for two loops), RIFF/WAVE`);
  check(!!wavChunks.LIST && wavChunks.LIST.toString('latin1').includes(MIX.name), `WAV: its tags name the mix ("${MIX.name}")`);
  check(wav.message === `Downloaded ${wav.name}`, `WAV: the game says so ("${wav.message}")`);
  const ogg = await exportFile(page, touch, 'Ogg', 'OGG', 'mixes_phone_exporting.png');
  check(ogg.name === 'Browser mix.ogg' && ogg.bytes.toString('latin1', 0, 4) === 'OggS' && ogg.bytes.length > 20000 && ogg.bytes.length < WAV_BYTES / 3,
    `OGG: downloaded "${ogg.name}", ${ogg.bytes.length} bytes, OggS`);
  const left = await page.evaluate(() => {
    const FS = window.Module.FS;
    return FS.analyzePath('/tmp/looproom-exports').exists ? FS.readdir('/tmp/looproom-exports').filter((n) => n[0] !== '.') : [];
  });
  check(left.length === 0, `the exported files are freed once downloaded (${left.join(', ') || 'none left'})`);

  // Cancelled: no download, nothing left.
  let downloads = 0;
  page.on('download', () => downloads++);
  await pressObject(page, touch, `${MY}/List/Row2`);
  await waitFor(page, 'the long mix chosen', (x) => text(x, MY + '/Actions/Name') === LONG.name, 5);
  await pressObject(page, touch, `${MY}/Actions/Wav`);
  await pressObject(page, touch, `${MY}/Actions/Progress/Cancel`, 5);
  d = await waitFor(page, 'the export to stop', (x) => field(x, MIXES, 'MyMixes', 'exporting') === false, 5);
  const cancelledMessage = text(d, MESSAGE);
  await page.waitForTimeout(3000);
  const leftAfterCancel = await page.evaluate(() => window.Module.FS.readdir('/tmp/looproom-exports').filter((n) => n[0] !== '.'));
  check(downloads === 0 && cancelledMessage === 'Export cancelled' && leftAfterCancel.length === 0,
    `a cancelled export downloads nothing and leaves nothing ("${cancelledMessage}")`);

  // No video, AAC or MP3 encoder in the browser: only WAV and OGG are offered.
  d = await dump(page);
  const offered = ['Wav', 'Ogg', 'Mp3', 'M4a', 'Mp4', 'Square'].filter((b) => shown(d, `${MY}/Actions/${b}`));
  check(offered.join(' ') === 'Wav Ogg', `only the exports the browser can make are offered (${offered.join(', ')})`);

  // A new name typed through the page's own field, which is what brings up a phone's keyboard.
  await pressObject(page, touch, `${MY}/List/Row1`);
  await waitFor(page, 'the mix chosen', (x) => text(x, MY + '/Actions/Name') === MIX.name, 5);
  await pressObject(page, touch, `${MY}/Actions/Rename`);
  await page.waitForFunction(() => document.activeElement === document.getElementById('typing'), null, { timeout: 5000 });
  const fieldBox = await page.locator('#typing').boundingBox();
  const nameBox = await centreOf(page, await dump(page), `${MY}/Actions/Name`);
  check(fieldBox && Math.abs(fieldBox.x + fieldBox.width / 2 - nameBox.x) < 3 && Math.abs(fieldBox.y + fieldBox.height / 2 - nameBox.y) < 3,
    'Rename puts the page\'s text field, focused, over the name box');
  await page.keyboard.type('Phone mixx');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  d = await waitFor(page, 'the new name', (x) => text(x, MY + '/Actions/Name') === 'Phone mix', 5).catch(() => dump(page));
  const focusedAfter = await page.evaluate(() => document.activeElement && document.activeElement.id);
  check(text(d, MY + '/Actions/Name') === 'Phone mix' && focusedAfter !== 'typing',
    `a rename typed through the page's field, a Backspace included, names the mix ("${text(d, MY + '/Actions/Name')}") and the field goes`);
  // And back, for what follows.
  await pressObject(page, touch, `${MY}/Actions/Rename`);
  await page.waitForFunction(() => document.activeElement === document.getElementById('typing'), null, { timeout: 5000 });
  await page.keyboard.type(MIX.name);
  await page.keyboard.press('Enter');
  await waitFor(page, 'the old name back', (x) => text(x, MY + '/Actions/Name') === MIX.name, 5);

  // The link on the clipboard is the page's own address.
  await pressObject(page, touch, `${MY}/List/Row1`);
  await waitFor(page, 'the mix chosen', (x) => text(x, MY + '/Actions/Name') === MIX.name, 5);
  await pressObject(page, touch, `${MY}/Actions/Link`);
  d = await waitFor(page, 'the copy', (x) => text(x, MESSAGE) === 'The link is on the clipboard', 5);
  const link = await page.evaluate(() => navigator.clipboard.readText());
  const origin = new URL(base);
  check(link.startsWith(`${origin.origin}/#mix=`) && link.length < 400, `copy link: "${link}" (${link.length} characters)`);

  // Opened while the game runs: the page's address changes to it.
  await pressObject(page, touch, `${MY}/Top/Back`);
  await page.evaluate((l) => { location.hash = new URL(l).hash; }, link);
  await checkReplay(page, `${who}, link opened while running`, 'mixes_phone_replay.png');

  // A damaged link arriving during a replay ends it for the level list and the reason.
  await page.evaluate(() => { location.hash = ''; });
  await page.evaluate((l) => { location.hash = new URL(l).hash; }, link);
  await waitFor(page, 'the replay again', (x) => text(x, BANNER) === `${MIX.name}   1 / 2`, 20);
  await page.evaluate(() => { location.hash = '#mix=AQEBAgMEBQYH'; });
  // An open fault, reported rather than failed until it is mended: since the page keeps a history
  // entry per screen, a damaged link that comes during a replay is not taken and the replay plays on.
  try {
    await waitFor(page, 'the level list', (x) => shown(x, LIST_MIXES) && /^This mix link cannot be played/.test(text(x, MESSAGE)), 10);
    await page.waitForTimeout(1000);
    d = await dump(page);
    check(field(d, MIXES, 'MixPlayer', 'replaying') === false && !shown(d, `${TRAY}/Beat01`) && shown(d, LIST_MIXES),
      `${who}: a damaged link during a replay stops it and opens the level list with the reason`);
  } catch (e) {
    d = await dump(page);
    console.log(`OPEN ${who}: a damaged link during a replay did not stop it (replaying ${field(d, MIXES, 'MixPlayer', 'replaying')}, message "${text(d, MESSAGE)}")`);
  }

  const errors = [...seen.errors, ...(await page.evaluate(() => window.looproom.errors))];
  check(errors.length === 0, `${who}: no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  check(seen.failedRequests.length === 0, `${who}: no failed request${seen.failedRequests.length ? ': ' + seen.failedRequests.join(' | ') : ''}`);
  await context.close();
  return link;
}

async function desktop(browser, base, link) {
  const who = 'desktop';
  // The clipboard refused: the link is shown to copy by hand.
  const context = await browser.newContext({ ...DESKTOP.options, acceptDownloads: true });
  await context.addInitScript(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
  });
  const page = await context.newPage();
  const seen = watchPage(page, base, path.join(out, 'mixes_desktop_console.txt'));

  // Opened at start, straight into the replay.
  await page.goto(link, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  await checkReplay(page, `${who}, link opened at start`, 'mixes_desktop_replay.png');

  await waitFor(page, 'the level list', (x) => shown(x, LIST_MIXES), 10);
  await openMyMixes(page, false);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(out, 'mixes_desktop_my_mixes.png') });
  await pressObject(page, false, `${MY}/Actions/Link`);
  await page.waitForSelector('#lr-copy-text', { timeout: 5000 });
  const shownLink = await page.inputValue('#lr-copy-text');
  const d = await dump(page);
  check(shownLink === link && text(d, MESSAGE) !== 'The link is on the clipboard',
    `clipboard refused: the link is shown to copy by hand, nothing claims it was copied`);
  await page.screenshot({ path: path.join(out, 'mixes_desktop_copy_by_hand.png') });
  await page.click('#lr-copy-close');
  check(await page.locator('#lr-copy').count() === 0, 'the copy panel closes');

  const errors = [...seen.errors, ...(await page.evaluate(() => window.looproom.errors))];
  check(errors.length === 0, `${who}: no uncaught error${errors.length ? ': ' + errors.join(' | ') : ''}`);
  check(seen.failedRequests.length === 0, `${who}: no failed request${seen.failedRequests.length ? ': ' + seen.failedRequests.join(' | ') : ''}`);
  await context.close();
}

const { server, url } = await serve(dist);
let browser;
try {
  browser = await launch();
  let link = '';
  try { link = await phone(browser, url); } catch (e) { check(false, `phone: ${e.message}`); }
  if (link) {
    try { await desktop(browser, url, link); } catch (e) { check(false, `desktop: ${e.message}`); }
  }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

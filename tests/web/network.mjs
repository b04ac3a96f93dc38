// The network in Debian's Chromium, against the test's own server on the page's origin
// (tests/web/test_server.py, which serves the build and a service backend): remote configuration
// fetched and applied, refused past its size limit and on an HTTP error; the event collector
// given the game's records, which wait while it answers an error and arrive once it takes them;
// the no-internet watch following the browser's offline and online and a server that cannot be
// reached while the browser still says online.
//
//   node tests/web/network.mjs DIST_DIR OUT_DIR    exit 0 passed, 1 failed, 77 skipped (no web build)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { check, finish, launch, PHONE, pressObject, requireWebBuild, serve, shown, typeField, waitFor, waitForReady } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dist, out] = [process.argv[2], process.argv[3] || path.join(here, 'out')];
requireWebBuild(dist);
fs.mkdirSync(out, { recursive: true });

const ROOM_PLAY = 'Main/RoomPopup/UI/Play';
const DEFAULT_AD_TIMEOUT = 30;  // resources' own value, kept when no configuration arrives

async function setup(base, state) {
  const r = await fetch(base + 'test/setup', { method: 'POST', body: JSON.stringify(state) });
  if (!r.ok) throw new Error('the test server refused the setup');
}
async function received(base) { return (await fetch(base + 'test/received')).json(); }
async function until(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

// A fresh player (own data folder) on the room screen; its console lines kept.
async function start(browser, base, name) {
  const context = await browser.newContext(PHONE.options);
  // The page's --services: remote configuration and event collector on the test's server.
  await context.addInitScript((b) => {
    window.looproomServices = { remoteConfigUrl: b + 'test/config', collectorUrl: b + 'test/collect' };
  }, base);
  const page = await context.newPage();
  const lines = [];
  const log = fs.createWriteStream(path.join(out, `network_${name}_console.txt`));
  page.on('console', (m) => { lines.push(m.text()); log.write(`${m.type()} ${m.text()}\n`); });
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  await waitForReady(page);
  await waitFor(page, 'the room screen', (x) => shown(x, ROOM_PLAY), 40);
  return { context, page, lines };
}
const popupOpen = (d) => typeField(d, 'NoInternetPopup', 'IsOpen') === true;

async function configuration(browser, base) {
  // Taken: the value reaches the game; the collector gets the records.
  await setup(base, { config: { status: 200, body: '{"ad_timeout":"21"}', size: 0 }, collect: { status: 200 } });
  let p = await start(browser, base, 'taken');
  let d = await waitFor(p.page, 'the configured ad time-out', (x) => typeField(x, 'AdsManager', 'adTimeOut') === 21, 20).catch(() => null);
  check(d !== null, 'remote configuration fetched through the page and applied (ad_timeout 21)');
  const got = await until('a batch of records', async () => { const r = await received(base); return r.batches.length ? r : null; }, 30).catch(() => null);
  const records = got ? got.batches.flat() : [];
  check(records.length > 0 && records.every((r) => Number.isInteger(r.id) && typeof r.name === 'string'),
    `the event collector got the game's records (${records.length}: ${[...new Set(records.map((r) => r.name))].slice(0, 5).join(', ')})`);
  await p.context.close();

  // Past the size limit, and an HTTP error: refused as natively, nothing applied; records wait
  // while the collector answers an error, and arrive when it takes them again.
  const cases = [
    { what: 'a body past the 1 MiB limit', config: { status: 200, body: '', size: 1536 * 1024 }, says: 'fetch failed: TooLarge' },
    { what: 'an HTTP error', config: { status: 500, body: '{"ad_timeout":"21"}', size: 0 }, says: 'fetch failed: ProtocolError 500' },
  ];
  for (const c of cases) {
    await setup(base, { config: c.config, collect: { status: 503 } });
    p = await start(browser, base, c.says.replace(/\W+/g, '_'));
    await until('the configuration request', async () => (await received(base)).config > 0, 20);
    const line = await until(`"${c.says}"`, async () => p.lines.find((l) => l.includes('Fetch encountered an error')), 20).catch(() => '');
    await p.page.waitForTimeout(1000);
    d = await waitFor(p.page, 'the dump', () => true);
    check(line.includes(c.says) && typeField(d, 'AdsManager', 'adTimeOut') === DEFAULT_AD_TIMEOUT,
      `remote configuration with ${c.what} is refused (${line.replace(/^\S+ /, '')}), the default stays`);
    if (c.config.status === 500) {
      const waiting = await until('the collector refusal', async () => p.lines.find((l) => l.includes('Event collector did not take the records')), 20).catch(() => '');
      check(/ProtocolError 503/.test(waiting), `the collector's 503 is a refusal: ${waiting.replace(/^\S+ /, '')}`);
      await setup(base, { config: c.config, collect: { status: 200 } });
      const later = await until('the records sent again', async () => { const r = await received(base); return r.batches.length ? r : null; }, 40).catch(() => null);
      check(later !== null && later.batches.flat().length > 0, `once the collector takes them again the waiting records arrive (${later ? later.batches.flat().length : 0})`);
    }
    await p.context.close();
  }
}

async function reachability(browser, base) {
  await setup(base, { config: { status: 200, body: '{}', size: 0 }, collect: { status: 200 } });
  const p = await start(browser, base, 'reachability');
  let d = await waitFor(p.page, 'the dump', () => true);
  check(!popupOpen(d), 'online: no no-internet popup');

  // The browser goes offline and comes back.
  await p.context.setOffline(true);
  d = await waitFor(p.page, 'the no-internet popup', popupOpen, 5).catch(() => null);
  check(d !== null, 'offline (navigator.onLine false, the offline event): the no-internet popup opens');
  await p.page.screenshot({ path: path.join(out, 'network_offline.png') });
  await p.context.setOffline(false);
  d = await waitFor(p.page, 'the popup to close', (x) => !popupOpen(x), 8).catch(() => null);
  check(d !== null, 'online again: the popup closes');

  // The browser still says online, but nothing answers: a request of the game fails, and the
  // page's own server does not answer either.
  let blocked = 0;
  await p.page.route('**/*', (r) => { blocked++; return r.abort('internetdisconnected'); });
  await pressObject(p.page, true, ROOM_PLAY);  // playing records events for the collector
  d = await waitFor(p.page, 'the no-internet popup', popupOpen, 20).catch(() => null);
  const onLine = await p.page.evaluate(() => navigator.onLine);
  check(d !== null && onLine, `no server answers while navigator.onLine is ${onLine}: the popup opens (${blocked} requests failed)`);
  await p.page.unroute('**/*');
  d = await waitFor(p.page, 'the popup to close', (x) => !popupOpen(x), 10).catch(() => null);
  check(d !== null, 'the server answers again: the popup closes');
  await p.context.close();
}

const { server, url } = await serve(dist, path.join(here, 'test_server.py'));
let browser;
try {
  browser = await launch();
  try { await configuration(browser, url); } catch (e) { check(false, `configuration: ${e.message}`); }
  try { await reachability(browser, url); } catch (e) { check(false, `reachability: ${e.message}`); }
} finally {
  if (browser) await browser.close();
  server.kill();
}
finish();

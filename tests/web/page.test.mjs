// The game in a real browser: Debian's chromium driven through the DevTools protocol, against
// the built page served from loopback.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, launchProfile, phone, watchErrors, firstFrame, eventsNamed, events, store, storageSettled, centreOf,
  outputDir, pageDir, repo } from './harness.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.stop(); });

const kEnd = 'submarine_game_over_stats';
const paramsOf = e => Object.fromEntries(e.params);

// Presses the pointer (a mouse or a finger) at P for MS milliseconds.
async function hold(page, p, ms, touch = false) {
  if (!touch) {
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.waitForTimeout(ms);
    await page.mouse.up();
    return;
  }
  const cdp = await page.context().newCDPSession(page);
  const point = [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await page.waitForTimeout(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// A play by hand: start on the title, dive and fly in bursts until the play ends.
async function playByHand(page, { touch = false } = {}) {
  const start = await centreOf(page, 'StartButton');
  if (touch) await hold(page, start, 150, true);
  else await page.mouse.click(start.x, start.y);
  await eventsNamed(page, 'startPressed');
  return flyUntilTheEnd(page, start, touch);
}

async function flyUntilTheEnd(page, middle, touch) {
  for (let i = 0; i < 60; ++i) {
    if ((await events(page)).some(e => e.event === kEnd)) break;
    await hold(page, middle, 650, touch);
    await page.waitForTimeout(750);
  }
  return (await eventsNamed(page, kEnd))[0];
}

// Each page is its own browser context (storage, service worker); plays run side by side.
describe('the page', { concurrency: true }, () => {
test('the page loads, presents its first frame and shows no console errors', async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.goto(server.url);
  const ms = await firstFrame(page);
  assert.ok(ms > 0, 'the first frame carries its time');
  assert.equal(await page.evaluate(() => crossOriginIsolated), true);
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(outputDir, 'phone-title.png') });
  const size = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height, c.clientWidth, c.clientHeight]; });
  assert.ok(Math.abs(size[2] / size[3] - 540 / 960) < 0.01, `canvas keeps the game's shape: ${size}`);
  assert.ok(size[0] >= size[2] * 2, `drawn at the screen's density, not stretched: ${size}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('chromium finds the page installable: manifest, icons and the offline copy pass its checks', async () => {
  // A browser profile of its own: Chromium never offers installs in a throwaway one.
  const context = await launchProfile(mkdtempSync(path.join(tmpdir(), 'splashdown-profile-')));
  const page = await context.newPage();
  await page.goto(server.url);
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  await context.close();
});

test('a play by hand with a mouse runs through title, play, end screen and collect, in event order', async () => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  await page.goto(server.url + '?events=1&seed=11');
  await firstFrame(page);
  const end = await playByHand(page);
  assert.equal(paramsOf(end).status !== undefined, true);
  const collect = await centreOf(page, 'RestartButton');
  await page.mouse.click(collect.x, collect.y);
  await page.waitForFunction(() => window.splashdownEvents.filter(e => e.event === 'app_activated').length >= 3, null, { timeout: 15000 });
  const seqs = (await events(page)).map(e => e.seq);
  assert.deepEqual(seqs, seqs.map((_, i) => seqs[0] + i), 'events arrive once each, in sequence');
  const names = (await events(page)).map(e => e.event);
  assert.ok(names.indexOf('startPressed') < names.indexOf(kEnd));

  // The progress outlives the page: a reload reads the same keys back from IndexedDB.
  // A play that ends by time counts in PLAY_COUNT, a crash in DEATH_PLAY_COUNT: a play by hand
  // may end either way, so one of the two holds the play.
  await page.waitForFunction(() => /(^|\n)(DEATH_)?PLAY_COUNT\t/.test(Module.ccall('splashdown_store_dump', 'string', [], [])));
  await storageSettled(page);
  const saved = await store(page);
  assert.equal(Number(saved.PLAY_COUNT ?? 0) + Number(saved.DEATH_PLAY_COUNT ?? 0), 1);
  await page.reload();
  await firstFrame(page);
  assert.deepEqual(await store(page), saved);

  // A second tab of the game stays out of the first one's way.
  const second = await context.newPage();
  await second.goto(server.url);
  await second.waitForFunction(() => /another tab/.test(document.getElementById('status').textContent));
  assert.equal(await second.evaluate(() => typeof window.Module), 'undefined', 'the second tab never starts the game');
  await context.close();
});

test('the autopilot plays in the page through a URL option', async () => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  await page.goto(server.url + '?events=1&autoplay=1');
  await firstFrame(page);
  const [end] = await eventsNamed(page, kEnd, 1, 90000);
  assert.ok(Number(paramsOf(end).backflips) > 0, 'the autopilot spins');
  await context.close();
});

test('on a phone: touch starts and steers a play, and the screenshots go to the output folder', async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(server.url + '?events=1');
  await firstFrame(page);
  await page.waitForTimeout(500);
  const start = await centreOf(page, 'StartButton');
  await hold(page, start, 150, true);
  await eventsNamed(page, 'startPressed');
  await page.waitForTimeout(800);
  // A held finger holds the game's pointer, and lifting it lets go.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: start.x, y: start.y, id: 1 }] });
  await page.waitForFunction(() => Module.ccall('splashdown_pointer_held', 'number', [], []) === 1, null, { timeout: 5000 });
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(outputDir, 'phone-play.png') });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => Module.ccall('splashdown_pointer_held', 'number', [], []) === 0, null, { timeout: 5000 });
  await cdp.detach();
  const end = await flyUntilTheEnd(page, start, true);
  assert.ok(paramsOf(end).status, 'the touch-played play ends with its report');
  await context.close();
});

test('a second visit with the network cut starts from the offline copy', async () => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await firstFrame(page);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names.find(n => n.startsWith('splashdown-')));
    if (!(await cache.match('splashdown.wasm'))) throw new Error('the program is not in the offline copy');
  });
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  assert.equal(await page.evaluate(() => navigator.onLine), false);
  await context.close();
});

test('a new build replaces the offline copy on the next visit', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'splashdown-build-'));
  cpSync(pageDir, dir, { recursive: true });
  const copy = await serve(dir);
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  await page.goto(copy.url);
  await firstFrame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The next build: another page script, and the service worker stamped with its new version.
  appendFileSync(path.join(dir, 'boot.js'), "\nwindow.splashdownBuild = 'next';\n");
  const sw = path.join(dir, 'sw.js');
  writeFileSync(sw, readFileSync(sw, 'utf8').replace(/const kVersion = "[^"]*";/, 'const kVersion = "next-build";'));
  // The visit that finds the new build installs it in the background; the one after runs it.
  await page.reload();
  await firstFrame(page);
  assert.equal(await page.evaluate(() => window.splashdownBuild), undefined, 'this visit still runs the copy it started with');
  // The browser checks for a new worker after a navigation in its own time; asked here, so the
  // test does not race it.
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  let copies = '';
  for (let i = 0; i < 150 && copies !== 'splashdown-next-build'; ++i) {
    await page.waitForTimeout(200);
    copies = await page.evaluate(async () => (await caches.keys()).join());
  }
  assert.equal(copies, 'splashdown-next-build', 'the new copy is installed and the old one dropped');
  await page.reload();
  await page.waitForFunction(() => window.splashdownBuild === 'next', null, { timeout: 20000 });
  await firstFrame(page);
  await context.close();
  await copy.stop();
});

test('one seed and one pointer script give the same end of play in the page as headless on the desktop', async () => {
  const script = [
    'pointer-script 1',
    'at 40 tap StartButton',
    'hold 540 900 from 90 to 150',
    'hold 540 900 from 260 to 300',
    'hold 540 900 from 420 to 470',
    'hold 540 900 from 600 to 640',
    'hold 540 900 from 800 to 850',
    '',
  ].join('\n');
  const dir = mkdtempSync(path.join(tmpdir(), 'splashdown-web-'));
  writeFileSync(path.join(dir, 'script.txt'), script);
  const desktop = process.env.SPLASHDOWN_DESKTOP || path.join(repo, 'build/test/splashdown');
  execFileSync(desktop, ['--headless', '--seed', '5', '--frames', '1800', '--input', path.join(dir, 'script.txt'),
    '--data-dir', path.join(dir, 'data'), '--analytics-out', path.join(dir, 'events.jsonl'), '--log-level', 'error']);
  const desktopEnd = readFileSync(path.join(dir, 'events.jsonl'), 'utf8').split('\n').filter(Boolean)
    .map(l => JSON.parse(l)).find(e => e.event === kEnd);
  assert.ok(desktopEnd, 'the desktop run ends its play');

  // Without the service worker, whose own fetches the page's routes never see.
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.route('**/test-script.txt', route => route.fulfill({ body: script, contentType: 'text/plain' }));
  await page.goto(server.url + '?events=1&fixed=1&seed=5&script=test-script.txt');
  const [pageEnd] = await eventsNamed(page, kEnd, 1, 90000);
  assert.deepEqual(pageEnd.params, desktopEnd.params);
  await context.close();
});

test('a play recorded in the page replays headless on the desktop to the same end and the same store', async () => {
  // The page's own frame times, not fixed steps: the record carries each one.
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(server.url + '?events=1&seed=7&autoplay=1&record=1');
  await eventsNamed(page, kEnd, 1, 90000);
  // The end state and the store read in one go, with no frame in between.
  const [finished, storeText] = await page.evaluate(() =>
    [Module._splashdown_finish_record(), Module.ccall('splashdown_store_dump', 'string', [], [])]);
  assert.equal(finished, 1);
  const record = await page.evaluate(() => Module.FS.readFile('/record.rec', { encoding: 'utf8' }));
  await context.close();
  const storeOf = text => Object.fromEntries(text.split('\n').filter(Boolean).map(l => { const [k, , v] = l.split('\t'); return [k, v]; }));
  const lines = record.trimEnd().split('\n');
  assert.equal(JSON.parse(lines[0]).format, 'splashdown-replay');
  const end = JSON.parse(lines.at(-1)).end;
  assert.ok(end && end.play && end.play.ended, 'the record ends with the ended play');
  assert.ok(lines.slice(1, -1).some(l => l.startsWith('[') && JSON.parse(l)[0] !== 1 / 60), 'the page\'s own frame times are in it');

  const dir = mkdtempSync(path.join(tmpdir(), 'splashdown-web-'));
  writeFileSync(path.join(dir, 'page.rec'), record);
  const desktop = process.env.SPLASHDOWN_DESKTOP || path.join(repo, 'build/test/splashdown');
  const said = execFileSync(desktop, ['--replay', path.join(dir, 'page.rec'), '--data-dir', path.join(dir, 'data'),
    '--log-level', 'error'], { encoding: 'utf8' });
  assert.match(said, /ended as recorded/);
  const dump = execFileSync(desktop, ['store', 'dump', '--data-dir', path.join(dir, 'data')], { encoding: 'utf8' });
  assert.deepEqual(storeOf(dump), storeOf(storeText));
});

test('two autopilot plays at fixed steps send the same events, every parameter, in the page as on the desktop', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'splashdown-web-'));
  const desktop = process.env.SPLASHDOWN_DESKTOP || path.join(repo, 'build/test/splashdown');
  execFileSync(desktop, ['--headless', '--autoplay', '--seed', '5', '--frames', '3600', '--data-dir', path.join(dir, 'data'),
    '--analytics-out', path.join(dir, 'events.jsonl'), '--log-level', 'error']);
  // The game's own events; the SDKs' start-up events carry this run's session and clock.
  const own = e => e.kind === 'analytics' || e.kind === 'app_event';
  const desktopEvents = readFileSync(path.join(dir, 'events.jsonl'), 'utf8').split('\n').filter(Boolean).map(l => JSON.parse(l)).filter(own);
  const lastEnd = desktopEvents.map(e => e.event).lastIndexOf(kEnd);
  assert.ok(desktopEvents.filter(e => e.event === kEnd).length >= 2, 'the desktop run ends two plays');

  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(server.url + '?events=1&fixed=1&seed=5&autoplay=1');
  await eventsNamed(page, kEnd, 2, 150000);
  const pageEvents = (await events(page)).filter(own);
  const sent = list => list.slice(0, lastEnd + 1).map(e => [e.event, e.params]);
  assert.deepEqual(sent(pageEvents), sent(desktopEvents));
  await context.close();
});
});

// Shared pieces of the page's tests and benchmark: the local server, the system's chromium, and
// the page's own channels (first frame, analytics events, the store, the step costs).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.SPLASHDOWN_PAGE || path.join(repo, 'build/web/page');
export const outputDir = process.env.SPLASHDOWN_WEB_OUTPUT || path.join(repo, 'build/web-test-output');
mkdirSync(outputDir, { recursive: true });

// Serves DIR on a free loopback port; resolves to { url, stop }.
export async function serve(dir = pageDir) {
  const server = spawn('python3', [path.join(repo, 'scripts/serve-web.py'), dir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  // Read the address without ending the stream: a closed pipe would break the server's next write.
  const url = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', chunk => {
      text += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve(m[0]);
    });
    server.once('exit', () => reject(new Error('the page server did not start')));
  });
  return { url, stop: async () => { server.kill(); await once(server, 'exit'); } };
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
}

export async function launchProfile(dir) {
  return chromium.launchPersistentContext(dir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-dev-shm-usage'],
    viewport: { width: 540, height: 960 },
  });
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Collects what a normal visit must not show: console errors and uncaught exceptions.
export function watchErrors(page) {
  const errors = [];
  page.on('console', m => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('pageerror', e => errors.push('page: ' + e.message));
  return errors;
}

export async function firstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.splashdownStartup && window.splashdownStartup.firstFrameMs !== null, null, { timeout });
  return page.evaluate(() => window.splashdownStartup.firstFrameMs);
}

export async function eventsNamed(page, name, count = 1, timeout = 60000) {
  await page.waitForFunction(([n, c]) => window.splashdownEvents.filter(e => e.event === n).length >= c, [name, count], { timeout });
  return page.evaluate(n => window.splashdownEvents.filter(e => e.event === n), name);
}

export async function events(page) { return page.evaluate(() => window.splashdownEvents); }

// The store as `splashdown store dump` prints it, as { key: value text }.
export async function store(page) {
  const text = await page.evaluate(() => Module.ccall('splashdown_store_dump', 'string', [], []));
  return Object.fromEntries(text.split('\n').filter(Boolean).map(l => { const [k, , v] = l.split('\t'); return [k, v]; }));
}

// Waits until every write asked of the browser storage so far has completed.
export async function storageSettled(page, timeout = 15000) {
  await page.evaluate(() => Module.persistStorage());
  await page.waitForFunction(() => { const s = window.splashdownStorage; return s.completed >= s.requested; }, null, { timeout });
}

// The centre of the active UI object NAME in the page's CSS pixels, once the game shows it.
export const kCanvas = { width: 1080, height: 1920 };
export async function centreOf(page, name, timeout = 30000) {
  const handle = await page.waitForFunction(n => {
    const text = Module.ccall('splashdown_ui_centre', 'string', ['string'], [n]);
    return text || null;
  }, name, { timeout });
  const [x, y] = (await handle.jsonValue()).split(' ').map(Number);
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + x * box.width / kCanvas.width, y: box.y + (1 - y / kCanvas.height) * box.height };
}

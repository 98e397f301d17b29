// The browser build's figures, side by side with their floors in one run:
//   bytes of a first visit (raw and gzip) against the bare SDL2 page,
//   navigation to the first presented frame against the bare SDL2 page (medians of N visits),
//   the game's own frame cost (update and draw) over an autopilot play in the page against the
//   desktop window under Xvfb, and how many animation frames ran late.
// Usage: node bench/web/bench.mjs [--visits N] [--seconds S]   (after scripts/build-web.sh)
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, mkdtempSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { serve, launch, firstFrame, repo, pageDir } from '../../tests/web/harness.mjs';

const arg = (name, fallback) => { const i = process.argv.indexOf(name); return i > 0 ? Number(process.argv[i + 1]) : fallback; };
const visits = arg('--visits', 7);
const seconds = arg('--seconds', 60);
const median = xs => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN; };
const f = (x, d = 2) => Number(x).toFixed(d);

const prefix = execFileSync(path.join(repo, 'scripts/web-deps.sh'), ['--prefix']).toString().trim();
const bareDir = path.join(prefix, 'share/bare-sdl');

function sizes(dir, skip = []) {
  let raw = 0, gz = 0;
  for (const name of readdirSync(dir)) {
    const file = path.join(dir, name);
    if (!statSync(file).isFile() || name.startsWith('.') || skip.includes(name)) continue;
    const bytes = readFileSync(file);
    raw += bytes.length;
    gz += gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gz };
}

const game = sizes(pageDir);
const bare = sizes(bareDir);
console.log('first visit, bytes        game raw %d gzip %d | bare raw %d gzip %d | gzip ratio %s (target: game gzip <= 1,500,000)',
  game.raw, game.gz, bare.raw, bare.gz, f(game.gz / bare.gz));

const gameServer = await serve(pageDir);
const bareServer = await serve(bareDir);
const browser = await launch();
const gameTimes = [], bareTimes = [];
for (let i = 0; i < visits; ++i) {
  for (const [server, times, probe] of [[gameServer, gameTimes, firstFrame],
    [bareServer, bareTimes, async page => {
      await page.waitForFunction(() => window.bareFirstFrameMs !== undefined, null, { timeout: 30000 });
      return page.evaluate(() => window.bareFirstFrameMs);
    }]]) {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    const page = await context.newPage();
    await page.goto(server.url);
    times.push(await probe(page));
    await context.close();
  }
}
console.log('navigation to first frame game median %s ms | bare median %s ms | ratio %s (targets: <= 1000 ms, ratio <= 2)',
  f(median(gameTimes), 1), f(median(bareTimes), 1), f(median(gameTimes) / median(bareTimes)));

// The page: the autopilot plays; step costs come from the game, frame intervals from the page.
const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
const page = await context.newPage();
await page.goto(gameServer.url + '?autoplay=1');
await firstFrame(page);
await page.evaluate(() => {
  window.benchIntervals = [];
  let last = 0;
  const tick = t => { if (last) window.benchIntervals.push(t - last); last = t; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  Module.ccall('splashdown_step_costs', 'string', [], []); // forget the start-up frames
});
const pageCosts = [];
for (let t = 0; t < seconds; t += 5) {
  await page.waitForTimeout(5000);
  pageCosts.push(...(await page.evaluate(() => Module.ccall('splashdown_step_costs', 'string', [], []))).split('\n').filter(Boolean).map(Number));
}
const intervals = await page.evaluate(() => window.benchIntervals);
const frameMs = median(intervals);
const late = intervals.filter(i => i > 1.5 * frameMs).length / intervals.length;
await browser.close();
await gameServer.stop();
await bareServer.stop();

// The desktop: the same autopilot in a window under Xvfb, its frames measured by the game.
const dir = mkdtempSync(path.join(tmpdir(), 'splashdown-bench-'));
const costsFile = path.join(dir, 'costs.txt');
const desktop = process.env.SPLASHDOWN_DESKTOP || path.join(repo, 'build/release/splashdown');
const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', desktop, '--autoplay', '--frames', String(seconds * 60),
  '--data-dir', path.join(dir, 'data'), '--log-level', 'error'],
{ env: { ...process.env, SPLASHDOWN_FRAME_COSTS: costsFile, SDL_AUDIODRIVER: 'dummy' }, stdio: 'inherit' });
if (run.status !== 0) throw new Error('the desktop run failed');
const desktopCosts = readFileSync(costsFile, 'utf8').split('\n').filter(Boolean).map(Number).slice(60);

console.log('frame cost (update+draw)  page median %s ms p95 %s ms | desktop median %s ms p95 %s ms | ratios %s, %s (target <= 2)',
  f(median(pageCosts), 3), f(pct(pageCosts, 0.95), 3), f(median(desktopCosts), 3), f(pct(desktopCosts, 0.95), 3),
  f(median(pageCosts) / median(desktopCosts)), f(pct(pageCosts, 0.95) / pct(desktopCosts, 0.95)));
console.log('animation frames          %d over %d s, median interval %s ms, %s %% longer than 1.5 frames (target < 1 %%)',
  intervals.length, seconds, f(frameMs, 2), f(late * 100, 2));

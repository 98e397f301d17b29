import { serve, launch, firstFrame } from './harness.mjs';
const server = await serve(); const browser = await launch();
for (let i = 0; i < 3; ++i) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage(); page.on('console', m => { if (m.type() === 'warning' && !/ScriptProcessor/.test(m.text())) console.log('W', m.text()); });
  await page.goto(server.url);
  const ff = await firstFrame(page);
  const t = await page.evaluate(() => { const n = performance.getEntriesByType('navigation')[0]; const r = performance.getEntriesByType('resource').map(e => [e.name.split('/').pop(), Math.round(e.startTime), Math.round(e.responseEnd)]); return { marks: window.splashdownStartup.marks, dom: Math.round(n.domContentLoadedEventEnd), r }; });
  console.log(Math.round(ff), JSON.stringify(t));
  await context.close();
}
await browser.close(); await server.stop();

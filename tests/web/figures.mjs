// Measures the page, for the record (no test: shared machines are noisy):
// the size of what it loads, the time to its first title line, its frames
// per second and the CPU of its processes over a stretch of the animation.
// Usage: node figures.mjs [seconds]   (after tools/web.sh --build-only)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchBrowser, openPage, pageDir, startServer } from './harness.mjs';

const seconds = Number(process.argv[2] || 20);
const server = await startServer();
const browser = await launchBrowser();

for (const name of ['tavorin.wasm', 'tavorin.js', 'index.html']) {
  const bytes = fs.readFileSync(path.join(pageDir, name));
  console.log(`${name}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
}

// Page to first title line: navigation start to the first frame that shows it.
const titles = [];
for (let i = 0; i < 5; ++i) {
  const p = await openPage(browser, server);
  titles.push(await p.page.evaluate(() => new Promise((resolve) => {
    const look = () => (document.getElementById('text').textContent.includes('Tavorin')
      ? resolve(performance.now()) : requestAnimationFrame(look));
    look();
  })));
  await p.close();
}
titles.sort((a, b) => a - b);
console.log(`first title line: ${titles.map((t) => t.toFixed(0)).join(', ')} ms (median ${titles[2].toFixed(0)})`);

const p = await openPage(browser, server);
await p.page.waitForFunction(() => window.tavorin.state === 'graphics' && window.tavorin.frame()?.number > 10);
const cdp = await browser.newBrowserCDPSession();
const cpu = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo;
const start = await p.page.evaluate(() => ({ t: performance.now(), n: window.tavorin.frame().number }));
const before = await cpu();
await new Promise((r) => setTimeout(r, seconds * 1000));
const end = await p.page.evaluate(() => ({ t: performance.now(), n: window.tavorin.frame().number }));
const afterwards = await cpu();
const fps = ((end.n - start.n) * 1000) / (end.t - start.t);
console.log(`frames: ${end.n - start.n} in ${((end.t - start.t) / 1000).toFixed(3)} s = ${fps.toFixed(3)} frames/s ` +
            `(${(((fps - 70.086) / 70.086) * 100).toFixed(3)} % from 70.086)`);
for (const a of afterwards) {
  const b = before.find((x) => x.id === a.id);
  if (!b) continue;
  const share = ((a.cpuTime - b.cpuTime) / ((end.t - start.t) / 1000)) * 100;
  console.log(`${a.type} process ${a.id}: ${share.toFixed(2)} % of a core`);
}
await p.close();
await browser.close();
server.close();

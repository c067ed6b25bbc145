// Screenshots of the page for a person to look at: node shoot.mjs OUT-DIR
// [QUERY] [WxH@DPR...]. Each size: the title screen, then the animation.
import path from 'node:path';
import { launchBrowser, openPage, startServer } from './harness.mjs';

const [out = '.', query = '', ...sizes] = process.argv.slice(2);
const server = await startServer();
const browser = await launchBrowser();
for (const size of sizes.length ? sizes : ['960x780@1']) {
  const [, w, h, dpr] = size.match(/^(\d+)x(\d+)@([\d.]+)$/);
  const p = await openPage(browser, server, query, { width: Number(w), height: Number(h), deviceScaleFactor: Number(dpr) });
  p.page.on('console', (m) => console.log(`  console ${m.type()}: ${m.text()}`));
  await p.page.waitForFunction(() => window.tavorin?.textScreen?.()?.rows.some((r) => r.includes('ESC')));
  // With the cursor lit: its cell on the canvas has light pixels.
  await p.page.waitForFunction(() => {
    const { cursor } = window.tavorin.textScreen();
    const c = document.getElementById('picture');
    const x = Math.floor((cursor.column * 9 * c.width) / 720), y = Math.floor((cursor.row * 16 * c.height) / 400);
    const d = c.getContext('2d').getImageData(x, y, Math.ceil((9 * c.width) / 720), Math.ceil((16 * c.height) / 400)).data;
    return d.some((v, i) => i % 4 === 1 && v > 0x80);
  });
  await p.page.screenshot({ path: path.join(out, `title-${size}.png`) });
  // A corner at the device's own pixels, to look at the glyphs and lines.
  await p.page.screenshot({ path: path.join(out, `title-corner-${size}.png`), clip: { x: 0, y: 0, width: 240, height: 130 }, scale: 'device' });
  await p.page.waitForFunction(() => (window.tavorin.frame()?.number ?? 0) > 150, null, { timeout: 20000 });
  await p.page.screenshot({ path: path.join(out, `graphics-${size}.png`) });
  const c = await p.page.evaluate(() => { const e = document.getElementById('picture'); return [e.width, e.height, window.tavorin.presented]; });
  console.log(`${size}: canvas ${c[0]} x ${c[1]}, ${c[2]} presented; errors: ${p.errors.join('; ') || 'none'}`);
  await p.close();
}
await browser.close();
server.close();

// Measures the page, for the record (no test: shared machines are noisy):
// the size of what it loads, the time to its first title line, its frames
// per second and the CPU of chromium's processes (their own CPU times) over a
// stretch of the animation; or the same CPU for one way of presenting alone
// (cost/index.html).
// Usage (after tools/web.sh --build-only):
//   node figures.mjs [--seconds N] [--query '?look=crt'] [--view WxH[@DPR]]
//                    [--headless new|old] [--gpu] [--cpu-only] [--without put|present]
//                    [--when graphics|ended]
//   node figures.mjs --case idle|raf|put|put-timer|put-desync|webgl|bitmap|worker [--size device|small] ...
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';
import { costDir, launchBrowser, openPage, pageDir, startServer } from './harness.mjs';

const { values: opt } = parseArgs({
  options: {
    seconds: { type: 'string', default: '20' },
    query: { type: 'string', default: '' },
    view: { type: 'string', default: '960x780' },
    headless: { type: 'string' },
    gpu: { type: 'boolean', default: false },
    'cpu-only': { type: 'boolean', default: false },
    case: { type: 'string' },
    size: { type: 'string', default: 'device' },
    // What the page's CPU is made of: without putting its pictures on the
    // canvas (the program and the drawing), or without presenting at all
    // (the program alone).
    without: { type: 'string' },
    // During the animation, or once the program has ended (with a query that
    // ends it: the screen and its blinking cursor stay).
    when: { type: 'string', default: 'graphics' },
  },
});
const stubs = {
  put: () => { CanvasRenderingContext2D.prototype.putImageData = function () {}; },
  present: () => { window.requestAnimationFrame = () => 0; },
};
if (opt.without && !stubs[opt.without]) throw new Error(`--without: '${opt.without}' is not put or present`);
const seconds = Number(opt.seconds);
const [, vw, vh, dpr] = opt.view.match(/^(\d+)x(\d+)(?:@([\d.]+))?$/) || [];
if (!vw) throw new Error(`--view: '${opt.view}' is not WxH or WxH@DPR`);
const view = { width: Number(vw), height: Number(vh), deviceScaleFactor: Number(dpr || 1) };
const extraArgs = opt.headless ? [`--headless=${opt.headless}`] : [];
const server = await startServer(opt.case ? costDir : pageDir);
const browser = await launchBrowser({ extraArgs, gpu: opt.gpu });
console.log(`chromium ${browser.version()}, ${opt.headless ? `--headless=${opt.headless}` : 'playwright\'s --headless'}` +
            `${opt.gpu ? '' : ', --disable-gpu'}, viewport ${opt.view}`);

if (!opt.case && !opt['cpu-only']) {
  for (const name of ['tavorin.wasm', 'tavorin.js', 'index.html']) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    console.log(`${name}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
  }
  // Page to first title line: navigation start to the first refresh at which
  // the text screen holds it.
  const titles = [];
  for (let i = 0; i < 5; ++i) {
    const p = await openPage(browser, server, '', view);
    titles.push(await p.page.evaluate(() => new Promise((resolve) => {
      const look = () => ((window.tavorin?.textScreen?.()?.rows ?? []).some((row) => row.includes('Tavorin'))
        ? resolve(performance.now()) : requestAnimationFrame(look));
      look();
    })));
    await p.close();
  }
  titles.sort((a, b) => a - b);
  console.log(`first title line: ${titles.map((t) => t.toFixed(0)).join(', ')} ms (median ${titles[2].toFixed(0)})`);
}

const p = await openPage(browser, server, opt.case ? `?case=${opt.case}&size=${opt.size}` : opt.query, view,
                         opt.without ? stubs[opt.without] : null);
if (opt.without) console.log(`without ${opt.without}`);
// How far it has got: frames of the program, or pictures presented.
const count = opt.case ? () => window.presented : () => window.tavorin.frame()?.number ?? 0;
const presented = () => window.tavorin ? window.tavorin.presented : window.presented;
if (opt.case) {
  await p.page.waitForTimeout(1000);
} else if (opt.when === 'ended') {
  await p.page.evaluate(() => window.tavorin.ended);
} else {
  await p.page.waitForFunction(() => window.tavorin.state === 'graphics' && window.tavorin.frame()?.number > 10, null,
                               { polling: 100 });
}
const cdp = await browser.newBrowserCDPSession();
const cpu = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo;
const mark = () => p.page.evaluate(([c, s]) => ({ t: performance.now(), n: eval(c)(), shown: eval(s)() }),
                                   [`(${count})`, `(${presented})`]);
const start = await mark();
const before = await cpu();
await new Promise((r) => setTimeout(r, seconds * 1000));
const end = await mark();
const afterwards = await cpu();
const elapsed = (end.t - start.t) / 1000;
if (!opt.case && opt.when !== 'ended') {
  const fps = (end.n - start.n) / elapsed;
  console.log(`frames: ${end.n - start.n} in ${elapsed.toFixed(3)} s = ${fps.toFixed(3)} frames/s ` +
              `(${(((fps - 70.086) / 70.086) * 100).toFixed(3)} % from 70.086)`);
}
if (end.shown !== undefined) console.log(`presented: ${((end.shown - start.shown) / elapsed).toFixed(1)} a second`);
for (const a of afterwards) {
  const b = before.find((x) => x.id === a.id);
  if (!b) continue;
  const share = ((a.cpuTime - b.cpuTime) / elapsed) * 100;
  if (share >= 0.05) console.log(`${a.type} process ${a.id}: ${share.toFixed(2)} % of a core`);
}
if (p.errors.length) console.log(`errors on the page: ${p.errors.join('; ')}`);
await p.close();
await browser.close();
server.close();

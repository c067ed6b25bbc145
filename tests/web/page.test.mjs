// The page in a real browser, served from the build: the machine's text
// screen and its blink, the animation, the canvas at the display's own pixels
// in either look, the same frames as the native binary, keys, every way to
// the end, the parameters, the screenshot and sound. The pages run side by
// side; most of their time is the program's own title pause.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { dacTo8, readIndexedPng } from './png.mjs';
import {
  ended, frame, launchBrowser, line, nativeFrames, openPage, startServer, state, textScreen, waitForText,
} from './harness.mjs';

let server, browser;

// Opens a page, runs body on it, and checks that it neither reached beyond
// the local server nor reported an error.
async function withPage(query, body, view) {
  const p = await openPage(browser, server, query, view);
  try {
    const result = await body(p.page, p);
    assert.deepEqual(p.outside, [], 'requests beyond the local server');
    assert.deepEqual(p.errors, [], 'errors on the page');
    return result;
  } finally {
    await p.close();
  }
}

function assertSameFrame(pageFrame, native, what) {
  assert.ok(pageFrame, `${what}: no frame`);
  assert.ok(Buffer.from(Uint8Array.from(pageFrame.pixels)).equals(Buffer.from(native.indices)),
            `${what}: the pixels differ from the native binary's`);
  assert.ok(Buffer.from(dacTo8(pageFrame.dac)).equals(Buffer.from(native.palette)),
            `${what}: the DAC differs from the native binary's`);
}

// The canvas: its size against its box's in device pixels, and how many of
// its pixels are lit.
function canvasFacts(page) {
  return page.evaluate(() => {
    const c = document.getElementById('picture');
    const r = c.getBoundingClientRect();
    let lit = 0;
    if (c.width > 0 && c.height > 0) {
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let i = 0; i < d.length; i += 4) lit += d[i] | d[i + 1] | d[i + 2] ? 1 : 0;
    }
    return { width: c.width, height: c.height, boxWidth: Math.round(r.width * devicePixelRatio),
             boxHeight: Math.round(r.height * devicePixelRatio), lit };
  });
}

// Waits until the canvas has drawn the newest frame (the page draws it at the
// refresh after the program made it), at least frame `number`, and it stays
// the newest for two refreshes.
async function waitForSteadyFrame(page, number) {
  await page.waitForFunction((n) => (window.tavorin.frame()?.number ?? 0) >= n, number);
  for (;;) {
    const steady = await page.evaluate(() => new Promise((resolve) => {
      const f = window.tavorin.frame(), shown = window.tavorin.presented;
      requestAnimationFrame(() => requestAnimationFrame(() =>
        resolve(window.tavorin.frame().number === f.number && window.tavorin.presented === shown)));
    }));
    if (steady) return;
  }
}

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Four at a time: most of a page's time is the program's title pause, and
// a 2-core machine keeps up with four.
describe('the page', { concurrency: 4 }, () => {
  test('shows the machine\'s text screen during the title pause, blinking its cursor, then animates', async () => {
    await withPage('', async (page) => {
      // Within a second as a rule; the test waits rather than times it.
      await waitForText(page, 'Tavorin: 6/98');
      // Seen while the title pause still runs: no frame yet, the text screen shown.
      assert.equal(await state(page), 'title');
      assert.equal(await frame(page), null);
      const title = await textScreen(page);
      assert.equal(title.shown, true);
      assert.deepEqual(title.rows.slice(0, 3), ['C:\\>TAVORIN', 'Tavorin: 6/98  Tavorin', '']);
      assert.match(title.rows.join('\n'), /100 elements animated/);
      assert.match(await line(page), /Any key switches the drawing style, Esc ends/);

      // The canvas draws the screen at its box's size in device pixels, again
      // only when the cursor's blink changes it: about 9 times a second, not
      // at every refresh.
      const blink = await page.evaluate(async ({ column, row }) => {
        const c = document.getElementById('picture');
        const context = c.getContext('2d');
        const x0 = Math.floor((column * 9 * c.width) / 720), y0 = Math.floor((row * 16 * c.height) / 400);
        const x1 = Math.ceil(((column + 1) * 9 * c.width) / 720), y1 = Math.ceil(((row + 1) * 16 * c.height) / 400);
        const seen = new Set();
        const shown = window.tavorin.presented, start = performance.now();
        let refreshes = 0;
        while (performance.now() - start < 800) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          ++refreshes;
          const d = context.getImageData(x0, y0, x1 - x0, y1 - y0).data;
          let lit = 0;
          for (let i = 0; i < d.length; i += 4) lit += d[i] > 0x80 ? 1 : 0;
          seen.add(lit > 0 ? 'lit' : 'dark');
        }
        return { seen: [...seen].sort(), presented: window.tavorin.presented - shown, refreshes };
      }, title.cursor);
      assert.deepEqual(blink.seen, ['dark', 'lit'], 'the cursor does not blink');
      assert.ok(blink.presented >= 2 && blink.presented <= blink.refreshes / 2,
                `${blink.presented} pictures in ${blink.refreshes} refreshes`);
      const text = await canvasFacts(page);
      assert.deepEqual([text.width, text.height], [text.boxWidth, text.boxHeight]);
      assert.ok(text.lit > 2000, 'the title is not on the canvas');

      await page.waitForFunction(() => window.tavorin.state === 'graphics');
      const first = await frame(page);
      await page.waitForFunction((n) => window.tavorin.frame().number > n + 10, first.number);
      const later = await frame(page);
      assert.notDeepEqual(later.pixels, first.pixels, 'the picture does not move');
      assert.ok(new Set(later.pixels).size > 10, 'the picture is nearly blank');
      const graphics = await canvasFacts(page);
      assert.deepEqual([graphics.width, graphics.height], [graphics.boxWidth, graphics.boxHeight]);
      assert.ok(graphics.lit > graphics.width * graphics.height / 2, 'the white background is not on the canvas');
      assert.equal(await page.evaluate(() => window.tavorin.sound), 'on');
    });
  });

  // Each canvas pixel is the frame's pixel under its centre, in its exact
  // colour: nothing of the browser's scaling or smoothing comes in.
  for (const deviceScaleFactor of [1, 1.5, 2]) {
    test(`sharp draws each device pixel from one frame pixel at a scale of ${deviceScaleFactor}`, async () => {
      // At 0.01 frames a second the first frame stays for 100 s.
      await withPage('?fps=0.01', async (page) => {
        await waitForSteadyFrame(page, 1);
        const result = await page.evaluate(() => {
          const c = document.getElementById('picture');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          const f = window.tavorin.frame();
          const colour = (i) => [0, 1, 2].map((k) => (f.dac[3 * i + k] << 2) | (f.dac[3 * i + k] >> 4));
          let wrong = 0;
          for (let y = 0; y < c.height; ++y) {
            const sy = Math.floor(((2 * y + 1) * 200) / (2 * c.height));
            for (let x = 0; x < c.width; ++x) {
              const sx = Math.floor(((2 * x + 1) * 320) / (2 * c.width));
              const want = colour(f.pixels[sy * 320 + sx]), at = 4 * (y * c.width + x);
              if (d[at] !== want[0] || d[at + 1] !== want[1] || d[at + 2] !== want[2]) ++wrong;
            }
          }
          return { width: c.width, height: c.height, wrong };
        });
        assert.equal(result.wrong, 0, `${result.wrong} of ${result.width} x ${result.height} pixels differ`);
        const facts = await canvasFacts(page);
        assert.deepEqual([facts.width, facts.height], [facts.boxWidth, facts.boxHeight]);
        assert.ok(Math.abs(facts.width - 960 * deviceScaleFactor) <= 1, `the canvas is ${facts.width} wide`);
      }, { deviceScaleFactor });
    });
  }

  test('?look=crt draws beam lines where they fit, and says once where they do not', async () => {
    // Row means across a white block of the first frame on a 1600 x 1200
    // canvas: 6 rows to a frame row, 3 to a beam line. In crt the three
    // phases of a line differ (about 35 levels between its centre and its
    // gap here); in sharp every row is the same.
    const profile = (query) => withPage(query, async (page) => {
      const bar = await page.evaluate(() => innerHeight - document.getElementById('stage').clientHeight);
      await page.setViewportSize({ width: 1600, height: 1200 + bar });
      await page.waitForFunction(() => document.getElementById('picture').height === 1200);
      await waitForSteadyFrame(page, 1);
      return page.evaluate(() => {
        const f = window.tavorin.frame();
        // The tallest run of frame rows whose columns 100 to 219 hold one bright colour.
        const bright = (i) => f.dac[3 * i] > 50 && f.dac[3 * i + 1] > 50 && f.dac[3 * i + 2] > 50;
        let best = { from: 0, rows: 0 }, from = 0;
        for (let y = 0; y <= 200; ++y) {
          const v = y < 200 ? f.pixels[y * 320 + 100] : -1;
          let even = y < 200 && bright(v);
          for (let x = 100; even && x < 220; ++x) even = f.pixels[y * 320 + x] === v;
          if (!even) {
            if (y - from > best.rows) best = { from, rows: y - from };
            from = y + 1;
          }
        }
        const c = document.getElementById('picture');
        const top = best.from * 6 + 3, rows = Math.max(0, best.rows * 6 - 6);  // a beam line's margin
        if (rows === 0) return { rows, spread: 0 };
        const d = c.getContext('2d').getImageData(500, top, 600, rows).data;
        const phase = [0, 0, 0];
        for (let y = 0; y < rows; ++y) {
          let sum = 0;
          for (let x = 0; x < 600; ++x) sum += d[4 * (y * 600 + x) + 1];
          phase[(top + y) % 3] += sum / 600 / (rows / 3);
        }
        return { rows, spread: Math.max(...phase) - Math.min(...phase) };
      });
    });
    const crt = await profile('?fps=0.01&look=crt');
    assert.ok(crt.rows >= 24, `no white block to look at (${crt.rows} rows)`);
    assert.ok(crt.spread > 15, `crt's rows are nearly even (${crt.spread.toFixed(1)} between phases)`);
    const sharp = await profile('?fps=0.01');
    assert.ok(sharp.spread < 1, `sharp's rows differ (${sharp.spread.toFixed(1)})`);

    // Too small a canvas for the lines: sharp, said once in the console.
    await withPage('?fps=20&look=crt', async (page, p) => {
      await page.waitForFunction(() => (window.tavorin.frame()?.number ?? 0) >= 10);
      const said = p.consoleLines.filter((l) => /crt needs 600/.test(l));
      assert.equal(said.length, 1, said.join('\n'));
      assert.match(said[0], /the canvas is \d+ device pixels high.*draws sharp/);
    }, { width: 640, height: 480 });
  });

  test('?frames=100&fps=0: frame 100 and its screenshot are the native binary\'s', async () => {
    const native = nativeFrames(100, [100]).get(100);
    await withPage('?frames=100&fps=0', async (page) => {
      assert.equal(await ended(page), 0);
      const last = await frame(page);
      assert.equal(last.number, 100);
      assertSameFrame(last, native, 'frame 100');

      const shot = readIndexedPng(Buffer.from(await page.evaluate(async () =>
        Array.from(new Uint8Array(await (await window.tavorin.screenshot()).arrayBuffer())))));
      assert.deepEqual(shot.chunks, ['IHDR', 'PLTE', 'pHYs', 'IDAT', 'IEND']);
      assert.deepEqual([shot.width, shot.height], [320, 200]);
      assert.deepEqual(shot.phys, native.phys);
      assert.deepEqual(shot.phys, { x: 6, y: 5, unit: 0 });
      assert.ok(Buffer.from(shot.indices).equals(Buffer.from(native.indices)), 'the screenshot\'s pixels differ');
      assert.ok(Buffer.from(shot.palette).equals(Buffer.from(native.palette)), 'the screenshot\'s palette differs');

      // The button downloads the same file.
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#shot')]);
      assert.equal(download.suggestedFilename(), 'tavorin-frame-000100.png');
      const stream = await download.createReadStream();
      const chunks = [];
      for await (const c of stream) chunks.push(c);
      const file = readIndexedPng(Buffer.concat(chunks));
      assert.ok(Buffer.from(file.indices).equals(Buffer.from(native.indices)), 'the download\'s pixels differ');
    });
  });

  test('a typed space switches the style from the next frame the program draws', async () => {
    await withPage('?fps=2', async (page) => {
      // Every frame the page shows, and the newest one when the key came. At
      // 2 frames a second each frame is the newest for at least 250 ms.
      await page.evaluate(() => {
        window.seenFrames = {};
        setInterval(() => {
          const f = window.tavorin.frame();
          if (f && !window.seenFrames[f.number]) {
            window.seenFrames[f.number] = { number: f.number, pixels: Array.from(f.pixels), dac: Array.from(f.dac) };
          }
        }, 5);
        window.addEventListener('keydown', () => { window.frameAtKey = window.tavorin.frame().number; }, true);
      });
      await page.waitForFunction(() => (window.tavorin.frame()?.number ?? 0) >= 3);
      await page.keyboard.press('Space');
      const k = await page.evaluate(() => window.frameAtKey);
      await page.waitForFunction((n) => window.seenFrames[n], k + 3);
      // After frame k the program has drawn k + 1 already: the key it finds
      // after that one changes the style from k + 2 on, as a key scripted
      // for frame k + 1 does in the native binary.
      const switched = nativeFrames(k + 3, [k + 1, k + 2, k + 3], `${k + 1}:space`);
      const unswitched = nativeFrames(k + 3, [k + 2]).get(k + 2);
      for (const n of [k + 1, k + 2, k + 3]) {
        assertSameFrame(await page.evaluate((m) => window.seenFrames[m], n), switched.get(n), `frame ${n}`);
      }
      assert.ok(!Buffer.from(switched.get(k + 2).indices).equals(Buffer.from(unswitched.indices)),
                'the style did not change');

      // ESC ends it, back on the text screen: setting the text mode again
      // cleared it, and the cursor waits in the top left, as on the PC
      // before DOS writes its prompt.
      await page.keyboard.press('Escape');
      assert.equal(await ended(page), 0);
      assert.equal(await state(page), 'ended');
      assert.equal(await page.evaluate(() => window.tavorin.exitCode), 0);
      const end = await textScreen(page);
      assert.equal(end.shown, true);
      assert.deepEqual(end.rows, new Array(25).fill(''));
      assert.deepEqual(end.cursor, { column: 0, row: 0 });
      assert.match(await line(page), /ended normally \(exit code 0\)/);
      assert.ok(await page.locator('#break').isDisabled());
      // The canvas shows that screen: black but for the cursor.
      await page.waitForFunction(() => window.tavorin.presented > 0);
      const facts = await canvasFacts(page);
      assert.ok(facts.lit < facts.width * facts.height / 1000, `${facts.lit} pixels lit on the end screen`);
    });
  });

  // Each given while the title pause runs: the program meets it at its
  // first frame.
  const endings = [
    { how: 'Escape typed', query: '', act: (p) => p.keyboard.press('Escape'), code: 0, says: /ended normally/ },
    { how: 'press("esc")', query: '?no-sound', act: (p) => p.evaluate(() => window.tavorin.press('esc')), code: 0,
      says: /ended normally/ },
    { how: 'Ctrl+Pause', query: '', act: (p) => p.keyboard.press('Control+Pause'), code: 255,
      says: /exit code 255, its last line reading "user break"/ },
    { how: 'the Break button', query: '', act: (p) => p.click('#break'), code: 255, says: /"user break"/ },
    { how: 'press("ctrl-break")', query: '', act: (p) => p.evaluate(() => window.tavorin.press('ctrl-break')),
      code: 255, says: /"user break"/ },
  ];
  for (const e of endings) {
    test(`${e.how} ends the program with exit code ${e.code}`, async () => {
      await withPage(e.query, async (page) => {
        await waitForText(page, 'ESC');
        await e.act(page);
        assert.equal(await ended(page), e.code);
        assert.equal(await page.evaluate(() => window.tavorin.exitCode), e.code);
        assert.match(await line(page), e.says);
        if (e.query === '?no-sound') assert.equal(await page.evaluate(() => window.tavorin.sound), 'off');
      });
    });
  }

  test('press() refuses a name that is no key', async () => {
    await withPage('?frames=1&fps=0', async (page) => {
      await ended(page);
      await assert.rejects(page.evaluate(() => window.tavorin.press('nokey')), /unknown key 'nokey'/);
    });
  });

  test('?heap=32 ends with run-time error 203, and the page says so', async () => {
    await withPage('?heap=32', async (page) => {
      assert.equal(await ended(page), 203);
      assert.equal(await state(page), 'ended');
      assert.match(await line(page), /run-time error 203 at [0-9A-F]{4}:[0-9A-F]{4}, heap overflow \(exit code 203\)/);
      assert.match(await line(page), /mode 13h does not show/);
      // The report went to text memory, which mode 13h does not show: the
      // canvas keeps the graphics screen, black as the mode set left it,
      // since no frame was drawn.
      const text = await textScreen(page);
      assert.equal(text.shown, false);
      assert.match(text.rows.join('\n'), /Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}, heap overflow/);
      assert.equal(await frame(page), null);
      await page.waitForFunction(() => window.tavorin.presented > 0);
      const facts = await canvasFacts(page);
      assert.ok(facts.width > 0);
      assert.equal(facts.lit, 0);
    });
  });

  const refusals = [
    { query: '?heap=abc', says: "--heap: 'abc' is not a whole number from 0 to 576" },
    { query: '?frames=100&record=x.gif',
      says: "'record' is not a parameter of the page (frames, keys, fps, heap, adapter, no-fpu, no-sound, look)" },
    { query: '?look=tv', says: "--look: 'tv' is not sharp or crt" },
    // CLI11's own refusal, thrown and caught inside the page.
    { query: '?frames=1&frames=2', says: '--frames: given 2 times; it takes one value' },
  ];
  for (const r of refusals) {
    test(`${r.query}: one line names the problem, and nothing runs`, async () => {
      await withPage(r.query, async (page) => {
        assert.equal(await ended(page), 2);
        assert.equal(await line(page), r.says);
        assert.equal(await state(page), 'ended');
        assert.equal(await frame(page), null);
        assert.equal(await textScreen(page), null);
        assert.equal((await canvasFacts(page)).lit, 0);
      });
    });
  }

  test('Alt+Enter and the button switch fullscreen, and never reach the program', async () => {
    const native = nativeFrames(5, [5]).get(5);
    await withPage('?frames=5&fps=0', async (page) => {
      await waitForText(page, 'ESC');
      await page.keyboard.press('Alt+Enter');
      await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement === null);
      assert.equal(await ended(page), 0);
      // A key in the title pause would have switched the style from frame 1.
      assertSameFrame(await frame(page), native, 'frame 5');
    });
  });
});

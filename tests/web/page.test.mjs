// The page in a real browser, served from the build: the title, the
// animation, the same frames as the native binary, keys, every way to the
// end, the parameters, the screenshot and sound. The pages run side by side;
// most of their time is the program's own title pause.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { dacTo8, readIndexedPng } from './png.mjs';
import { ended, frame, launchBrowser, line, nativeFrames, openPage, startServer, state, textScreen } from './harness.mjs';

let server, browser;

// Opens a page, runs body on it, and checks that it neither reached beyond
// the local server nor reported an error.
async function withPage(query, body) {
  const p = await openPage(browser, server, query);
  try {
    await body(p.page);
    assert.deepEqual(p.outside, [], 'requests beyond the local server');
    assert.deepEqual(p.errors, [], 'errors on the page');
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
  test('shows the title during its pause, from the local server alone, then animates', async () => {
    await withPage('', async (page) => {
      await page.waitForFunction(() => document.getElementById('text').textContent.includes('Tavorin: 6/98'));
      // Seen while the title pause still runs: no frame yet, the text screen shown.
      assert.equal(await state(page), 'title');
      assert.equal(await frame(page), null);
      assert.equal(await page.locator('#screen').getAttribute('data-shows'), 'text');
      assert.match(await textScreen(page), /100 elements animated/);
      assert.match(await line(page), /Any key switches the drawing style, Esc ends/);

      await page.waitForFunction(() => window.tavorin.state === 'graphics');
      assert.equal(await page.locator('#screen').getAttribute('data-shows'), 'picture');
      const first = await frame(page);
      await page.waitForFunction((n) => window.tavorin.frame().number > n + 10, first.number);
      const later = await frame(page);
      assert.notDeepEqual(later.pixels, first.pixels, 'the picture does not move');
      assert.ok(new Set(later.pixels).size > 10, 'the picture is nearly blank');
      // The canvas shows the frame: some of its pixels are the frame's colours.
      const painted = await page.evaluate(() => {
        const c = document.getElementById('picture');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let lit = 0;
        for (let i = 0; i < d.length; i += 4) lit += d[i] | d[i + 1] | d[i + 2] ? 1 : 0;
        return { width: c.width, height: c.height, lit };
      });
      assert.deepEqual([painted.width, painted.height], [320, 200]);
      assert.ok(painted.lit > 1000, 'the canvas is dark');
      assert.equal(await page.evaluate(() => window.tavorin.sound), 'on');
    });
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

      // ESC ends it, back on the text screen.
      await page.keyboard.press('Escape');
      assert.equal(await ended(page), 0);
      assert.equal(await state(page), 'ended');
      assert.equal(await page.evaluate(() => window.tavorin.exitCode), 0);
      assert.equal(await page.locator('#screen').getAttribute('data-shows'), 'text');
      assert.match(await textScreen(page), /Tavorin: 6\/98/);
      assert.match(await line(page), /ended normally \(exit code 0\)/);
      assert.ok(await page.locator('#break').isDisabled());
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
        await page.waitForFunction(() => document.getElementById('text').textContent.includes('ESC'));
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
      // The report went to text memory; the screen stays in mode 13h.
      assert.equal(await page.locator('#screen').getAttribute('data-shows'), 'picture');
    });
  });

  const refusals = [
    { query: '?heap=abc', says: "--heap: 'abc' is not a whole number from 0 to 576" },
    { query: '?frames=100&record=x.gif',
      says: "'record' is not a parameter of the page (frames, keys, fps, heap, adapter, no-fpu, no-sound)" },
  ];
  for (const r of refusals) {
    test(`${r.query}: one line names the problem, and nothing runs`, async () => {
      await withPage(r.query, async (page) => {
        assert.equal(await ended(page), 2);
        assert.equal(await line(page), r.says);
        assert.equal(await state(page), 'ended');
        assert.equal(await frame(page), null);
        assert.equal((await textScreen(page)).trim(), '');
      });
    });
  }

  test('Alt+Enter and the button switch fullscreen, and never reach the program', async () => {
    const native = nativeFrames(5, [5]).get(5);
    await withPage('?frames=5&fps=0', async (page) => {
      await page.waitForFunction(() => document.getElementById('text').textContent.includes('ESC'));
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

// What the browser tests share: the page served from the build by the same
// static server tools/web.sh uses, Debian's chromium driven by playwright-core
// (no browser of its own), pages that may reach nothing but that server, and
// the native binary's frames to compare with.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { readIndexedPng } from './png.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.TAVORIN_WEB_PAGE_DIR || path.join(root, 'build-web/page');
// The presenting cases alone, for figures.mjs.
export const costDir = path.join(root, 'tests/web/cost');
export const binary = process.env.TAVORIN_BINARY || path.join(root, 'build/src/host/tavorin');

// python3 -m http.server on 127.0.0.1 at a free port, serving dir (the
// page unless told); resolves to its address.
export function startServer(dir = pageDir) {
  return new Promise((resolve, reject) => {
    if (!fs.existsSync(path.join(dir, 'index.html'))) {
      reject(new Error(`no page in ${dir}: build it first (tools/web.sh --build-only)`));
      return;
    }
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/port (\d+)/);
      if (m) resolve({ origin: `http://127.0.0.1:${m[1]}`, close: () => server.kill() });
    });
    server.stderr.resume();  // one line a request
    server.on('exit', (code) => reject(new Error(`the server exited (${code}): ${out}`)));
  });
}

// extraArgs: more of chromium's switches (a later one wins over an earlier);
// gpu: without --disable-gpu.
export function launchBrowser({ extraArgs = [], gpu = false } = {}) {
  return chromium.launch({
    executablePath: process.env.TAVORIN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // playwright gives each launch a fresh profile, and --no-sandbox unless
    // the sandbox is asked for; root cannot have it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: [...(gpu ? [] : ['--disable-gpu']), '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required', ...extraArgs],
  });
}

// A page of the site at query; every request elsewhere is refused and kept,
// and so is every error the page reports, and every line of its console.
// view: the viewport's CSS size and its device pixels to a CSS pixel; init: a
// script run before the page's own.
export async function openPage(browser, server, query = '', view = {}, init = null) {
  const { width = 960, height = 780, deviceScaleFactor = 1 } = view;
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor, acceptDownloads: true });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const outside = [], errors = [], consoleLines = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(server.origin + '/')) return route.continue();
    outside.push(url);
    return route.abort();
  });
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    consoleLines.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.goto(`${server.origin}/${query}`);
  return { page, outside, errors, consoleLines, close: () => context.close() };
}

export const state = (page) => page.evaluate(() => window.tavorin?.state);
export const line = (page) => page.locator('#line').textContent();
// The machine's text screen through window.tavorin: {rows, cursor, shown}.
export const textScreen = (page) => page.evaluate(() => window.tavorin.textScreen());
// Waits until a row of the text screen holds text.
export const waitForText = (page, text) =>
  page.waitForFunction((t) => (window.tavorin?.textScreen?.()?.rows ?? []).some((row) => row.includes(t)), text);
export const ended = (page) => page.evaluate(() => window.tavorin.ended);

// The newest frame as plain arrays, or null.
export function frame(page) {
  return page.evaluate(() => {
    const f = window.tavorin.frame();
    return f && { number: f.number, pixels: Array.from(f.pixels), dac: Array.from(f.dac) };
  });
}

// Frames of a native headless run: number -> {indices, palette}, read from
// its own --shot PNGs.
export function nativeFrames(frames, shots, keys) {
  if (!fs.existsSync(binary)) throw new Error(`no native binary at ${binary}: build it first`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavorin-web-'));
  try {
    const args = ['--headless', '--frames', String(frames), '--shot-scaled', 'off'];
    if (keys) args.push('--keys', keys);
    for (const n of shots) args.push('--shot', `${n}:${path.join(dir, `${n}.png`)}`);
    execFileSync(binary, args, { stdio: ['ignore', 'ignore', 'inherit'] });
    return new Map(shots.map((n) => [n, readIndexedPng(fs.readFileSync(path.join(dir, `${n}.png`)))]));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's tests share: Debian's Chromium or Firefox driven headless through
// puppeteer-core (which never downloads a browser), the built page served on 127.0.0.1 from a
// server of the test's own, the game's clock in the test's hands, and the playfield read back as
// board cells.
import { spawnSync } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

import puppeteer from 'puppeteer-core';

// For the benchmarks beside the tests, which launch browsers of their own.
export { puppeteer };

export const COLUMNS = 15;
export const ROWS = 30;
export const BACK = 0x00efefef;      // the playfield's background: the button face
export const YELLOW = 0x0000ffff;    // red in the lowest byte
export const CYAN = 0x00ffff00;
export const FALL_MS = 700;

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};

// The page's folder: the web build's, named by the test's runner.
export const PAGE = process.env.QUENDA_PAGE || join(process.cwd(), 'build/web/page');

export function servePage(folder = PAGE) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let file = join(folder, path);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
      });
    });
  });
}

function which(names) {
  for (const name of names) {
    if (name.startsWith('/') && existsSync(name)) return name;
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

// QUENDA_BROWSER is chromium or firefox; QUENDA_CHROMIUM and QUENDA_FIREFOX name other builds.
export const BROWSER = process.env.QUENDA_BROWSER || 'chromium';

export async function launch(name = BROWSER) {
  const profile = mkdtempSync(join(tmpdir(), `quenda-${name}-`));
  let browser;
  if (name === 'firefox') {
    const executablePath = which([process.env.QUENDA_FIREFOX || 'firefox-esr', 'firefox']);
    if (!executablePath) throw new Error('no Firefox: scripts/setup.sh --test installs firefox-esr');
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath, headless: true, userDataDir: profile,
      extraPrefsFirefox: { 'browser.shell.checkDefaultBrowser': false },
    });
  } else {
    const executablePath = which([process.env.QUENDA_CHROMIUM || 'chromium', 'chromium-browser']);
    if (!executablePath) throw new Error('no Chromium: scripts/setup.sh --test installs chromium');
    // Chromium will not start as root without turning its sandbox off; a player never is root.
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-features=Translate'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      browser: 'chrome', executablePath, headless: true, userDataDir: profile, args,
    });
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page, waits for the game to run, and takes its clock over.
export async function openGame(browser, url, { width = 500, height = 420, clock = true } = {}) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(String(error)));
  await page.setViewport({ width, height });
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  if (clock) await page.evaluate(() => window.quendaPage.clock.takeOver());
  return page;
}

export async function advance(page, milliseconds) {
  await page.evaluate((ms) => window.quendaPage.clock.advance(ms), milliseconds);
}

export async function settled(page) {
  await page.evaluate(() => window.quendaPage.settled());
}

export async function press(page, ...keys) {
  for (const key of keys) {
    const parts = key.split('+');
    const main = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier);
    await page.keyboard.press(main);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
  }
  await settled(page);
}

// The game's drawing buffer of the playfield, colour values as the game drew them.
export async function pixels(page) {
  return page.evaluate(() => window.quendaPage.pixels('Picture1'));
}

// The filled cells, "x,y" for each, from the colour at each cell's centre pixel (5X, 5Y).
export function cellsOf({ width, values }) {
  const cells = new Set();
  for (let y = 1; y <= ROWS; y++) {
    for (let x = 1; x <= COLUMNS; x++) {
      if (values[5 * y * width + 5 * x] !== BACK) cells.add(`${x},${y}`);
    }
  }
  return cells;
}

export async function cells(page) {
  return cellsOf(await pixels(page));
}

export async function text(page, name) {
  return page.$eval(`[data-name="${name}"]`, (element) => element.textContent);
}

export async function entryEnabled(page, name) {
  return page.$eval(`[data-name="${name}"]`, (element) => element.getAttribute('aria-disabled') !== 'true');
}

// The open dialog's title and text, or null.
export async function openDialog(page) {
  return page.evaluate(() => {
    const dialog = document.querySelector('dialog[open]');
    if (!dialog) return null;
    const title = dialog.querySelector('.titlebar').textContent;
    const body = dialog.querySelector('.box-text');
    return { title, text: body ? body.textContent : null };
  });
}

// The piece now falling: the cells that are filled now and were not in `locked`.
export function pieceCells(now, locked) {
  return [...now].filter((cell) => !locked.has(cell)).map((cell) => cell.split(',').map(Number));
}

// Where `piece` lands over `locked` shifted by dx, and how good a place that is: low, and
// leaving few holes under it. Null where it does not fit.
export function landing(piece, locked, dx) {
  const free = (x, y) => x >= 1 && x <= COLUMNS && y <= ROWS && !locked.has(`${x},${y}`);
  if (!piece.every(([x, y]) => free(x + dx, y))) return null;
  let dy = 0;
  while (piece.every(([x, y]) => free(x + dx, y + dy + 1))) dy++;
  const landed = piece.map(([x, y]) => [x + dx, y + dy]);
  const own = new Set(landed.map(([x, y]) => `${x},${y}`));
  let holes = 0;
  for (const [x, y] of landed) {
    for (let below = y + 1; below <= ROWS && free(x, below) && !own.has(`${x},${below}`); below++) holes++;
  }
  const top = Math.min(...landed.map(([, y]) => y));
  return { dx, score: landed.reduce((sum, [, y]) => sum + y, 0) + top - holes * 8 - Math.abs(dx) * 0.01 };
}

// A simple player's move for the falling piece: how many quarter turns (the game turns it, so
// the test needs no rule of its own) and which shift lands it best.
export async function steer(page, locked) {
  let best = null;
  for (let turns = 0; turns < 4; turns++) {
    if (turns > 0) await press(page, 'ArrowUp');
    const piece = pieceCells(await cells(page), locked);
    for (let dx = -COLUMNS; dx <= COLUMNS; dx++) {
      const place = landing(piece, locked, dx);
      if (place && (!best || place.score > best.score)) best = { ...place, turns };
    }
  }
  // Four turns bring the piece back where it started.
  await press(page, 'ArrowUp', ...Array(best ? best.turns : 0).fill('ArrowUp'));
  const dx = best ? best.dx : 0;
  await press(page, ...Array(Math.abs(dx)).fill(dx < 0 ? 'ArrowLeft' : 'ArrowRight'));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the game's keys reach the page when a player types them: each key typed through the X
// server (xdotool, as a keyboard would) into a headed browser on a private Xvfb, not injected
// over the debugging protocol, which skips the browser's own shortcuts. Chromium in a tab and
// in an app window (--app, the window of an installed web app), Firefox in a tab.
//   node bench/web/key_table.mjs [build/web/page]
// Prints one line per key and browser: "game" where the game got it, else what happened.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { cells, puppeteer, servePage } from '../../tests/web/support.mjs';

const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const folder = resolve(process.argv[2] || join(top, 'build/web/page'));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function startXvfb() {
  return new Promise((done, fail) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    server.stdio[3].on('data', (data) => done({ display: `:${String(data).trim()}`, server }));
    server.on('error', fail);
  });
}

const { display, server: xvfb } = await startXvfb();
const env = { ...process.env, DISPLAY: display };
const xdotool = (...args) => spawnSync('xdotool', args, { env, encoding: 'utf8' });

async function open(kind, url) {
  const profile = mkdtempSync(join(tmpdir(), 'quenda-keys-'));
  let browser;
  if (kind === 'firefox') {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr',
      headless: false, userDataDir: profile, env, args: ['--width=900', '--height=700'] });
  } else {
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--window-size=900,700', '--window-position=0,0'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    if (kind === 'chromium-app') args.push(`--app=${url}`);
    browser = await puppeteer.launch({ browser: 'chrome', executablePath: '/usr/bin/chromium',
      headless: false, userDataDir: profile, env, args, defaultViewport: null });
  }
  let page = (await browser.pages()).find((p) => p.url().startsWith(url));
  if (!page) {
    page = (await browser.pages())[0] || await browser.newPage();
    await page.goto(url);
  }
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  const close = async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); };
  return { browser, page, close };
}

// A player's click on the page beside the game, which gives the page the keyboard (in a tab
// the address bar has it after a load), then the keys, typed into the browser's window.
async function type(page, keys) {
  const window = xdotool('search', '--onlyvisible', '--name', 'Quenda Stapelo').stdout.trim().split('\n')[0];
  if (window) {
    xdotool('windowactivate', '--sync', window);
    xdotool('windowfocus', '--sync', window);
    const geometry = xdotool('getwindowgeometry', '--shell', window).stdout;
    const height = Number((/HEIGHT=(\d+)/.exec(geometry) || [0, 600])[1]);
    xdotool('mousemove', '--window', window, '20', String(height - 20), 'click', '1');
    await sleep(200);
  }
  for (const key of keys.split(' ')) {
    xdotool('key', key);
    await sleep(150);
  }
  await sleep(300);
}

const state = (page) => page.evaluate(() => ({
  demo: document.querySelector('[data-name="lblDemo"]').textContent,
  dialog: document.querySelector('dialog[open] .titlebar')?.textContent || null,
  menu: document.querySelector('.menu:not([hidden])') !== null,
}));

const server = await servePage(folder);
const rows = [];
for (const kind of ['chromium-tab', 'chromium-app', 'firefox']) {
  const row = { kind };
  const results = {};
  for (const [name, keys, prepare, check] of [
    ['Ctrl+N', 'ctrl+n', 'demo', (s) => s.demo === ''],
    ['Ctrl+B', 'ctrl+b', 'game', (s) => s.demo === '! Break !'],
    ['Ctrl+S', 'ctrl+s', 'game', (s) => s.dialog === 'Stop Game'],
    ['Ctrl+A', 'ctrl+a', 'demo', (s) => s.dialog === 'Info'],
    ['Alt+G', 'alt+g', 'demo', (s) => s.menu],
    ['Alt+G, N', 'alt+g n', 'demo', (s) => s.demo === ''],
    ['Left', 'Left', 'break', null],
    ['Right', 'Right', 'break', null],
    ['Up', 'Up Up', 'break', null],
    ['Down', 'Down', 'break', null],
  ]) {
    const { page, close, browser } = await open(kind, server.url);
    const pagesBefore = (await browser.pages()).length;
    // The state the key is tried in, reached through the page's own menu by injected clicks.
    if (prepare !== 'demo') {
      await page.evaluate(() => {
        document.querySelector('[data-name="mnuGame"]').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
        document.querySelector('[data-name="mnuNew"]').click();
      });
      await sleep(900);
      if (prepare === 'break') {
        await page.evaluate(() => {
          document.querySelector('[data-name="mnuGame"]').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
          document.querySelector('[data-name="mnuBreak"]').click();
        });
        await sleep(200);
      }
    }
    const before = await cells(page);
    await type(page, keys);
    const after = await state(page);
    let reached;
    if (check) reached = check(after);
    else reached = JSON.stringify([...before].sort()) !== JSON.stringify([...(await cells(page))].sort());
    const pagesAfter = (await browser.pages()).length;
    results[name] = reached ? 'game' : pagesAfter > pagesBefore ? 'browser (new window or tab)' : 'not the game';
    await close();
  }
  row.results = results;
  rows.push(row);
  console.log(kind.padEnd(13), Object.entries(results).map(([k, v]) => `${k}: ${v}`).join('; '));
}
await server.close();
xvfb.kill();

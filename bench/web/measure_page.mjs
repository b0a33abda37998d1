// SPDX-License-Identifier: GPL-3.0-or-later
// The page's figures beside a bare page (bench/web/bare.html: a canvas of the playfield's size
// repainted at every frame), in the same headless Chromium, launches interleaved:
//   node bench/web/measure_page.mjs [build/web/page] [--rounds N]
// - bytes over the wire: each file gzipped (-9) as a server would send it, and the whole page;
// - navigation to the first painted playfield, and to the bare page's first frame;
// - CPU of the whole browser (every process, from /proc) over 5 s: the demo, a game, the page
//   hidden behind another tab without a game, the bare page, and an empty tab;
// - a running game hidden behind another tab: the fall ticks it still gets in 7 s (10 on time);
// - key to changed canvas pixels, inside the page: from the key's event to the first frame's
//   callbacks that find the moved piece on the canvas;
// - memory: the browser's resident set with the page open, and the page's JS heap.
// Figures only: nothing here passes or fails.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { launch, servePage } from '../../tests/web/support.mjs';

const top = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const args = process.argv.slice(2);
const roundsAt = args.indexOf('--rounds');
const rounds = roundsAt >= 0 ? Number(args.splice(roundsAt, 2)[1]) : 15;
const folder = resolve(args[0] || join(top, 'build/web/page'));

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const spread = (values) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// --- bytes ---
const files = [];
(function walk(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else files.push(path);
  }
})(folder);
// What the page loads: everything but the licence and readme.txt, which only a reader opens.
let total = 0;
console.log('bytes over the wire (gzip -9; fonts and pictures as they are where smaller)');
for (const path of files.sort()) {
  const name = relative(folder, path);
  const raw = readFileSync(path);
  const sent = Math.min(raw.length, gzipSync(raw, { level: 9 }).length);
  const loaded = !['COPYING', 'readme.txt'].includes(name) && !name.startsWith('icons/quenda-stapelo-');
  if (loaded) total += sent;
  console.log(`  ${name.padEnd(28)} ${String(raw.length).padStart(7)} ${String(sent).padStart(7)}${loaded ? '' : '  (not loaded by the page)'}`);
}
console.log(`  the page, all it loads          ${String(total).padStart(7)} bytes (${(total / 1024).toFixed(1)} KiB)`);

// --- the browser's CPU and memory, from /proc ---
function processTree(root) {
  const all = readdirSync('/proc').filter((n) => /^\d+$/.test(n));
  const parent = new Map();
  for (const pid of all) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch { /* gone */ }
  }
  const tree = new Set([String(root)]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, ppid] of parent) if (tree.has(ppid) && !tree.has(pid)) { tree.add(pid); grew = true; }
  }
  return [...tree];
}
// CPU seconds of each process of the browser.
function cpuSeconds(root) {
  const seconds = new Map();
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      seconds.set(pid, (Number(fields[11]) + Number(fields[12])) / 100);
    } catch { /* gone */ }
  }
  return seconds;
}
function residentMiB(root) {
  let kib = 0;
  for (const pid of processTree(root)) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      kib += Number((/VmRSS:\s+(\d+)/.exec(status) || [0, 0])[1]);
    } catch { /* gone */ }
  }
  return kib / 1024;
}

const server = await servePage(folder);
const bareServer = await servePage(join(top, 'bench/web'));
const browser = await launch('chromium');
const root = browser.process().pid;

async function open(url, ready) {
  const page = await browser.newPage();
  await page.setViewport({ width: 500, height: 420 });
  await page.goto(url);
  await page.waitForFunction(ready);
  return page;
}
const gameReady = () => document.documentElement.dataset.ready === 'true' && window.quendaPage.firstPaintMs() !== null;
const bareReady = () => typeof window.firstPaintMs === 'function';

// What the browser's processes that live through the span spend in it, and new ones from 0.
async function cpuOver(seconds) {
  const before = cpuSeconds(root);
  await sleep(seconds * 1000);
  let spent = 0;
  for (const [pid, now] of cpuSeconds(root)) spent += now - (before.get(pid) || 0);
  return spent / seconds * 100;
}

// --- first paint, interleaved ---
const gamePaint = [];
const barePaint = [];
for (let round = 0; round < rounds; round++) {
  const game = await open(server.url, gameReady);
  gamePaint.push(await game.evaluate(() => window.quendaPage.firstPaintMs()));
  await game.close();
  const bare = await open(`${bareServer.url}bare.html`, bareReady);
  barePaint.push(await bare.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(performance.now())))));
  await bare.close();
}
console.log(`navigation to the first painted canvas, ${rounds} launches each (ms): ` +
  `page ${median(gamePaint).toFixed(1)} (${spread(gamePaint)}), bare ${median(barePaint).toFixed(1)} (${spread(barePaint)})`);

// --- CPU, interleaved ---
const cpu = { demo: [], game: [], hidden: [], bare: [], empty: [] };
let resident = { page: 0, bare: 0 };
let heap = 0;
for (let round = 0; round < 3; round++) {
  const game = await open(server.url, gameReady);
  await sleep(500);
  cpu.demo.push(await cpuOver(5));
  resident.page = residentMiB(root);
  heap = (await game.metrics()).JSHeapUsedSize / 1024 / 1024;
  await game.keyboard.down('Control');
  await game.keyboard.press('KeyN');
  await game.keyboard.up('Control');
  cpu.game.push(await cpuOver(5));
  await game.keyboard.down('Control');
  await game.keyboard.press('KeyS');
  await game.keyboard.up('Control');
  await game.keyboard.press('Enter');
  const cover = await browser.newPage();
  await cover.bringToFront();
  await sleep(500);
  if (await game.evaluate(() => document.visibilityState) !== 'hidden') console.log('  (the page behind the tab is not hidden here)');
  const emptyAlso = await cpuOver(5);
  await cover.close();
  await game.close();
  const empty = await browser.newPage();
  await sleep(500);
  cpu.empty.push(await cpuOver(5));
  cpu.hidden.push(emptyAlso);
  await empty.close();
  const bare = await open(`${bareServer.url}bare.html`, bareReady);
  await sleep(500);
  cpu.bare.push(await cpuOver(5));
  resident.bare = residentMiB(root);
  await bare.close();
}
console.log('CPU of the whole browser, % of one core, median of 3 rounds of 5 s (range):');
for (const [what, values] of Object.entries(cpu)) console.log(`  ${what.padEnd(8)} ${median(values).toFixed(1)} (${spread(values)})`);

// --- a hidden game's pace ---
{
  const game = await open(server.url, gameReady);
  await game.keyboard.down('Control');
  await game.keyboard.press('KeyN');
  await game.keyboard.up('Control');
  const cover = await browser.newPage();
  await cover.bringToFront();
  await sleep(300);
  const hidden = await game.evaluate(() => document.visibilityState);
  const before = await game.evaluate(() => window.quendaPage.timersDelivered());
  await sleep(7000);
  const after = await game.evaluate(() => window.quendaPage.timersDelivered());
  const ticks = Math.max(...after.map((n, i) => n - before[i]));
  console.log(`a running game behind another tab (${hidden}): ${ticks} fall ticks in 7 s (10 on time)`);
  await cover.close();
  await game.close();
}

// --- key to canvas ---
{
  const game = await open(server.url, gameReady);
  await game.keyboard.down('Control');
  await game.keyboard.press('KeyN');
  await game.keyboard.up('Control');
  await sleep(800);
  // On Break the piece stands still, and the arrows still move it: every change is the key's.
  await game.keyboard.down('Control');
  await game.keyboard.press('KeyB');
  await game.keyboard.up('Control');
  await sleep(100);
  const latencies = [];
  for (let i = 0; i < 20; i++) {
    await game.evaluate(() => {
      const canvas = document.querySelector('canvas');
      const context = canvas.getContext('2d');
      const snapshot = () => context.getImageData(0, 0, canvas.width, canvas.height).data.join();
      // Taken before the key: the page's own handler, which runs first, may have drawn already
      // by the time this one sees the key.
      const before = snapshot();
      window.keyProbe = new Promise((done) => {
        document.addEventListener('keydown', (event) => {
          const pressed = event.timeStamp;
          // The first frame whose canvas shows the piece moved, from the key's event to the
          // start of that frame. A piece at a wall does not move: that press counts for nothing.
          const look = () => {
            const now = performance.now();
            if (snapshot() !== before) done(now - pressed);
            else if (now - pressed > 500) done(null);
            else requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        }, { once: true, capture: true });
      });
    });
    await game.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    const latency = await game.evaluate(() => window.keyProbe);
    if (latency !== null) latencies.push(latency);
    await sleep(30);
  }
  console.log(`key to the first frame that shows the moved piece (ms): median ${median(latencies).toFixed(1)} (${spread(latencies)}), one display frame is 16.7`);
  await game.close();
}

console.log(`memory: the browser's resident set with the page ${resident.page.toFixed(0)} MiB, with the bare page ${resident.bare.toFixed(0)} MiB; the page's JS heap ${heap.toFixed(1)} MiB, its game memory 4 MiB`);
await browser.close();
await server.close();
await bareServer.close();

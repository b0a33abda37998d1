// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's pictures of the page: the demo, a game with a few pieces down, a question
// box and the Info dialog, in Chromium and in Firefox, at the zoom that fits a 500 × 420 page.
//   node scripts/web_shots.mjs [build/web/page]   (after cmake --build --preset web)
// Writes docs/web-<browser>-<what>.png.
import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';

import {
  FALL_MS, ROWS, advance, cells, launch, openGame, press, servePage, steer,
} from '../tests/web/support.mjs';

const top = join(dirname(fileURLToPath(import.meta.url)), '..');
const server = await servePage(resolve(process.argv[2] || join(top, 'build/web/page')));
for (const name of ['chromium', 'firefox']) {
  const browser = await launch(name);
  const page = await openGame(browser, server.url);
  const shot = (what) => page.screenshot({ path: join(top, 'docs', `web-${name}-${what}.png`) });
  await advance(page, 16 * 120);
  await shot('demo');
  await press(page, 'Control+KeyN');
  await advance(page, FALL_MS);
  let locked = new Set();
  for (let piece = 0; piece < 6; piece++) {
    await steer(page, locked);
    await press(page, ...Array(ROWS).fill('ArrowDown'));
    locked = await cells(page);
    await advance(page, 2 * FALL_MS);
  }
  await advance(page, 4 * FALL_MS);
  await shot('game');
  await press(page, 'Control+KeyS');
  await shot('box');
  await press(page, 'n', 'Control+KeyA');
  await shot('info');
  await browser.close();
}
await server.close();

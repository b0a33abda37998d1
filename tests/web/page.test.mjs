// SPDX-License-Identifier: GPL-3.0-or-later
// The game's page in a real browser (QUENDA_BROWSER: chromium or firefox), played as a player
// would, with keys and clicks; the game's clock moves only when a test says, so nothing here
// waits on real time.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  BROWSER, COLUMNS, CYAN, FALL_MS, ROWS, YELLOW, advance, cells,
  entryEnabled, launch, openDialog, openGame, press, servePage, settled, steer, text,
} from './support.mjs';

const GAME_OVER_PROMPT = (rows, level) =>
  `Game Over !\n\nYou got ${rows} Points\nand you went right up to level ${level} !\n\n` +
  'Would you like to play again ?';

let browser;
let server;

before(async () => {
  server = await servePage();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function newGame(page, keys = ['Alt+g', 'n']) {
  await press(page, ...keys);
  await advance(page, FALL_MS);
  return cells(page);
}

// Down until the piece rests, then the rest and the lock: the next piece, or the game-over box.
async function dropPiece(page) {
  await press(page, ...Array(ROWS).fill('ArrowDown'));
  await advance(page, 2 * FALL_MS);
}

describe(`the page in ${BROWSER}`, () => {
  test('opens in the demo, with the layout\'s texts and names a screen reader reads', async () => {
    const page = await openGame(browser, server.url);
    assert.equal(await page.title(), 'Quenda Stapelo');
    assert.equal(await text(page, 'lblDemo'), '! Demo-Mode !');
    assert.equal(await text(page, 'lblScore'), '0');
    assert.equal(await text(page, 'lblLevel'), '1');
    assert.equal(await entryEnabled(page, 'mnuNew'), true);
    assert.equal(await entryEnabled(page, 'mnuBreak'), false);
    assert.equal(await entryEnabled(page, 'mnuStop'), false);
    // Break and Stop are greyed: their shortcuts do nothing.
    await press(page, 'Control+KeyB', 'Control+KeyS');
    assert.equal(await openDialog(page), null);
    assert.equal(await text(page, 'lblDemo'), '! Demo-Mode !');

    // Drops fall one row per frame (16 ms) and pile up.
    const seen = [];
    for (let i = 0; i < 40; i++) {
      await advance(page, 16);
      seen.push([...(await cells(page))].sort().join(' '));
    }
    assert.ok(new Set(seen).size > 20, 'the demo drops move at every step');

    const names = await page.evaluate(() => {
      const named = (selector) => {
        const element = document.querySelector(selector);
        const by = element.getAttribute('aria-labelledby');
        return by ? document.getElementById(by).textContent : element.getAttribute('aria-label');
      };
      return {
        playfield: named('[data-name="Picture1"]'),
        playfieldRole: document.querySelector('[data-name="Picture1"]').getAttribute('role'),
        shows: document.querySelector('[data-name="Picture1"]').getAttribute('aria-description'),
        rows: named('[data-name="lblScore"]'),
        level: named('[data-name="lblLevel"]'),
        menubar: document.querySelector('[role="menubar"]') !== null,
        menu: named('[role="menu"]'),
        entries: [...document.querySelectorAll('[role="menu"] [role^="menuitem"]')].map((e) => e.getAttribute('aria-label')),
      };
    });
    assert.deepEqual(names, {
      playfield: 'Playfield',
      playfieldRole: 'img',
      shows: 'Demo: coloured drops fall while no game runs',
      rows: 'Rows',
      level: 'Level',
      menubar: true,
      menu: 'Game',
      entries: ['New', 'Break', 'Stop', 'About', 'Quit'],
    });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a game by keyboard: first piece, the walls, Break, resume, rest then lock', async () => {
    const page = await openGame(browser, server.url);
    const first = await newGame(page);
    assert.equal(await text(page, 'lblDemo'), '');
    assert.equal(await entryEnabled(page, 'mnuStop'), true);
    assert.equal(first.size, 4, `one piece of four cells: ${[...first]}`);
    const piece = [...first].map((c) => c.split(',').map(Number));
    assert.equal(Math.min(...piece.map(([, y]) => y)), 2, 'the first piece shows in row 2');

    const shifted = (cellsNow, dx, dy) => [...cellsNow].map((c) => {
      const [x, y] = c.split(',').map(Number);
      return `${x + dx},${y + dy}`;
    }).sort();
    const left = Math.min(...piece.map(([x]) => x));
    const right = Math.max(...piece.map(([x]) => x));
    await press(page, ...Array(COLUMNS + 1).fill('ArrowLeft'));
    assert.deepEqual([...(await cells(page))].sort(), shifted(first, 1 - left, 0));
    await press(page, ...Array(COLUMNS + 1).fill('ArrowRight'));
    const atRight = await cells(page);
    assert.deepEqual([...atRight].sort(), shifted(first, COLUMNS - right, 0));

    await press(page, 'Control+KeyB');
    assert.equal(await text(page, 'lblDemo'), '! Break !');
    assert.equal(await page.$eval('[data-name="mnuBreak"]', (e) => e.getAttribute('aria-checked')), 'true');
    await advance(page, 3 * FALL_MS);
    assert.deepEqual(await cells(page), atRight, 'the piece stands still on Break');
    // The arrows still move it while paused.
    await press(page, 'ArrowLeft');
    const moved = await cells(page);
    assert.deepEqual([...moved].sort(), shifted(atRight, -1, 0));
    await press(page, 'Control+KeyB');
    assert.equal(await text(page, 'lblDemo'), '');
    await advance(page, FALL_MS);
    const fallen = await cells(page);
    assert.deepEqual([...fallen].sort(), shifted(moved, 0, 1));

    // Up turns it a quarter turn in place (the square stays as it is); four turns bring it back.
    await press(page, ...Array(7).fill('ArrowLeft'));
    const centred = await cells(page);
    await press(page, 'ArrowUp');
    const turned = await cells(page);
    assert.equal(turned.size, 4);
    const square = (set) => {
      const xs = [...set].map((c) => Number(c.split(',')[0]));
      const ys = [...set].map((c) => Number(c.split(',')[1]));
      return Math.max(...xs) - Math.min(...xs) === 1 && Math.max(...ys) - Math.min(...ys) === 1;
    };
    if (square(centred)) assert.deepEqual(turned, centred, 'the square does not turn');
    else assert.notDeepEqual(turned, centred, 'the piece turned');
    await press(page, 'ArrowUp', 'ArrowUp', 'ArrowUp');
    assert.deepEqual(await cells(page), centred);

    // At the floor the piece rests one tick, still free to move, then locks and the next comes.
    await press(page, ...Array(ROWS).fill('ArrowDown'));
    const resting = await cells(page);
    assert.ok([...resting].some((c) => c.endsWith(`,${ROWS}`)), 'the piece reached the floor');
    await advance(page, FALL_MS);
    assert.deepEqual(await cells(page), resting, 'resting');
    await press(page, 'ArrowLeft', 'ArrowRight');
    assert.deepEqual(await cells(page), resting, 'a resting piece no longer moves sideways');
    await advance(page, FALL_MS);
    const next = await cells(page);
    assert.equal(next.size, 8, 'locked, and the next piece in');
    for (const cell of resting) assert.ok(next.has(cell));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('pieces piled to the top end the game; No goes to the demo, Yes plays again', async () => {
    const page = await openGame(browser, server.url);
    await newGame(page, ['Control+KeyN']);
    let box = null;
    for (let piece = 0; piece < 200 && !box; piece++) {
      await dropPiece(page);
      box = await openDialog(page);
    }
    assert.ok(box, 'the game ended');
    assert.equal(box.title, 'Game Over');
    const rows = await text(page, 'lblScore');
    assert.equal(box.text, GAME_OVER_PROMPT(rows, await text(page, 'lblLevel')));
    assert.equal(await entryEnabled(page, 'mnuStop'), false);
    // Keys for the game wait behind the box; the box's own letter answers it.
    await press(page, 'n');
    assert.equal(await openDialog(page), null);
    assert.equal(await text(page, 'lblDemo'), '! Demo-Mode !');
    await advance(page, 16 * 10);
    assert.ok((await cells(page)).size > 0, 'demo drops fall again');

    // Once more, now with Return: Yes is the default, and a new game starts at 0 rows.
    await newGame(page, ['Control+KeyN']);
    box = null;
    for (let piece = 0; piece < 200 && !box; piece++) {
      await dropPiece(page);
      box = await openDialog(page);
    }
    assert.ok(box);
    await press(page, 'Enter');
    assert.equal(await openDialog(page), null);
    assert.equal(await text(page, 'lblScore'), '0');
    assert.equal(await text(page, 'lblDemo'), '');
    await advance(page, FALL_MS);
    assert.equal((await cells(page)).size, 4, 'the new game\'s first piece on an empty field');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a full row flashes yellow, cyan, yellow on the canvas and goes', async () => {
    const page = await openGame(browser, server.url);
    await newGame(page, ['Control+KeyN']);
    let locked = new Set();
    const bars = [];
    for (let piece = 0; piece < 80 && bars.length === 0; piece++) {
      await steer(page, locked);
      await press(page, ...Array(ROWS).fill('ArrowDown'));
      const landed = await cells(page);
      await advance(page, FALL_MS);  // rests
      // The lock, in steps of 10 ms, looking at the canvas after each: the game pauses inside the
      // flash until the clock moves on, so every bar of it is seen. The rest ended on a tick, so
      // the lock's tick, and the bars, begin on a whole step.
      bars.push(...await page.evaluate(async ({ steps, rows, columns, yellow, cyan }) => {
        const canvas = document.querySelector('canvas[data-name="Picture1"]');
        const seen = [];
        for (let step = 0; step < steps; step++) {
          await window.quendaPage.clock.advance(10);
          const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
          const at = (x, y) => {
            const i = 4 * (y * canvas.width + x);
            return data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
          };
          // A row whose fifteen cell centres show one flash colour (inside the two-pixel border).
          let bar = null;
          for (let y = 1; y <= rows && bar === null; y++) {
            const first = at(7, 5 * y + 2);
            let same = first === yellow || first === cyan;
            for (let x = 2; x <= columns && same; x++) same = at(5 * x + 2, 5 * y + 2) === first;
            if (same) bar = `${first === yellow ? 'yellow' : 'cyan'} over row ${y}`;
          }
          if (bar !== null) seen.push(bar);
          if (seen.length > 0 && bar === null) break;
        }
        // A bar stays 50 ms, five looks: the last bar of one row and the first of the next
        // can show the same colour over the same row.
        const bars = [];
        for (let i = 0; i < seen.length; i += 5) {
          if (seen.slice(i, i + 5).some((look) => look !== seen[i])) return [`uneven bars: ${seen}`];
          bars.push(seen[i]);
        }
        return bars;
      }, { steps: FALL_MS / 10 + 60, rows: ROWS, columns: COLUMNS, yellow: YELLOW, cyan: CYAN }));
      if (await openDialog(page)) break;
      // The landed piece is locked now; what else is filled is the next piece.
      locked = landed;
    }
    // Each full row flashes on its own, the lowest first: three bars over the same row.
    assert.ok(bars.length > 0 && bars.length % 3 === 0, `bars seen: ${bars}`);
    for (let i = 0; i < bars.length; i += 3) {
      const row = bars[i].split(' over ')[1];
      assert.deepEqual(bars.slice(i, i + 3),
        [`yellow over ${row}`, `cyan over ${row}`, `yellow over ${row}`]);
    }
    assert.equal(Number(await text(page, 'lblScore')), bars.length / 3, 'each row is counted');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('Stop and New ask first; No goes on with the game where it was', async () => {
    const page = await openGame(browser, server.url);
    const first = await newGame(page);
    await press(page, 'Control+KeyS');
    assert.deepEqual(await openDialog(page), { title: 'Stop Game', text: 'Stop current game ?' });
    // A screen reader hears the box's title as its name and its question as its description,
    // and finds the keyboard on Yes.
    assert.deepEqual(await page.evaluate(() => {
      const box = document.querySelector('dialog[open]');
      const by = (attribute) => document.getElementById(box.getAttribute(attribute)).textContent;
      return [box.getAttribute('role'), by('aria-labelledby'), by('aria-describedby'),
        document.activeElement.textContent];
    }), ['alertdialog', 'Stop Game', 'Stop current game ?', 'Yes']);
    assert.equal(await text(page, 'lblDemo'), '! Break !');
    await advance(page, 3 * FALL_MS);
    await press(page, 'ArrowLeft');  // to the box, not the game
    await press(page, 'Escape');     // a box's Escape is No
    assert.equal(await openDialog(page), null);
    assert.equal(await text(page, 'lblDemo'), '');
    assert.deepEqual(await cells(page), first, 'nothing fell or moved while the box was open');
    // The keyboard is back with the game.
    await press(page, 'ArrowRight');
    assert.notDeepEqual(await cells(page), first);

    await press(page, 'Alt+g');
    await press(page, 'n');
    assert.deepEqual(await openDialog(page), { title: 'New Game', text: 'Stop current game ?' });
    await press(page, 'y');
    assert.equal(await openDialog(page), null);
    assert.equal(await text(page, 'lblScore'), '0');
    await advance(page, FALL_MS);
    assert.equal((await cells(page)).size, 4, 'a new game on an empty field');

    await press(page, 'Alt+g', 's', 'Enter');  // Stop, and Yes
    assert.equal(await text(page, 'lblDemo'), '! Demo-Mode !');
    assert.equal(await entryEnabled(page, 'mnuStop'), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('Info: its texts, OK has the keyboard, Escape stays, the link, Return closes', async () => {
    const page = await openGame(browser, server.url);
    await press(page, 'Control+KeyA');
    const info = await page.evaluate(() => {
      const dialog = document.querySelector('dialog[open]');
      return {
        title: dialog.querySelector('.titlebar').textContent,
        name: document.getElementById(dialog.getAttribute('aria-labelledby')).textContent,
        texts: [...dialog.querySelectorAll('.label')].map((e) => e.textContent),
        logo: dialog.querySelector('img').alt,
        focused: document.activeElement.textContent,
        link: dialog.querySelector('a').getAttribute('href') !== null,
      };
    });
    assert.deepEqual(info, {
      title: 'Info',
      name: 'Info',
      texts: ['Quenda Stapelo 1.0', 'The Quenda Stapelo team', 'dev@quenda.eu',
        'This is free software.', 'Please see the file readme.txt for the terms of distribution.'],
      logo: 'Quenda Stapelo logo: the letters Q and S built of blocks above a stack of pieces',
      focused: 'OK',
      link: true,
    });
    assert.equal(await text(page, 'lblDemo'), '', 'the demo rests behind the dialog');
    await press(page, 'Escape');
    assert.equal((await openDialog(page))?.title, 'Info', 'Escape does nothing in Info');
    // Tab goes to the link; Return on it opens the mail and leaves the dialog open.
    await press(page, 'Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'dev@quenda.eu');
    await press(page, 'Enter');
    assert.deepEqual(await page.evaluate(() => window.quendaPage.openedLinks), ['mailto:dev@quenda.eu']);
    assert.equal((await openDialog(page))?.title, 'Info');
    await press(page, 'Tab', 'Enter');
    assert.equal(await openDialog(page), null);
    assert.equal(await text(page, 'lblDemo'), '! Demo-Mode !');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('window')), true,
      'the keyboard is back with the game window');

    // By mouse: the menu's About, then OK.
    await page.click('[data-name="mnuGame"]');
    await page.click('[data-name="mnuAbout"]');
    await settled(page);
    assert.equal((await openDialog(page))?.title, 'Info');
    await page.click('dialog[open] button');
    await settled(page);
    assert.equal(await openDialog(page), null);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('Quit ends the game in any state, here from a running game on Break', async () => {
    const page = await openGame(browser, server.url);
    await newGame(page);
    await press(page, 'Control+KeyB', 'Alt+g');
    const closed = new Promise((done) => page.once('close', () => done(true)));
    // The key's release may find the tab gone already.
    await page.keyboard.press('q').catch(() => {});
    // A browser that lets the page close its own tab (Firefox, for a tab with one page in its
    // history; Chromium, for an app's window) closes it, as the desktop closes the window;
    // otherwise the tab says that the game has ended.
    const note = await Promise.race([
      closed.then(() => null),
      page.waitForSelector('.ended').then((element) => element.evaluate((e) => e.textContent)),
    ]).catch(() => null);
    if (note === null) {
      assert.ok(page.isClosed(), 'the tab closed');
      return;
    }
    assert.equal(note, 'Quenda Stapelo has ended. Reload the page to play again.');
    assert.equal(await page.evaluate(() => window.quendaPage.ended()), true);
    assert.equal(await page.$('.window'), null, 'the game window is gone');
    // Nothing reaches the game any more: no key, no timer.
    await press(page, 'Control+KeyN', 'ArrowLeft');
    await advance(page, 3 * FALL_MS);
    assert.equal(await openDialog(page), null);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('every text fits its control at zoom 1 to 4, on whole device pixels', async () => {
    for (const zoom of [1, 2, 3, 4]) {
      for (const ratio of [1, 1.5]) {
        const page = await browser.newPage();
        await page.setViewport({ width: 1200, height: 1000, deviceScaleFactor: ratio });
        await page.goto(`${server.url}?zoom=${zoom}`);
        await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
        await page.evaluate(() => window.quendaPage.clock.takeOver());
        await press(page, 'Control+KeyA');
        const report = await page.evaluate(() => {
          const out = [];
          for (const element of document.querySelectorAll('.label, .button, .menu-title')) {
            if (!element.textContent) continue;
            const client = element.closest('.client, .menubar').getBoundingClientRect();
            const range = document.createRange();
            range.selectNodeContents(element);
            const text = range.getBoundingClientRect();
            const box = element.getBoundingClientRect();
            const wraps = !element.classList.contains('one-line');
            const room = wraps ? box : { left: box.left, right: client.right, top: box.top, bottom: box.bottom };
            // A line's glyphs may reach a pixel past a box that is exactly one line high.
            if (text.left < room.left - 0.5 || text.right > room.right + 0.5 ||
                text.bottom > box.bottom + 1 || text.top < box.top - 1) {
              out.push(`${element.dataset.name || element.textContent}: text ${JSON.stringify(text)} box ${JSON.stringify(box)}`);
            }
          }
          const canvas = document.querySelector('canvas');
          const width = canvas.getBoundingClientRect().width * devicePixelRatio;
          return { out, devicePixelsPerPixel: width / canvas.width };
        });
        assert.deepEqual(report.out, [], `zoom ${zoom} at ${ratio} device pixels per CSS pixel`);
        // Whole device pixels per game pixel (CSS lengths keep 1/64 of a pixel).
        assert.ok(Math.abs(report.devicePixelsPerPixel - Math.round(zoom * ratio)) < 0.01,
          `${report.devicePixelsPerPixel} device pixels per game pixel at zoom ${zoom}, ratio ${ratio}`);
        await page.close();
      }
    }
  });

  test('the page takes the largest whole zoom that fits the browser window', async () => {
    for (const [width, height, zoom] of [[300, 260, 1], [500, 420, 2], [1000, 800, 3], [1920, 1080, 5]]) {
      const page = await openGame(browser, server.url, { width, height, clock: false });
      assert.equal(await page.evaluate(() => window.quendaPage.zoom()), zoom, `${width} × ${height}`);
      await page.close();
    }
  });

  test('installable, and it plays offline after one visit', async () => {
    const manifest = await (await fetch(`${server.url}manifest.webmanifest`)).json();
    assert.equal(manifest.name, 'Quenda Stapelo');
    assert.equal(manifest.display, 'standalone');
    for (const icon of manifest.icons) {
      const response = await fetch(new URL(icon.src, server.url));
      assert.equal(response.status, 200, icon.src);
    }
    assert.ok(manifest.icons.some((icon) => icon.sizes === '256x256'));

    const own = await servePage();
    const page = await openGame(browser, own.url, { clock: false });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await own.close();
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
    await page.evaluate(() => window.quendaPage.clock.takeOver());
    await press(page, 'Control+KeyN');
    await advance(page, FALL_MS);
    assert.equal((await cells(page)).size, 4, 'a game starts with the server gone');
    await page.close();
  });
});

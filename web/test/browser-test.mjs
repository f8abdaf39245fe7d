// The web build in a real browser: Debian's Chromium, headless, driven through puppeteer-core.
//
//   node browser-test.mjs URL [SHOTS_DIR]
//
// In a phone viewport (412x915 at 2.625, touch): the first start through the consent and the
// welcome to PLAY, real touch swipes that each make one move by the rules, a reload that brings the
// same board and score back, a reload with the network gone (through the service worker), and a
// second tab that is told it does not save. In a 1280x720 desktop viewport: the wide layout, played
// with the keyboard. No page may log an error or throw.
import fs from 'node:fs';
import os from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';

// puppeteer-core lives in the tools folder scripts/web-test.sh keeps outside the checkout.
const require = createRequire(path.join(process.env.TESK_NODE_TOOLS || process.cwd(), 'node_modules', 'x.js'));
const puppeteer = require('puppeteer-core');

const url = process.argv[2];
const shots = process.argv[3] || '';
if (shots) fs.mkdirSync(shots, { recursive: true });
if (!url) {
  console.error('usage: browser-test.mjs URL [SHOTS_DIR]');
  process.exit(2);
}

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0;

function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures++;
  return ok;
}

// ---- the scene, as window.tesk.dump() writes it ----

function parseDump(text) {
  return text.split('\n').filter((l) => l.trim()).map((line) => {
    const depth = line.search(/\S/) / 2;
    const name = line.trim().split(' ')[0];
    const m = / rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)$/.exec(line);
    const t = / text="([^"]*)"/.exec(line);
    const hidden = / scale=0\.00/.test(line) || / alpha=0\.00/.test(line);
    return { depth, name, line, hidden, text: t ? t[1] : null,
             rect: m ? { x: +m[1], y: +m[2], w: +m[3], h: +m[4] } : null };
  });
}

// The objects named name that show: on screen, with a size, under no hidden parent.
function shown(nodes, name) {
  const out = [];
  const hiddenAt = [];
  for (const n of nodes) {
    hiddenAt.length = n.depth;
    const hidden = n.hidden || hiddenAt.some((h) => h);
    hiddenAt[n.depth] = hidden;
    if (n.name === name && !hidden && n.rect && n.rect.w > 0 && n.rect.h > 0) out.push(n);
  }
  return out;
}

// The board: value by cell, cells ordered top row first, left to right.
function board(nodes) {
  const cells = [];
  for (let i = 0; i < nodes.length; i++) {
    const n = nodes[i];
    if (n.name !== 'Cell') continue;
    let value = 0;
    for (let j = i + 1; j < nodes.length && nodes[j].depth > n.depth; j++)
      if (nodes[j].name === 'Number' && nodes[j].text && !nodes[j].hidden) value = parseInt(nodes[j].text, 10);
    cells.push({ x: n.rect.x + n.rect.w / 2, y: n.rect.y + n.rect.h / 2, value });
  }
  const side = Math.round(Math.sqrt(cells.length));
  cells.sort((a, b) => (Math.abs(a.y - b.y) > 4 ? a.y - b.y : a.x - b.x));
  return { side, values: cells.map((c) => c.value) };
}

function score(nodes) {
  const v = shown(nodes, 'ScorePanelValue')[0];
  return v ? parseInt(v.text, 10) : NaN;
}

// A move by the rules: tiles slide the whole way, equal neighbours merge once, left first.
function slide(b, dir) {
  const n = b.side;
  const out = new Array(n * n).fill(0);
  let points = 0;
  for (let line = 0; line < n; line++) {
    const idx = [];
    for (let k = 0; k < n; k++) {
      const [r, c] = dir === 'left' ? [line, k] : dir === 'right' ? [line, n - 1 - k]
        : dir === 'up' ? [k, line] : [n - 1 - k, line];
      idx.push(r * n + c);
    }
    const tiles = idx.map((i) => b.values[i]).filter((v) => v);
    const merged = [];
    for (let k = 0; k < tiles.length; k++) {
      if (k + 1 < tiles.length && tiles[k] === tiles[k + 1]) {
        merged.push(tiles[k] * 2);
        points += tiles[k] * 2;
        k++;
      } else {
        merged.push(tiles[k]);
      }
    }
    merged.forEach((v, k) => { out[idx[k]] = v; });
  }
  return { values: out, points };
}

// ---- driving a page ----

async function dump(page) {
  return parseDump(await page.evaluate(() => window.tesk.dump()));
}

async function waitShown(page, name, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const hit = shown(await dump(page), name)[0];
    if (hit) return hit;
    await sleep(100);
  }
  throw new Error(name + ' did not show within ' + ms + ' ms');
}

async function waitGone(page, name, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (shown(await dump(page), name).length === 0) return;
    await sleep(100);
  }
  throw new Error(name + ' still shows after ' + ms + ' ms');
}

// A tap on a control once its screen has settled; waits until the control has gone when it should.
async function tapObject(page, name, goes = true) {
  await waitShown(page, name);
  // A card grows in: where its control ends up is read once it has.
  await sleep(800);
  const n = await waitShown(page, name);
  await page.touchscreen.tap(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
  if (goes) await waitGone(page, name);
}

// The board in front: the start screen has gone.
async function waitBoard(page) {
  await waitGone(page, 'PlayButton');
  await sleep(800);
}

async function swipe(page, dir) {
  const area = shown(await dump(page), 'Grid')[0].rect;
  const cx = area.x + area.w / 2;
  const cy = area.y + area.h / 2;
  const d = { left: [-1, 0], right: [1, 0], up: [0, -1], down: [0, 1] }[dir];
  await page.touchscreen.touchStart(cx, cy);
  for (let i = 1; i <= 6; i++) {
    await sleep(16);
    await page.touchscreen.touchMove(cx + d[0] * 20 * i, cy + d[1] * 20 * i);
  }
  await page.touchscreen.touchEnd();
}

// Waits until the board has stood still for a while (a move plays out over several frames).
async function settledBoard(page) {
  let last = '';
  let same = 0;
  for (let i = 0; i < 60; i++) {
    await sleep(100);
    const nodes = await dump(page);
    const key = JSON.stringify([board(nodes).values, score(nodes)]);
    same = key === last ? same + 1 : 0;
    last = key;
    if (same >= 4) return { nodes, b: board(nodes), score: score(nodes) };
  }
  throw new Error('the board never settled');
}

function watch(page, label, errors) {
  page.on('console', (m) => { if (m.type() === 'error') errors.push(label + ' console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push(label + ' page error: ' + e.message));
}

async function ready(page) {
  await page.waitForFunction(() => !!window.tesk, { timeout: 15000 });
  await page.evaluate(() => window.tesk.ready);
}

async function shot(page, name) {
  if (shots) await page.screenshot({ path: path.join(shots, name) });
}

// One move by touch, checked against the rules: the slide, its points, and one new tile of 2 or 4
// in a square the slide left empty. Returns whether the board changed.
async function checkedMove(page, dir, input) {
  const before = await settledBoard(page);
  await input(dir);
  const after = await settledBoard(page);
  const want = slide(before.b, dir);
  const changed = want.values.some((v, i) => v !== before.b.values[i]);
  if (!changed) {
    check(JSON.stringify(after.b.values) === JSON.stringify(before.b.values), `${dir}: a move that changes nothing leaves the board`);
    return false;
  }
  const diff = after.b.values.map((v, i) => [v, want.values[i], i]).filter(([a, w]) => a !== w);
  const oneNew = diff.length === 1 && want.values[diff[0][2]] === 0 && (diff[0][0] === 2 || diff[0][0] === 4);
  check(oneNew, `${dir}: the tiles slide and merge by the rules and one new tile comes (${JSON.stringify(before.b.values)} -> ${JSON.stringify(after.b.values)})`);
  check(after.score === before.score + want.points, `${dir}: the score grows by the merges (${before.score} + ${want.points} = ${after.score})`);
  return true;
}

async function phone(browser, errors) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watch(page, 'phone', errors);
  await page.setViewport(PHONE);
  await page.goto(url);
  await ready(page);
  check(true, 'phone: the first frame is drawn (tesk.ready)');
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(canvas[0] === Math.round(412 * 2.625) || canvas[0] === Math.floor(412 * 2.625), `phone: drawn at the device pixel ratio (${canvas})`);

  await tapObject(page, 'ConsentAccept');
  await tapObject(page, 'WelcomeClose');
  await shot(page, 'phone-start.png');
  await tapObject(page, 'PlayButton');
  await waitBoard(page);
  const first = await settledBoard(page);
  check(first.b.values.filter((v) => v).length === 2, 'phone: a new game opens with two tiles');

  let moves = 0;
  for (const dir of ['left', 'up', 'right', 'down', 'left', 'up']) {
    if (await checkedMove(page, dir, (d) => swipe(page, d))) moves++;
  }
  check(moves >= 3, `phone: touch swipes moved the board (${moves} moves)`);
  await shot(page, 'phone-board.png');
  const played = await settledBoard(page);

  // Hint: asked by key, answered without blocking the page.
  await page.evaluate(() => window.tesk.run(['key h', 'wait 1.5']));
  check(shown(await dump(page), 'HintArrow').length === 1, 'phone: the hint shows its arrow');

  // Reload: the same board and score.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await ready(page);
  await tapObject(page, 'PlayButton');
  await waitBoard(page);
  const back = await settledBoard(page);
  check(JSON.stringify(back.b.values) === JSON.stringify(played.b.values) && back.score === played.score,
        `phone: a reload brings back the same board and score (${back.score})`);

  // A second tab is told it does not save.
  const second = await context.newPage();
  watch(second, 'second tab', errors);
  await second.setViewport(PHONE);
  await second.goto(url);
  await ready(second);
  const told = await second.evaluate(() => document.getElementById('notice').textContent);
  check(/another tab/.test(told), 'phone: a second tab is told it does not save');
  await second.close();

  // Offline: the service worker serves the whole game.
  await page.setOfflineMode(true);
  await page.reload();
  await ready(page);
  await tapObject(page, 'PlayButton');
  await waitBoard(page);
  const offline = await settledBoard(page);
  check(JSON.stringify(offline.b.values) === JSON.stringify(played.b.values), 'phone: an offline reload starts the game with the same board');
  await page.setOfflineMode(false);

  // Landscape phone: the wide layout follows the rotation live.
  await page.setViewport({ ...PHONE, width: 915, height: 412 });
  await sleep(800);
  const wide = await dump(page);
  const grid = shown(wide, 'Grid')[0];
  check(grid && grid.rect.x + grid.rect.w <= 915 && grid.rect.h <= 412, 'phone: a landscape viewport gets the wide layout, board on screen');
  await shot(page, 'phone-landscape.png');
  await context.close();
}

async function desktop(browser, errors) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watch(page, 'desktop', errors);
  await page.setViewport(DESKTOP);
  await page.goto(url);
  await ready(page);
  const click = async (name) => {
    await waitShown(page, name);
    await sleep(800);
    const n = await waitShown(page, name);
    await page.mouse.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
    await waitGone(page, name);
  };
  await click('ConsentAccept');
  await click('WelcomeClose');
  await click('PlayButton');
  await waitBoard(page);
  const keys = { left: 'ArrowLeft', right: 'ArrowRight', up: 'ArrowUp', down: 'ArrowDown' };
  let moves = 0;
  for (const dir of ['left', 'up', 'right', 'down']) {
    if (await checkedMove(page, dir, (d) => page.keyboard.press(keys[d]))) moves++;
  }
  check(moves >= 2, `desktop: the arrow keys moved the board (${moves} moves)`);
  await shot(page, 'desktop.png');
  await context.close();
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tesk-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.TESK_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader'],
});
const errors = [];
try {
  await phone(browser, errors);
  await desktop(browser, errors);
} catch (e) {
  check(false, 'the run went through: ' + (e && e.stack || e));
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
for (const e of errors) console.log('  ' + e);
check(errors.length === 0, 'no page logged an error or threw');
console.log(failures === 0 ? 'browser test: all passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);

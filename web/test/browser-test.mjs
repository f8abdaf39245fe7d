// The web build in a real browser: Debian's Chromium, headless, driven through puppeteer-core.
//
//   node browser-test.mjs URL [SHOTS_DIR]
//
//   TESK_LEADERBOARD=http://127.0.0.1:PORT   a tesk-server that lets this page's origin in
//
// In a phone viewport (412x915 at 2.625, touch): the first start through the consent and the
// welcome to PLAY, real touch swipes that each make one move by the rules, a reload that brings the
// same board and score back, the back gesture as the back key, a second tab that is told on the
// game's notice card that it does not save (and plays on without saving), storage that refuses a
// write (told on the card; the game goes on) and then takes writes again (told too, and the refused
// move is stored), the music read on the audio thread and the sound resting while nothing sounds
// with the music off, and a reload with the network gone (through the service worker, the music's
// reader too). The music's reader alone, rendered offline: its start, loop, wait and stop. In a 1280x720 desktop viewport, a browser speaking French, online: French texts, the
// wide layout played with the keyboard to the end of a game, the picture shared (the share sheet
// stubbed: headless has none), the game on the server's leaderboard and on the page's Everyone
// board. No page may log an error or throw.
import fs from 'node:fs';
import os from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';

// puppeteer-core lives in the tools folder scripts/web-test.sh keeps outside the checkout.
const require = createRequire(path.join(process.env.TESK_NODE_TOOLS || process.cwd(), 'node_modules', 'x.js'));
const puppeteer = require('puppeteer-core');

const url = process.argv[2];
const shots = process.argv[3] || '';
const leaderboard = process.env.TESK_LEADERBOARD || '';
if (shots) fs.mkdirSync(shots, { recursive: true });
if (!url || !leaderboard) {
  console.error('usage: TESK_LEADERBOARD=http://127.0.0.1:PORT browser-test.mjs URL [SHOTS_DIR]');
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

// The browser's back gesture (or back button): the page keeps a history entry in front for it.
async function back(page) {
  await page.evaluate(() => history.back());
}

// The notice card's title once it shows.
async function noticeTitle(page) {
  return (await waitShown(page, 'NoticeTitle')).text;
}

// The board in front: the start screen has gone.
async function waitBoard(page) {
  await waitGone(page, 'PlayButton');
  await sleep(800);
}

// Reloads the page and plays on: the board as the reloaded game shows it, once it stands still.
async function reloadedBoard(page) {
  await page.reload();
  await ready(page);
  await tapObject(page, 'PlayButton');
  await waitBoard(page);
  return settledBoard(page);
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
  const reloaded = await reloadedBoard(page);
  check(JSON.stringify(reloaded.b.values) === JSON.stringify(played.b.values) && reloaded.score === played.score,
        `phone: a reload brings back the same board and score (${reloaded.score})`);

  // The back gesture is the back key: the board goes to the start screen, which asks whether to
  // quit; a second back closes the question, as Escape does on the desktop.
  await back(page);
  await waitShown(page, 'PlayButton');
  check(true, 'phone: the back gesture on the board goes to the start screen');
  await sleep(800);
  await back(page);
  await waitShown(page, 'QuitBody');
  check(true, 'phone: the back gesture on the start screen asks whether to quit');
  await sleep(500);
  await back(page);
  await waitGone(page, 'QuitBody');
  check(shown(await dump(page), 'PlayButton').length === 1, 'phone: a second back closes the question, the game goes on');

  // A second tab is told on the notice card that it does not save, and plays on: the saved board,
  // a move, and nothing of it reaches the store (the offline reload below finds the first tab's).
  const second = await context.newPage();
  watch(second, 'second tab', errors);
  await second.setViewport(PHONE);
  await second.goto(url);
  await ready(second);
  const told = await noticeTitle(second);
  check(/another tab/.test(told), `phone: a second tab is told on the game's card that it does not save ("${told}")`);
  await shot(second, 'phone-notice-tab.png');
  await tapObject(second, 'NoticeClose');
  await tapObject(second, 'PlayButton');
  await waitBoard(second);
  const there = await settledBoard(second);
  check(JSON.stringify(there.b.values) === JSON.stringify(played.b.values), 'phone: the second tab plays on from the saved board');
  let movedThere = false;
  for (const dir of ['left', 'up', 'right', 'down']) {
    await swipe(second, dir);
    const now = await settledBoard(second);
    if (JSON.stringify(now.b.values) !== JSON.stringify(there.b.values)) { movedThere = true; break; }
  }
  check(movedThere, 'phone: the game goes on in the second tab');
  await second.close();


  // Offline: the service worker serves the whole game. (The worker itself is cut off too: what it
  // does not keep it cannot fetch.)
  await page.setOfflineMode(true);
  const worker = await context.waitForTarget((t) => t.type() === 'service_worker', { timeout: 5000 }).catch(() => null);
  const workerNet = worker && await worker.createCDPSession();
  const cut = (offline) => workerNet && workerNet.send('Network.emulateNetworkConditions',
                                                       { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  if (workerNet) await workerNet.send('Network.enable');
  await cut(true);
  const offline = await reloadedBoard(page);
  check(JSON.stringify(offline.b.values) === JSON.stringify(played.b.values),
        'phone: an offline reload starts the game with the saved board (not the second tab\'s)');
  // The music's player on the audio thread comes from the service worker's cache too.
  let reader = false;
  for (let k = 0; k < 50 && !reader; k++) {
    reader = await page.evaluate(() => Module.teskSound.streams && Module.teskSound.channels.some((c) => c && c.playing));
    if (!reader) await sleep(100);
  }
  check(reader, 'phone: offline, the music plays from the audio thread\'s own reader');
  await cut(false);
  await page.setOfflineMode(false);

  // Storage that refuses a write (as a full one does: the browser aborts the write as it commits):
  // told on the card, and the game goes on.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.teskTestPut = put;
    IDBObjectStore.prototype.put = function () {
      const request = put.apply(this, arguments);
      const transaction = this.transaction;
      request.addEventListener('success', () => { try { transaction.abort(); } catch (e) { /* over already */ } });
      return request;
    };
  });
  const before = await settledBoard(page);
  let after = before;
  for (const dir of ['left', 'up', 'right', 'down']) {
    await swipe(page, dir);
    after = await settledBoard(page);
    if (JSON.stringify(after.b.values) !== JSON.stringify(before.b.values)) break;
  }
  const refused = await noticeTitle(page);
  check(refused === 'Progress not saved', `phone: a write the browser refuses is told on the card ("${refused}")`);
  await page.evaluate(() => { IDBObjectStore.prototype.put = window.teskTestPut; });
  await shot(page, 'phone-notice-refused.png');
  await tapObject(page, 'NoticeClose');
  check(shown(await dump(page), 'Grid').length === 1, 'phone: the game goes on after the notice');
  // Storage that takes writes again: the game says so, and what was refused is stored.
  await waitGone(page, 'NoticeTitle');
  const again = await noticeTitle(page);
  check(again === 'Progress saved again', `phone: storage that works again is told on the card ("${again}")`);
  await shot(page, 'phone-notice-saved.png');
  await tapObject(page, 'NoticeClose');
  const kept = await reloadedBoard(page);
  check(JSON.stringify(kept.b.values) === JSON.stringify(after.b.values) && kept.score === after.score,
        'phone: the move the browser first refused is stored once it takes writes again');

  // The page's sound is the browser's Web Audio, its context made at the player's first touch. It
  // runs while the music plays (read from the game's memory on the audio thread: no pieces, no
  // timer on the page's thread); with the music off it rests while nothing sounds (a suspended
  // context costs nothing), runs again for a move's sound, and rests once that has faded.
  const sound = () => page.evaluate(() => {
    const c = window.Module && Module.teskSound && Module.teskSound.context;
    return c ? c.state : 'none';
  });
  const music = () => page.evaluate(() => {
    const S = Module.teskSound;
    return S.streams && S.ticks === 0 && S.pieces === 0 && S.channels.some((c) => c && c.playing);
  });
  check(await sound() === 'running' && await music(), `phone: the sound runs while the music plays (${await sound()})`);
  // A page put in the background pauses the music (its context suspended), and the same music goes
  // on when the page shows again.
  const playing = () => page.evaluate(() => Module.teskSound.channels.map((c) => c && c.playing).join());
  const showing = (shows) => page.evaluate((shows) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => !shows });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (shows ? 'visible' : 'hidden') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, shows);
  const waitSound = async (state) => {
    for (let k = 0; k < 50 && await sound() !== state; k++) await sleep(100);
    return sound();
  };
  // (Tried twice: a piece of music may end on its own in the moment of the hide.)
  let away = '';
  let resumed = '';
  let same = false;
  for (let attempt = 0; attempt < 2 && !same; attempt++) {
    const heard = await playing();
    await showing(false);
    away = await waitSound('suspended');
    await showing(true);
    resumed = await waitSound('running');
    same = away === 'suspended' && resumed === 'running' && await playing() === heard && await music();
  }
  await page.evaluate(() => { delete document.hidden; delete document.visibilityState; });
  check(same, `phone: hidden, the music pauses; shown again, the same music goes on (${away}, ${resumed})`);
  // Through the harness: its clicks land once the card has grown in, however slow the machine is.
  await page.evaluate(() => window.tesk.run(['click BoardSettings', 'wait 1', 'click ToggleMusic', 'wait 0.5',
                                             'key escape']));
  await waitGone(page, 'SettingsTitle');
  let rests = false;
  for (let k = 0; k < 50 && !rests; k++) { rests = await sound() === 'suspended'; if (!rests) await sleep(100); }
  check(rests, 'phone: with the music off and nothing sounding, the sound rests');
  await page.evaluate(() => {
    window.teskTestSound = [];
    const c = Module.teskSound.context;
    c.addEventListener('statechange', () => window.teskTestSound.push(c.state));
  });
  const quiet = await settledBoard(page);
  for (const dir of ['left', 'up', 'right', 'down']) {
    await swipe(page, dir);
    if (JSON.stringify((await settledBoard(page)).b.values) !== JSON.stringify(quiet.b.values)) break;
  }
  await sleep(1500);
  const states = await page.evaluate(() => window.teskTestSound);
  check(JSON.stringify(states) === '["running","suspended"]', `phone: a move's sound wakes it, and it rests again (${states})`);

  // Landscape phone: the wide layout follows the rotation live.
  await page.setViewport({ ...PHONE, width: 915, height: 412 });
  await sleep(800);
  const wide = await dump(page);
  const grid = shown(wide, 'Grid')[0];
  check(grid && grid.rect.x + grid.rect.w <= 915 && grid.rect.h <= 412, 'phone: a landscape viewport gets the wide layout, board on screen');
  await shot(page, 'phone-landscape.png');
  await context.close();
}

// The move of the fewest merges among those that change the board (null when none does): played
// again and again it fills the board fast, so a game ends in a few dozen moves.
function fillingMove(b) {
  let best = null;
  for (const dir of ['left', 'down', 'right', 'up']) {
    const next = slide(b, dir);
    if (!next.values.some((v, i) => v !== b.values[i])) continue;
    const tiles = next.values.filter((v) => v).length;
    if (!best || tiles > best.tiles) best = { dir, tiles };
  }
  return best && best.dir;
}

// The music's reader on the audio thread (tesk-music.js), rendered offline from shared memory of
// our own: each case plays a stream and says what the output must be, sample by sample.
async function musicReader(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url + 'manifest.webmanifest'); // the origin's isolation, without the game
  const results = await page.evaluate(async () => {
    // A clip whose left sample i is i + 1 and right one -(i + 1): where each output sample comes from.
    const memory = new SharedArrayBuffer(1 << 16);
    const pcm = new Int16Array(memory, 64, 2 * 4000);
    for (let i = 0; i < 4000; i++) { pcm[2 * i] = i + 1; pcm[2 * i + 1] = -(i + 1); }
    const made = new Int32Array(memory, 0, 1);
    const run = async ({ frames, from, at, loop, madeFirst, at1024 }) => {
      const c = new OfflineAudioContext(2, 2048, 44100);
      await c.audioWorklet.addModule('tesk-music.js');
      const node = new AudioWorkletNode(c, 'tesk-music', { numberOfInputs: 0, outputChannelCount: [2] });
      node.connect(c.destination);
      const answers = [];
      let answered = null;
      node.port.onmessage = (e) => { answers.push(e.data); if (answered) answered(); };
      // A stop of no play, answered once what was sent before it has been taken.
      const roundTrip = (m) => new Promise((r) => { answered = r; node.port.postMessage(m); });
      Atomics.store(made, 0, madeFirst);
      node.port.postMessage({ id: 7, memory, pcm: 64, made: 0, frames, from, at, loop });
      await roundTrip({ stop: -1 });
      c.suspend(1024 / 44100).then(async () => {
        if (at1024 === 'made') Atomics.store(made, 0, frames);
        if (at1024 === 'stop') await roundTrip({ stop: 7 });
        c.resume();
      });
      const out = await c.startRendering();
      // Each output frame as the clip frame it holds (-1: silence); right must mirror left.
      const l = out.getChannelData(0), r = out.getChannelData(1);
      const heard = [];
      let mirrored = true;
      for (let k = 0; k < l.length; k++) {
        const v = Math.round(l[k] * 32768);
        if (Math.round(r[k] * 32768) !== -v) mirrored = false;
        heard.push(v - 1);
      }
      return { heard, mirrored, answers: answers.filter((a) => a !== -1) };
    };
    // The frames each case must play: [output frame, first clip frame, count] runs, silence elsewhere.
    const cases = [
      { name: 'starts on its frame, from its offset, and loops on the sample after its last',
        frames: 300, from: 250, at: 100, loop: true, madeFirst: 300,
        runs: [[100, 250, 50], [150, 0, 300], [450, 0, 300], [750, 0, 300], [1050, 0, 300], [1350, 0, 300],
               [1650, 0, 300], [1950, 0, 98]], answers: [] },
      { name: 'waits for what is not made yet and goes on where it was',
        frames: 4000, from: 0, at: 0, loop: false, madeFirst: 400, at1024: 'made',
        runs: [[0, 0, 400], [1024, 400, 1024]], answers: [] },
      { name: 'ends after its last frame and says so',
        frames: 500, from: 0, at: 0, loop: false, madeFirst: 500, runs: [[0, 0, 500]], answers: [7] },
      { name: 'stops when told, and says so',
        frames: 4000, from: 0, at: 0, loop: false, madeFirst: 4000, at1024: 'stop', runs: [[0, 0, 1024]], answers: [7] },
    ];
    const results = [];
    for (const k of cases) {
      const got = await run(k);
      const want = new Array(2048).fill(-1);
      for (const [o, f, n] of k.runs) for (let i = 0; i < n; i++) want[o + i] = f + i;
      const first = want.findIndex((w, i) => w !== got.heard[i]);
      results.push({ name: k.name, ok: first < 0 && got.mirrored && JSON.stringify(got.answers) === JSON.stringify(k.answers),
                     detail: first < 0 ? `answers ${got.answers}` : `frame ${first}: ${got.heard[first]} for ${want[first]}` });
    }
    return results;
  });
  for (const r of results) check(r.ok, `music reader: ${r.name} (${r.detail})`);
  await context.close();
}

async function fetchJson(address) {
  const r = await fetch(address);
  return { status: r.status, body: await r.json() };
}

async function desktop(browser, errors) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watch(page, 'desktop', errors);
  // A player far from UTC: the times the game shows are on the player's clock.
  await page.emulateTimezone('Pacific/Auckland');
  // A browser that speaks French, and a share sheet that keeps what it is given (headless has none).
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['fr-FR', 'fr'] });
    Object.defineProperty(navigator, 'language', { get: () => 'fr-FR' });
    window.teskShared = [];
    navigator.canShare = (data) => !!(data && Array.isArray(data.files) && data.files.length > 0);
    navigator.share = async (data) => {
      for (const f of data.files) {
        const bytes = new Uint8Array(await f.arrayBuffer());
        window.teskShared.push({ name: f.name, type: f.type, size: bytes.length, head: Array.from(bytes.slice(0, 8)) });
      }
    };
  });
  let tickets = 0;
  page.on('response', (r) => {
    if (r.request().method() === 'POST' && r.url() === leaderboard + '/v1/tickets' && r.status() === 201) tickets++;
  });
  await page.setViewport(DESKTOP);
  await page.goto(url + '?server=' + encodeURIComponent(leaderboard));
  await ready(page);
  const click = async (name, goes = true) => {
    await waitShown(page, name);
    await sleep(800);
    const n = await waitShown(page, name);
    await page.mouse.click(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2);
    if (goes) await waitGone(page, name);
  };
  await click('ConsentAccept');
  await click('WelcomeClose');
  await waitShown(page, 'PlayButton');
  const words = (await dump(page)).filter((n) => n.text).map((n) => n.text);
  check(words.includes('JOUER') && words.includes('Nouvelle partie'), `desktop: a French browser gets the game in French (${words.slice(0, 6)})`);

  // Online from the page's ?server=: the account and tickets come ahead of the game, which is ranked.
  for (let k = 0; k < 100 && tickets === 0; k++) await sleep(100);
  check(tickets > 0, 'desktop: the page signs in to the leaderboard and takes tickets ahead');
  await click('PlayButton');
  await waitBoard(page);
  const keys = { left: 'ArrowLeft', right: 'ArrowRight', up: 'ArrowUp', down: 'ArrowDown' };
  let moves = 0;
  for (const dir of ['left', 'up', 'right', 'down']) {
    if (await checkedMove(page, dir, (d) => page.keyboard.press(keys[d]))) moves++;
  }
  check(moves >= 2, `desktop: the arrow keys moved the board (${moves} moves)`);
  await shot(page, 'desktop.png');

  // To the end of the game, through the harness's keys.
  const number = (text) => parseInt(String(text).replace(/\D/g, ''), 10);
  for (let k = 0; k < 400; k++) {
    const nodes = await dump(page);
    if (shown(nodes, 'LostContainer').length) break;
    // A new largest tile may bring its milestone card first.
    if (shown(nodes, 'MilestoneClose').length) {
      await page.evaluate(() => window.tesk.run(['wait 0.6', 'click MilestoneClose', 'wait 0.6']));
      continue;
    }
    const dir = fillingMove(board(nodes));
    if (dir) await page.evaluate((d) => window.tesk.run(['key ' + d, 'wait 0.15']), dir);
    else await sleep(100);
  }
  await waitShown(page, 'LostContainer');
  // The game-over screen counts its score up to the board's.
  let final = NaN;
  let told = NaN;
  for (let k = 0; k < 50; k++) {
    const nodes = await dump(page);
    final = number(nodes.find((n) => n.name === 'ScorePanelValue').text);
    told = number((shown(nodes, 'LostScoreValue')[0] || {}).text);
    if (final === told) break;
    await sleep(100);
  }
  check(final > 0 && told === final, `desktop: the game ends on the game-over screen with its score (${told})`);

  // Share: the picture of the score reaches the share sheet as a PNG file.
  await click('LostShare', false);
  for (let k = 0; k < 50; k++) {
    if (await page.evaluate(() => window.teskShared.length)) break;
    await sleep(100);
  }
  const shared = await page.evaluate(() => window.teskShared);
  const png = [137, 80, 78, 71, 13, 10, 26, 10];
  check(shared.length === 1 && shared[0].type === 'image/png' && /\.png$/.test(shared[0].name) &&
        shared[0].size > 1000 && JSON.stringify(shared[0].head) === JSON.stringify(png),
        `desktop: sharing hands the share sheet a PNG picture (${JSON.stringify(shared)})`);

  // The finished game reaches the service, which replays and ranks it.
  let entries = [];
  for (let k = 0; k < 100 && entries.length === 0; k++) {
    const r = await fetchJson(leaderboard + '/v1/leaderboards/0?period=all&limit=10');
    entries = r.status === 200 ? r.body.entries : [];
    if (!entries.length) await sleep(100);
  }
  check(entries.length === 1 && entries[0].score === final && entries[0].rank === 1,
        `desktop: the game played in the page is on the server's leaderboard (${JSON.stringify(entries)})`);

  // And on the page's own Everyone board, its line marked as the player's.
  await click('LostHome');
  await click('StartLeaderboard', false);
  await click('LeaderboardEveryone', false);
  let row = null;
  for (let k = 0; k < 100 && !row; k++) {
    const nodes = await dump(page);
    const s = shown(nodes, 'LeaderboardRow0Score')[0];
    if (s && number(s.text) === final && shown(nodes, 'LeaderboardRow0Mine').length) row = s;
    else await sleep(100);
  }
  check(!!row, 'desktop: the page\'s Everyone board shows the game on the player\'s own line');
  const status = shown(await dump(page), 'LeaderboardStatus')[0];
  const clocks = await page.evaluate(() => [0, 60000, 120000].map((back) => {
    const d = new Date(Date.now() - back);
    return String(d.getHours()).padStart(2, '0') + ':' + String(d.getMinutes()).padStart(2, '0');
  }));
  check(!!status && clocks.some((c) => status.text === `Mis à jour à ${c}`),
        `desktop: the board's time reads in French on the player's clock ("${status && status.text}", ${clocks[0]})`);
  await shot(page, 'desktop-everyone.png');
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
  await musicReader(browser);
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

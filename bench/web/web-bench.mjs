// The web build's benchmark, beside the floor page (bench/web/Floor.cpp: the same toolchain and
// libraries, one line of text), in one run of headless Chromium:
//   transfer   gzip bytes of every file of the app as the server sends them, against the floor's
//   first      navigation to the first drawn frame (median of RUNS cold loads), against the floor's
//   play       navigation to PLAY usable on a returning start (a tap skips the intro), against the
//              floor's first frame
//   move       the longest animation frame gap during a move in the phone viewport, CPU slowed 4x;
//              beside it the same stretches on a bare WebGL canvas that draws in every frame
//              (floor/move.html: what the browser charges for showing a changed canvas); both as
//              headless Chromium composites (in software) and again compositing on SwiftShader
//              taken as the GPU, as a phone's browser does on its own
//   idle       animation frames asked for and main-thread task time over 20 s of an idle board,
//              against the floor standing as long; then as long again with the music turned off
//
//   node web-bench.mjs BASE_URL    (BASE_URL serves build/web: dist/ and floor/)
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.join(process.env.TESK_NODE_TOOLS || process.cwd(), 'node_modules', 'x.js'));
const puppeteer = require('puppeteer-core');

const base = process.argv[2];
const RUNS = Number(process.env.TESK_BENCH_RUNS || 5);
const IDLE_MS = Number(process.env.TESK_BENCH_IDLE_MS || 20000);
const app = base + 'dist/';
const floor = base + 'floor/';
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function transfer(root, files) {
  let total = 0;
  for (const f of files) {
    const r = await fetch(root + f, { headers: { 'Accept-Encoding': 'gzip' } });
    const body = Buffer.from(await r.arrayBuffer());
    // fetch undoes the gzip: the size sent is the header's.
    total += Number(r.headers.get('content-length')) || body.length;
  }
  return total;
}

function parseDump(text) {
  return text.split('\n').filter((l) => l.trim()).map((line) => {
    const m = / rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)$/.exec(line);
    return { depth: line.search(/\S/) / 2, name: line.trim().split(' ')[0],
             hidden: / scale=0\.00| alpha=0\.00/.test(line), rect: m ? m.slice(1).map(Number) : null };
  });
}
function shown(text, name) {
  const hiddenAt = [];
  for (const n of parseDump(text)) {
    hiddenAt.length = n.depth;
    const hidden = n.hidden || hiddenAt.some((h) => h);
    hiddenAt[n.depth] = hidden;
    if (n.name === name && !hidden && n.rect && n.rect[2] > 0) return n;
  }
  return null;
}
async function waitShown(page, name) {
  for (let i = 0; i < 400; i++) {
    const n = shown(await page.evaluate(() => window.tesk.dump()), name);
    if (n) return n;
    await sleep(25);
  }
  throw new Error(name + ' never showed');
}
async function tap(page, name) {
  const n = await waitShown(page, name);
  await page.touchscreen.tap(n.rect[0] + n.rect[2] / 2, n.rect[1] + n.rect[3] / 2);
}

// The gaps between the next 60 animation frames while act() runs (the first, from the start, left out).
async function frameGaps(page, act) {
  await page.evaluate(() => {
    window.benchGaps = [];
    let last = performance.now();
    const step = (t) => { window.benchGaps.push(t - last); last = t; if (window.benchGaps.length < 60) requestAnimationFrame(step); };
    requestAnimationFrame(step);
  });
  await act();
  await sleep(1500);
  // Slow frames stretch the 60 past the wait: all of them are counted.
  for (let i = 0; i < 100 && (await page.evaluate(() => window.benchGaps.length)) < 60; i++) await sleep(100);
  return (await page.evaluate(() => window.benchGaps)).slice(1);
}
const overs = (what, gaps) => ({ [what + 'WorstFrameMs']: Math.max(...gaps),
                                 [what + 'FramesOver33']: gaps.filter((g) => g > 33.4).length,
                                 [what + 'Frames']: gaps.length });

// Four moves on the board in page (one each way) with the CPU slowed 4x: the animation frame gaps.
async function moveGaps(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const grid = await waitShown(page, 'Grid');
  const gaps = [];
  for (const dir of [[-1, 0], [0, -1], [1, 0], [0, 1]]) {
    gaps.push(...(await frameGaps(page, async () => {
      const cx = grid.rect[0] + grid.rect[2] / 2;
      const cy = grid.rect[1] + grid.rect[3] / 2;
      await page.touchscreen.touchStart(cx, cy);
      for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(cx + dir[0] * 20 * i, cy + dir[1] * 20 * i);
      await page.touchscreen.touchEnd();
    })));
  }
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  return gaps;
}

// The move's floor: a bare WebGL canvas of the same size drawing one square in every frame of as many
// stretches, with the CPU slowed as much.
async function floorMoveGaps(page) {
  await page.setViewport(PHONE);
  await page.goto(floor + 'move.html');
  await page.waitForFunction(() => window.floorReady, { timeout: 20000 });
  await sleep(500);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const gaps = [];
  for (let i = 0; i < 4; i++) gaps.push(...(await frameGaps(page, () => page.evaluate(() => { window.floorMove(60); }))));
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  return gaps;
}

// A first start in a context of its own, through consent and welcome to the start screen.
async function welcomed(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await page.goto(app);
  await page.evaluate(() => window.tesk.ready);
  await tap(page, 'ConsentAccept');
  await sleep(800);
  await tap(page, 'WelcomeClose');
  await sleep(800);
  return { context, page };
}

// A first start to the board.
async function firstBoard(browser) {
  const { context, page } = await welcomed(browser);
  await tap(page, 'PlayButton');
  await waitShown(page, 'Grid');
  await sleep(1500);
  return { context, page };
}

async function firstFrame(browser, url, isApp) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await page.goto(url);
  const t = isApp
    ? await page.evaluate(async () => { await window.tesk.ready; return window.tesk.firstFrameAt; })
    : await page.waitForFunction(() => window.floorFirstFrame, { timeout: 20000 }).then((h) => h.jsonValue());
  await context.close();
  return t;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tesk-bench-'));
const launch = (more) => puppeteer.launch({
  executablePath: process.env.TESK_CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader', ...more],
});
// Headless Chromium on a machine without a GPU composites in software: each frame a WebGL canvas
// shows is read back whole to the page's thread, a cost a phone's browser, which composites on its
// GPU, never pays. The move is measured both ways: as headless Chromium stands, and with SwiftShader
// (the same CPU) taken as the GPU, the way a phone's browser hands a canvas to its compositor.
const GPU_COMPOSITING = ['--ignore-gpu-blocklist', '--enable-gpu-compositing', '--use-angle=swiftshader'];
let browser = await launch([]);
const out = {};
try {
  const appFiles = ['', 'page.js', 'manifest.webmanifest', 'tesk-music.js', 'tesk.js', 'tesk.wasm', 'tesk.worker.js',
                    'sw.js', 'icons/icon-192.png', 'icons/icon-512.png'];
  out.transferApp = await transfer(app, appFiles);
  out.transferFloor = await transfer(floor, ['', 'floor.js', 'floor.wasm', 'floor.worker.js']);

  const appFirst = [];
  const floorFirst = [];
  for (let i = 0; i < RUNS; i++) {
    floorFirst.push(await firstFrame(browser, floor, false));
    appFirst.push(await firstFrame(browser, app, true));
  }
  out.firstApp = median(appFirst);
  out.firstFloor = median(floorFirst);

  // A returning player: consent and welcome done once, then reloads to PLAY usable.
  const { context, page } = await welcomed(browser);
  await sleep(700);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const play = [];
  for (let i = 0; i < RUNS; i++) {
    await page.reload();
    await page.evaluate(() => window.tesk.ready);
    await page.touchscreen.tap(206, 300); // a tap skips the intro
    const n = await waitShown(page, 'PlayButton');
    // Usable: pressing it now opens the board.
    play.push(await page.evaluate(() => performance.now()));
    await page.touchscreen.tap(n.rect[0] + n.rect[2] / 2, n.rect[1] + n.rect[3] / 2);
    for (let k = 0; k < 200 && shown(await page.evaluate(() => window.tesk.dump()), 'PlayButton'); k++) await sleep(25);
  }
  out.playApp = median(play);

  await sleep(1500);
  Object.assign(out, overs('move', await moveGaps(page)));

  // Idle: the board at rest for IDLE_MS, against the floor page standing as long.
  const idle = async (p) => {
    const s = await p.createCDPSession();
    await s.send('Performance.enable');
    const pieces = () => p.evaluate(() => (window.Module && Module.teskSound ? Module.teskSound.pieces : 0));
    const pieces0 = await pieces();
    await p.evaluate(() => {
      window.benchRaf = 0;
      if (window.benchRafCounted) return;
      window.benchRafCounted = true;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => { window.benchRaf++; return raf(f); };
    });
    const m0 = Object.fromEntries((await s.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    await sleep(IDLE_MS);
    const m1 = Object.fromEntries((await s.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    // What the page's sound did meanwhile: its context's state at the end, the music's pieces sent,
    // and whether the music played from the audio thread's own reader.
    const sound = await p.evaluate(() => {
      const S = window.Module && Module.teskSound;
      if (!S || !S.context) return 'no context';
      const reading = S.channels.filter((c) => c && c.playing).length;
      return S.context.state + (S.streams ? `, ${reading} stream(s) read on the audio thread` : ', no audio-thread reader');
    }) + `, ${(await pieces()) - pieces0} music pieces`;
    return { taskMs: (m1.TaskDuration - m0.TaskDuration) * 1000, rafs: await p.evaluate(() => window.benchRaf), sound };
  };
  await sleep(2000);
  out.idleApp = await idle(page);
  // The same board with the music off (Settings), once the last sound has faded.
  await page.evaluate(() => window.tesk.run(['click BoardSettings', 'wait 1', 'click ToggleMusic', 'wait 0.5',
                                             'key escape']));
  await sleep(2000);
  out.idleQuiet = await idle(page);
  await context.close();
  const fctx = await browser.createBrowserContext();
  const fpage = await fctx.newPage();
  await fpage.setViewport(PHONE);
  await fpage.goto(floor);
  await fpage.waitForFunction(() => window.floorFirstFrame, { timeout: 20000 });
  out.idleFloor = await idle(fpage);
  Object.assign(out, overs('floorMove', await floorMoveGaps(fpage)));
  await fctx.close();

  await browser.close();
  browser = await launch(GPU_COMPOSITING);
  const board = await firstBoard(browser);
  Object.assign(out, overs('gpuMove', await moveGaps(board.page)));
  await board.context.close();
  const gctx = await browser.createBrowserContext();
  Object.assign(out, overs('gpuFloorMove', await floorMoveGaps(await gctx.newPage())));
  await gctx.close();
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

const r = (a, b) => (a / b).toFixed(2);
console.log(`transfer (gzip)        app ${(out.transferApp / 1e6).toFixed(2)} MB  floor ${(out.transferFloor / 1e6).toFixed(2)} MB  ratio ${r(out.transferApp, out.transferFloor)}  (goal <= 2.0 MB, <= 1.5)`);
console.log(`first frame (median)   app ${out.firstApp.toFixed(0)} ms  floor ${out.firstFloor.toFixed(0)} ms  ratio ${r(out.firstApp, out.firstFloor)}  (goal <= 1.5)`);
console.log(`PLAY usable, returning app ${out.playApp.toFixed(0)} ms  floor first frame ${out.firstFloor.toFixed(0)} ms  ratio ${r(out.playApp, out.firstFloor)}  (goal <= 2)`);
const move = (what) => `worst frame ${out[what + 'WorstFrameMs'].toFixed(1)} ms, ${out[what + 'FramesOver33']} of ${out[what + 'Frames']} frames over 33 ms`;
console.log(`move, CPU 4x slower    (goal: no frame over 33 ms; the floor: a bare WebGL canvas drawing in every frame)`);
console.log(`  software compositing app ${move('move')}   floor ${move('floorMove')}`);
console.log(`  GPU (SwiftShader)    app ${move('gpuMove')}   floor ${move('gpuFloorMove')}`);
console.log(`idle ${IDLE_MS / 1000} s              app ${out.idleApp.rafs} animation frames, ${out.idleApp.taskMs.toFixed(0)} ms main-thread tasks (sound: ${out.idleApp.sound})  floor ${out.idleFloor.rafs} frames, ${out.idleFloor.taskMs.toFixed(0)} ms`);
console.log(`idle ${IDLE_MS / 1000} s, music off   app ${out.idleQuiet.rafs} animation frames, ${out.idleQuiet.taskMs.toFixed(0)} ms main-thread tasks (sound: ${out.idleQuiet.sound})  floor ${out.idleFloor.rafs} frames, ${out.idleFloor.taskMs.toFixed(0)} ms`);
console.log(JSON.stringify(out));

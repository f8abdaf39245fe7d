// The page around the game: starts tesk.js, shows a plain message when it cannot run, turns the
// browser's back gesture into the back key, registers the service worker, names the online
// leaderboard of a test page, and offers window.tesk to scripts and tests:
//   tesk.ready       a promise, resolved when the first frame is drawn
//   tesk.dump()      the scene as text (the harness's dump, rects in CSS pixels of the page)
//   tesk.run(lines)  runs harness script lines (an array or one text), resolves when they are done
'use strict';

(function () {
  const message = document.getElementById('message');

  function showMessage(text) {
    message.textContent = text;
    message.style.display = 'flex';
  }

  let readyResolve;
  let readyReject;
  const ready = new Promise((resolve, reject) => { readyResolve = resolve; readyReject = reject; });
  const pending = new Map();
  let started = false;

  function fail(text) {
    showMessage(text);
    readyReject(new Error(text));
  }

  window.tesk = {
    ready,
    dump() {
      if (!started) throw new Error('Tesk has not started yet');
      return Module.ccall('tesk_dump', 'string', [], []);
    },
    run(lines) {
      if (!started) return Promise.reject(new Error('Tesk has not started yet'));
      const text = Array.isArray(lines) ? lines.join('\n') : String(lines);
      const id = Module.ccall('tesk_run', 'number', ['string'], [text]);
      if (id === 0) return Promise.reject(new Error(Module.ccall('tesk_message', 'string', [], [])));
      return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
    },
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Tesk needs a browser with WebAssembly. Please open it in an up-to-date browser.');
    return;
  }
  if (!self.crossOriginIsolated || typeof SharedArrayBuffer !== 'function') {
    fail('Tesk could not start: this page must be served with its isolation headers ' +
         '(Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy).');
    return;
  }

  // A page served from this machine (development, the browser test) may name its online
  // leaderboard for the visit, as TESK_SERVER does on the desktop: ?server=http://127.0.0.1:8080
  // (an address the game does not take is told in the log and the game plays offline). A page
  // served from anywhere else ignores it: a link must not be able to send a player's games, and the
  // game's sign-in to its own service, wherever the link's author likes.
  let server = new URLSearchParams(location.search).get('server') || '';
  if (server && !['localhost', '127.0.0.1', '[::1]'].includes(location.hostname)) {
    console.log('tesk: ?server= is taken only by a page served from this machine; playing as set');
    server = '';
  }

  window.Module = {
    teskServer: server,
    canvas: document.getElementById('canvas'),
    // Log lines go to the console as information; the game reports its own faults on screen.
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    onAbort: (what) => fail('Tesk stopped unexpectedly (' + what + '). Reload the page to play again.'),
    teskHost: {
      firstFrame() {
        window.tesk.firstFrameAt = performance.now();
        started = true;
        readyResolve();
      },
      scriptDone(id, ok, text) {
        const p = pending.get(id);
        if (!p) return;
        pending.delete(id);
        if (ok) p.resolve(); else p.reject(new Error(text));
      },
      quit() {
        showMessage('Thanks for playing. Reload the page to play again.');
      },
      // share(path, subject, text) is added by tesk-pre.js, which reaches the files.
    },
  };

  // The browser's back gesture is the game's back key: one history entry is kept in front.
  history.pushState({ tesk: true }, '');
  window.addEventListener('popstate', () => {
    history.pushState({ tesk: true }, '');
    if (started) Module.ccall('tesk_back', null, [], []);
  });

  // No pinch zoom, double-tap zoom or scrolling over the game.
  for (const type of ['gesturestart', 'dblclick']) document.addEventListener(type, (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => { if (e.touches.length > 1) e.preventDefault(); }, { passive: false });

  const script = document.createElement('script');
  script.src = 'tesk.js';
  script.onerror = () => fail('Tesk could not be loaded. Check the connection and reload the page.');
  document.body.appendChild(script);

  // The service worker fetches every file of the game once more to keep it: after the first
  // frame, so that its downloads do not hold back the page's own.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    ready.then(() => navigator.serviceWorker.register('sw.js').catch((e) => console.log('service worker: ' + e)),
               () => {});
  }
})();

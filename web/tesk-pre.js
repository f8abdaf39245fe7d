// Runs inside tesk.js before the game starts (linked with --pre-js, so FS and IDBFS are in reach).
// The data folder lives in IndexedDB: it is read in full before main, and every change the game
// makes to it (each store commit, each saved record) is written back as soon as the frame that
// made it has ended. A second tab of the game reads the saves but never writes them back, so it
// cannot overwrite the first tab's. What the player must know of the storage (the other tab, a
// write the browser refused) is told on the game's own notice card, in the player's language.
if (typeof document !== 'undefined' && typeof Module.teskHost === 'object') {
  const folder = '/home/web_user/.local/share/tesk';

  // Both round trips to the browser that the saves need are asked for as this script runs, while the
  // game's code is still arriving and compiling, instead of after it (where the first frame waited
  // for them): the lock that makes this tab the saves' owner, and the saves' database, opened as
  // IDBFS opens it (version, store and index), for IDBFS to use.
  // One tab at a time owns the saves; the lock is held for as long as the page lives. A reload's
  // page may ask before the page it replaces has let go, so it waits a moment for the lock; a
  // lock still held after that belongs to another tab.
  const lockAnswer = new Promise((resolve) => {
    if (!navigator.locks || !navigator.locks.request || typeof AbortController !== 'function') {
      resolve('owner');
      return;
    }
    const waited = new AbortController();
    const timer = setTimeout(() => waited.abort(), 1500);
    navigator.locks.request('tesk-saves', { signal: waited.signal }, () => {
      clearTimeout(timer);
      resolve('owner');
      return new Promise(() => {});
    }).catch((e) => resolve(e && e.name === 'AbortError' ? 'another tab' : 'owner'));
  });
  const earlyDb = { version: 21, store: 'FILE_DATA' };
  earlyDb.opened = new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(folder, earlyDb.version);
    } catch (e) {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const files = db.objectStoreNames.contains(earlyDb.store) ? request.transaction.objectStore(earlyDb.store)
                                                                  : db.createObjectStore(earlyDb.store);
      if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    // Anything but a connection at once (an error, an upgrade that another tab's connection holds
    // up) leaves the opening to IDBFS, as before; a connection that comes after that is let go.
    let given = false;
    const give = (db) => {
      given = true;
      resolve(db);
    };
    request.onsuccess = () => {
      if (given) request.result.close();
      else give(request.result);
    };
    request.onblocked = () => give(null);
    request.onerror = (e) => {
      e.preventDefault();
      give(null);
    };
  });

  // SDL's GL renderer compiles every shader it has as it starts and asks after each one whether it
  // compiled: each question waits for the browser's GPU process to compile it there and then, 18
  // waits before the first frame, most for shaders the game never draws with. Whether a program
  // links is asked before its first draw all the same, and a shader that does not compile does not
  // link: the compile's answer is taken as yes, and the GPU process compiles them while the game
  // builds its first frame.
  if (typeof WebGLRenderingContext === 'function') {
    const ask = WebGLRenderingContext.prototype.getShaderParameter;
    WebGLRenderingContext.prototype.getShaderParameter = function (shader, name) {
      return name === this.COMPILE_STATUS ? true : ask.call(this, shader, name);
    };
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The page's ?server= (page.js): the online leaderboard of this visit.
    if (Module.teskServer) ENV.TESK_SERVER = Module.teskServer;
    // The game's notices (static/Notices.cpp): told once the first frame is drawn, when the game
    // speaks the player's language and its card is there to show them.
    const Notice = { anotherTab: 1, refused: 2, savedAgain: 3, unreadable: 4 };
    let speaking = false;
    const waiting = [];
    const notice = (kind) => {
      if (speaking) Module._tesk_notice(kind);
      else if (!waiting.includes(kind)) waiting.push(kind);
    };
    const firstFrame = Module.teskHost.firstFrame;
    Module.teskHost.firstFrame = function () {
      speaking = true;
      for (const kind of waiting.splice(0)) Module._tesk_notice(kind);
      if (firstFrame) firstFrame.apply(this, arguments);
    };
    FS.mkdirTree(folder);
    const mount = FS.mount(IDBFS, {}, folder).mount;
    let owner = true;
    let dirty = false;
    let syncing = false;
    let failed = false;

    // IDBFS hears of a refused write only through a request that fails: a transaction the browser
    // aborts as it commits (a full storage does that) would leave its syncfs unanswered for good,
    // and the game would never save again nor say so. The write in flight hears of the abort here.
    let ending = null;
    if (typeof IDBDatabase === 'function') {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode) {
        const t = transaction.apply(this, arguments);
        const end = ending;
        if (end && mode === 'readwrite') {
          t.addEventListener('abort', () => end(t.error || new Error('the browser refused the write')));
        }
        return t;
      };
    }

    function flush() {
      if (!owner || syncing || !dirty) return;
      dirty = false;
      syncing = true;
      let over = false;
      const end = (err) => {
        if (over) return;
        over = true;
        ending = null;
        syncing = false;
        if (err) {
          dirty = true;
          if (!failed) {
            failed = true;
            notice(Notice.refused);
          }
          setTimeout(flush, 5000);
          return;
        }
        if (failed) {
          failed = false;
          notice(Notice.savedAgain);
        }
        if (dirty) setTimeout(flush, 0);
      };
      ending = end;
      // The mount's own round, not FS.syncfs: a round the abort above ended never reaches FS.syncfs's
      // count of rounds in flight, which would then warn on every later round.
      mount.type.syncfs(mount, false, end);
    }

    function changed() {
      if (dirty || !owner) return;
      dirty = true;
      setTimeout(flush, 0);
    }

    const inFolder = (path) => typeof path === 'string' && (path === folder || path.startsWith(folder + '/'));
    const onMount = (stream) => stream && stream.node && stream.node.mount === mount;
    const wrap = (name, touches) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        if (touches.apply(null, arguments)) changed();
        return result;
      };
    };
    wrap('write', (stream) => onMount(stream));
    wrap('ftruncate', (fd) => { const s = FS.getStream(fd); return onMount(s); });
    for (const name of ['truncate', 'unlink', 'rmdir', 'mkdir', 'symlink']) wrap(name, (path) => inFolder(path));
    wrap('rename', (from, to) => inFolder(from) || inFolder(to));

    // The game saves what is in play when the page goes to the background, where a phone may end
    // it, or away; then the files are written out. (A page that is going cannot count on a write it
    // starts then: the game in the page keeps every move as it is made.)
    const pause = (paused) => { if (speaking) Module._tesk_pause(paused ? 1 : 0); };
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState !== 'hidden') return pause(false);
      pause(true);
      flush();
    });
    window.addEventListener('pagehide', () => {
      pause(true);
      flush();
    });

    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});

    addRunDependency('tesk-store');
    Promise.all([lockAnswer, earlyDb.opened]).then(([answer, db]) => {
      if (answer === 'another tab') {
        owner = false;
        notice(Notice.anotherTab);
      }
      // The early connection serves only an IDBFS that opens the database the same way.
      if (db && IDBFS.DB_VERSION === earlyDb.version && IDBFS.DB_STORE_NAME === earlyDb.store && !IDBFS.dbs[folder]) {
        IDBFS.dbs[folder] = db;
      } else if (db) {
        db.close();
      }
      FS.syncfs(true, function (err) {
        if (err) {
          notice(Notice.unreadable);
          owner = false;
        }
        removeRunDependency('tesk-store');
      });
    });
  });

  // The share sheet: the picture through the Web Share API where the browser can share files,
  // else as a download.
  Module.teskHost.share = function (path, subject, text) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      return false;
    }
    const name = path.substring(path.lastIndexOf('/') + 1) || 'tesk.png';
    const blob = new Blob([bytes], { type: 'image/png' });
    const file = typeof File === 'function' ? new File([blob], name, { type: 'image/png' }) : null;
    const download = () => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    };
    if (file && navigator.canShare && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file], title: subject, text: text }).catch((e) => {
        if (!e || e.name !== 'AbortError') download();
      });
    } else {
      download();
    }
    return true;
  };
}

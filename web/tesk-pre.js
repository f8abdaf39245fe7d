// Runs inside tesk.js before the game starts (linked with --pre-js, so FS and IDBFS are in reach).
// The data folder lives in IndexedDB: it is read in full before main, and every change the game
// makes to it (each store commit, each saved record) is written back as soon as the frame that
// made it has ended. A second tab of the game reads the saves but never writes them back, so it
// cannot overwrite the first tab's; it says so on screen.
if (typeof document !== 'undefined' && typeof Module.teskHost === 'object') {
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The browser always has Web Audio: the game's look for a sound card or server does not apply.
    ENV.SDL_AUDIODRIVER = 'emscripten';
    const folder = '/home/web_user/.local/share/tesk';
    const notice = Module.teskNotice || function () {};
    FS.mkdirTree(folder);
    const mount = FS.mount(IDBFS, {}, folder).mount;
    let owner = true;
    let dirty = false;
    let syncing = false;
    let failed = false;

    function flush() {
      if (!owner || syncing || !dirty) return;
      dirty = false;
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) {
          dirty = true;
          if (!failed) {
            failed = true;
            notice('Your progress could not be saved in this browser (its storage is full or refused). ' +
                   'You can go on playing; free some space to keep it.', false);
          }
          setTimeout(flush, 5000);
          return;
        }
        if (failed) {
          failed = false;
          notice('Your progress is saved again.', false);
        }
        if (dirty) setTimeout(flush, 0);
      });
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

    // Written out before the page goes to the background, where a phone may end it.
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flush(); });
    window.addEventListener('pagehide', flush);

    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});

    addRunDependency('tesk-store');
    const load = () => FS.syncfs(true, function (err) {
      if (err) {
        notice('Your saved games could not be read in this browser; the game starts afresh and ' +
               'keeps nothing this time.', true);
        owner = false;
      }
      removeRunDependency('tesk-store');
    });
    // One tab at a time owns the saves; the lock is held for as long as the page lives.
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('tesk-saves', { ifAvailable: true }, (lock) => {
        if (!lock) {
          owner = false;
          notice('Tesk is already open in another tab or window. Play there: nothing you do here is saved.',
                 true);
          load();
          return undefined;
        }
        load();
        return new Promise(() => {});
      }).catch(() => load());
    } else {
      load();
    }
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

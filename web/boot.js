// Starts the game in the page: checks what the browser offers, installs the offline cache,
// keeps one tab playing, restores the saved progress from IndexedDB, and then hands the canvas
// to the program, which draws every frame itself.
'use strict';
(function () {
  const cover = document.getElementById('cover');
  const fill = document.getElementById('fill');
  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  const params = new URLSearchParams(location.search);
  const kAspect = 540 / 960;

  function say(text) { status.textContent = text; }
  function problem(text) {
    cover.hidden = false;
    cover.classList.add('problem');
    say(text);
  }
  function progress(fraction) { fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%'; }

  // What the page tells a test, and what a person can read in the console.
  const events = window.splashdownEvents = [];
  const startup = window.splashdownStartup = { marks: {}, firstFrameMs: null };
  const storage = window.splashdownStorage = { requested: 0, completed: 0, failed: 0 };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    problem('Splashdown needs WebAssembly, which this browser does not offer. A current Chrome, Firefox, Safari or Edge runs it.');
    return;
  }
  if (!window.indexedDB) {
    problem('Splashdown cannot keep your progress here: this browser gives the page no storage (a private window often does that). Open it in a normal window.');
    return;
  }

  // The canvas keeps the game's shape and fills the viewport on its long side. It is drawn in
  // device pixels, up to the game's own 1080 x 1920, so text stays crisp on dense screens.
  function fit() {
    const w = window.innerWidth, h = window.innerHeight;
    const cssW = Math.floor(Math.min(w, h * kAspect)), cssH = Math.floor(cssW / kAspect);
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    const scale = Math.min(window.devicePixelRatio || 1, 1920 / cssH);
    if (window.Module && Module._splashdown_resize) Module._splashdown_resize(Math.round(cssW * scale), Math.round(cssH * scale));
  }
  fit();
  window.addEventListener('resize', fit);

  async function serviceWorker() {
    if (!('serviceWorker' in navigator)) return false;
    try {
      await navigator.serviceWorker.register('sw.js');
    } catch (e) {
      console.warn('Splashdown: no offline copy (' + e.message + ')');
      return false;
    }
    // Threads need a cross-origin isolated page. A server that does not send the headers is
    // covered by the service worker, which adds them: reload once it controls the page.
    if (!self.crossOriginIsolated && !sessionStorage.getItem('splashdown-isolation-reload')) {
      await navigator.serviceWorker.ready;
      sessionStorage.setItem('splashdown-isolation-reload', '1');
      if (!navigator.serviceWorker.controller)
        await new Promise(resolve => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
      location.reload();
      return true;
    }
    return false;
  }

  // One tab plays: a second one would write an older copy of the progress over the first's.
  function oneTab(start) {
    if (!navigator.locks) return start();
    navigator.locks.request('splashdown-progress', { ifAvailable: true }, lock => {
      if (!lock) {
        problem('Splashdown is already open in another tab. Play there, or close it and reload this page.');
        return;
      }
      start();
      return new Promise(() => {}); // held for the page's life
    });
  }

  function argumentsFromUrl() {
    const args = ['--data-dir', '/data'];
    const flag = (name, ...option) => { if (params.has(name) && params.get(name) !== '0') args.push(...option); };
    const value = (name, option) => { if (params.get(name)) args.push(option, params.get(name)); };
    flag('autoplay', '--autoplay');
    flag('fixed', '--fixed-step');
    flag('offline', '--offline');
    value('seed', '--seed');
    value('lang', '--lang');
    value('scene', '--scene');
    value('ads', '--ads');
    value('control', '--control-scheme');
    value('settings-url', '--settings-url');
    value('log-level', '--log-level');
    if (params.has('events')) args.push('--analytics-out', '/dev/stdout');
    if (params.get('script')) args.push('--input', '/input/pointer-script.txt');
    flag('record', '--record', '/record.rec');
    return args;
  }

  function onPrint(line) {
    if (line.startsWith('{') && params.has('events')) {
      try {
        const event = JSON.parse(line);
        events.push(event);
        window.dispatchEvent(new CustomEvent('splashdown-analytics', { detail: event }));
        return;
      } catch (e) { /* not an event line: printed below */ }
    }
    console.log(line);
  }

  function onPrintErr(line) {
    // The start-up probe's lines: stamps on the page's clock (ms since navigation).
    let m = /^startup-mark (\S+) (\d+)$/.exec(line);
    if (m) { startup.marks[m[1]] = Number(m[2]) / 1e6; return; }
    m = /^first-frame-at-ns (\d+)$/.exec(line);
    if (m) {
      startup.firstFrameMs = Number(m[1]) / 1e6;
      cover.hidden = true;
      window.dispatchEvent(new Event('splashdown-first-frame'));
      return;
    }
    if (/\[error\]/.test(line)) console.error(line);
    else if (/\[warn/.test(line)) console.warn(line);
    else console.log(line);
  }

  let syncing = false, again = false;
  function sync() {
    syncing = true;
    const upTo = storage.requested;
    Module.FS.syncfs(false, err => {
      syncing = false;
      if (err) {
        storage.failed++;
        console.warn('Splashdown: progress could not be written to the browser storage (' + err + ')');
      } else {
        storage.completed = upTo;
      }
      if (again) { again = false; sync(); }
    });
  }
  function requestSync() {
    storage.requested++;
    if (syncing) again = true;
    else sync();
  }

  function unlockAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }

  function start() {
    say('Loading…');
    let totalDeps = 0;
    window.Module = {
      canvas,
      arguments: [],
      print: onPrint,
      printErr: onPrintErr,
      persistStorage: requestSync,
      setStatus(text) {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m) progress(Number(m[1]) / Number(m[2]));
      },
      monitorRunDependencies(left) {
        totalDeps = Math.max(totalDeps, left);
        if (totalDeps && left === 0) progress(1);
      },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir('/data');
        FS.mount(FS.filesystems.IDBFS, {}, '/data');
        Module.addRunDependency('saved-progress');
        FS.syncfs(true, err => {
          if (err) console.warn('Splashdown: the saved progress could not be read (' + err + '); starting from it is not possible, a new one starts');
          Module.removeRunDependency('saved-progress');
        });
        Module.ENV.SPLASHDOWN_STARTUP_PROBE = '1';
        if (params.get('script')) {
          Module.addRunDependency('pointer-script');
          fetch(params.get('script')).then(r => {
            if (!r.ok) throw new Error('HTTP ' + r.status);
            return r.text();
          }).then(text => {
            FS.mkdir('/input');
            FS.writeFile('/input/pointer-script.txt', text);
          }).catch(e => console.warn('Splashdown: the pointer script could not be loaded (' + e.message + ')'))
            .finally(() => Module.removeRunDependency('pointer-script'));
        }
      }],
      onRuntimeInitialized() {
        say('');
        Module.callMain(argumentsFromUrl());
        fit();
        window.dispatchEvent(new Event('resize'));
      },
      onAbort(what) { problem('Splashdown stopped: ' + what + '. Reload the page to play on; your progress is kept.'); },
    };
    document.addEventListener('visibilitychange', () => {
      if (Module._splashdown_visibility) Module._splashdown_visibility(document.hidden ? 1 : 0);
    });
    window.addEventListener('pagehide', () => { if (Module._splashdown_visibility) Module._splashdown_visibility(1); });
    for (const type of ['pointerdown', 'keydown', 'touchend'])
      window.addEventListener(type, unlockAudio, { passive: true });
    // The analytics queue and anything else written between flushes.
    setInterval(() => { if (Module.FS && !syncing) requestSync(); }, 5000);
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});

    const script = document.createElement('script');
    script.src = 'splashdown.js';
    script.onerror = () => problem('Splashdown could not be loaded. Check the connection and reload the page.');
    document.body.appendChild(script);
  }

  // Already isolated (the server sent the headers): the offline copy installs beside the start.
  const worker = serviceWorker();
  (self.crossOriginIsolated ? Promise.resolve(false) : worker).then(reloading => {
    if (reloading) return;
    if (!self.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
      problem('This browser does not let the page run Splashdown\'s threads (it needs a cross-origin isolated page). A current Chrome, Firefox, Safari or Edge runs it.');
      return;
    }
    oneTab(start);
  });
})();

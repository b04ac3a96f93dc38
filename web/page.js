// The page around the game: checks what the browser can do, shows the download's progress, keeps
// the browser's own touch gestures off the game and starts looproom.js.
(function () {
  'use strict';
  const cover = document.getElementById('cover');
  const fill = document.getElementById('fill');
  const bar = document.getElementById('bar');
  const status = document.getElementById('status');
  const looproom = window.looproom = { ready: false, errors: [], timings: {}, packs: {} };
  const pack = document.getElementById('pack');
  const packText = document.getElementById('pack-text');
  const packRetry = document.getElementById('pack-retry');
  const packBack = document.getElementById('pack-back');

  function fail(message) {
    looproom.errors.push(message);
    status.textContent = message;
    status.className = 'error';
    bar.style.display = 'none';
    cover.classList.remove('gone');
  }
  function progress(fraction) {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = pct + '%';
    bar.setAttribute('aria-valuenow', String(pct));
  }

  function missing() {
    if (typeof WebAssembly !== 'object') return 'This browser cannot run WebAssembly, which Looproom needs. Please try a current Chrome, Firefox, Safari or Edge.';
    if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated)
      return 'This page was served without cross-origin isolation, which Looproom needs for its threads (serve it with bash scripts/web.sh serve).';
    return '';
  }
  // What this visit downloads, as the build counted it (scripts/web_offline.py), asked for before
  // anything else so the download starts at once.
  const build = fetch('build.json').then(function (r) { return r.ok ? r.json() : null; }).catch(function () { return null; });
  const why = missing();
  if (why) { fail(why); return; }

  // The browser's gestures stay off the game: no pinch or double-tap zoom, no pull-to-refresh.
  const stop = function (e) { e.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  let total = 0, loadingText = 'Loading…';
  build.then(function (b) {
    const files = b && b.load && b.load[art];
    if (!files) return;
    const bytes = files.reduce(function (sum, name) { return sum + (b.bytes[name] || 0); }, 0);
    looproom.downloadBytes = bytes;
    loadingText = 'Loading ' + (bytes / 1048576).toFixed(bytes < 10485760 ? 1 : 0) + ' MB…';
    if (!looproom.ready && status.className !== 'error' && /^Loading/.test(status.textContent)) status.textContent = loadingText;
  });
  window.Module = {
    canvas: document.getElementById('canvas'),
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the game's files arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) {
        progress(Number(m[1]) / Number(m[2]));
        status.textContent = loadingText;
      } else if (text) {
        status.textContent = text.replace(/\.\.\.$/, '…');
      }
    },
    monitorRunDependencies: function (left) {
      total = Math.max(total, left);
      if (total && left === 0) { progress(1); status.textContent = 'Starting…'; }
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) { fail('Looproom stopped: ' + what); },
    lrFirstFrame: function () { cover.classList.add('gone'); keep([art, art.replace(/\.js$/, '.data')]); soundCheck(1500); },
    // A level whose content is still on its way (ContentPacksBrowser.js): a note while it comes,
    // and on a failure the reason with a retry, or back to where the player was.
    lrPackState: function (name, state, why, retry, giveUp) {
      looproom.packs[name] = state;
      pack.className = state === 'done' ? '' : state === 'failed' ? 'shown failed' : 'shown';
      packText.textContent = state === 'failed'
        ? (navigator.onLine ? 'This level could not be downloaded (' + why + ').' : 'This level needs the internet to download.') +
          ' Please check the connection.'
        : 'Loading the level…';
      packRetry.onclick = retry || null;
      if (state === 'failed' && retry && !navigator.onLine) window.addEventListener('online', retry, { once: true });
      packBack.onclick = giveUp || null;
    },
    lrFailed: function (message) { fail('Looproom could not start: ' + message); },
    lrStarted: started,
    lrQuit: quit,
    lrBackSteps: backSteps,
    lrOwnHash: ownHashChange,
    lrSaved: saved,
    lrKeep: keep,
    lrAudioBegin: audioBegin,
    lrAudioEnd: audioEnd,
    lrTextField: textField,
    // Services settings laid over the game's own, as a native run's --services file: only a script
    // that runs before this one can set them (the browser test points remote configuration at
    // its own list this way).
    lrServices: window.looproomServices,
  };
  window.addEventListener('error', function (e) { looproom.errors.push(String(e.message || e)); });

  // --- installed and offline: the service worker (sw.js) answers later visits from its caches ---
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').then(function (reg) { looproom.worker = reg; },
      function (e) { console.warn('looproom: no offline copy: ' + e); });
  }
  // Files fetched before the worker took the page (the art package, level packs) are kept as well.
  function keep(names) {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.ready.then(function (reg) {
      if (reg.active) reg.active.postMessage({ keep: [].concat(names) });
    });
  }
  // Browsers may clear a site's data after a while without a visit: once there is progress to lose
  // (a save after the player did something), ask to keep it. A refusal changes nothing.
  let touched = false, askedToKeep = false;
  function saved() {
    if (!touched || askedToKeep || !(navigator.storage && navigator.storage.persist)) return;
    askedToKeep = true;
    navigator.storage.persist().then(function (granted) { looproom.persisted = granted; }, function () {});
  }
  // The install prompt, for a button of the page's or the browser's own menu.
  window.addEventListener('beforeinstallprompt', function (e) { looproom.installPrompt = e; });
  window.addEventListener('appinstalled', function () { looproom.installed = true; });

  // --- sound: the mixer's thread feeds an AudioWorklet (src/platform/audio/WorkletOutput.h) ---
  const audio = looproom.audio = { ctx: null, node: null, header: null };
  const soundNote = document.getElementById('sound');
  function audioBegin(memory, ring, capacity, rate) {
    let ctx;
    try { ctx = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' }); } catch (e) { return 0; }
    audio.ctx = ctx;
    audio.header = new Int32Array(memory.buffer, ring, 8);
    ctx.onstatechange = soundCheck;
    ctx.audioWorklet.addModule('mixer-worklet.js').then(function () {
      audio.node = new AudioWorkletNode(ctx, 'looproom-mixer', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { memory: memory, ring: ring, capacity: capacity, start: 1024 },
      });
      audio.node.connect(ctx.destination);
    }, function (e) { console.warn('looproom: the sound could not start: ' + e); });
    return 1;
  }
  function audioEnd() {
    if (audio.ctx) audio.ctx.close();
    audio.ctx = audio.node = null;
  }
  // Counters of the ring, for tests and the curious: frames written and read, frames the worklet
  // found missing, the mixer's clock.
  audio.stats = function () {
    const h = audio.header;
    return h ? { written: Atomics.load(h, 0), read: Atomics.load(h, 1), missing: Atomics.load(h, 2), clock: Atomics.load(h, 4),
      state: audio.ctx ? audio.ctx.state : 'none', seconds: audio.ctx ? audio.ctx.currentTime : 0 } : null;
  };
  function soundOn() {
    touched = true;
    if (audio.ctx && audio.ctx.state === 'suspended' && document.visibilityState === 'visible') audio.ctx.resume().then(soundCheck, soundCheck);
  }
  // Says so while the browser keeps the sound off, once it had a chance to let it play.
  let noteTimer = 0;
  function soundCheck(after) {
    clearTimeout(noteTimer);
    const off = function () { return audio.ctx && audio.ctx.state !== 'running' && audio.ctx.state !== 'closed' && document.visibilityState === 'visible'; };
    if (!off()) { soundNote.classList.remove('shown'); return; }
    noteTimer = setTimeout(function () { soundNote.classList.toggle('shown', off()); }, typeof after === 'number' ? after : 600);
  }
  for (const type of ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'])
    window.addEventListener(type, soundOn, { capture: true });
  // In the background or behind a locked screen the sound sleeps; back in front it comes back at
  // once where the browser allows, else on the next touch. The mix keeps to the clock meanwhile.
  function wake() {
    if (!audio.ctx) return;
    if (document.visibilityState === 'hidden') { audio.ctx.suspend(); soundCheck(); return; }
    audio.ctx.resume().then(soundCheck, soundCheck);
    soundCheck();
  }
  document.addEventListener('visibilitychange', wake);
  window.addEventListener('pageshow', function (e) { if (e.persisted) wake(); });

  // --- typing: a field of the page's under the game's own, for the on-screen keyboard ---
  const field = document.getElementById('typing');
  let fieldText = '';
  const typing = [];  // what the field changed, handed to the game a step a frame (a key shows once a frame)
  function textField(on, x, y, w, h) {
    if (!on) { field.classList.remove('shown'); field.blur(); return; }
    const canvas = Module.canvas, box = canvas.getBoundingClientRect(), k = box.width / canvas.width;
    Object.assign(field.style, { left: box.left + x * k + 'px', top: box.top + y * k + 'px', width: w * k + 'px', height: h * k + 'px' });
    field.value = fieldText = '';
    field.classList.add('shown');
    field.focus({ preventScroll: true });
  }
  function typeNext() {
    const step = typing.shift();
    if (step !== undefined) {
      if (typeof step === 'number') looproom.key(step);
      else looproom.type(step);
    }
    if (typing.length) requestAnimationFrame(typeNext);
  }
  function queue(step) {
    typing.push(step);
    if (typing.length === 1) requestAnimationFrame(typeNext);
  }
  field.addEventListener('input', function () {
    // Whatever the edit, the game's name goes back to the common start, then on with the rest.
    const now = Array.from(field.value), was = Array.from(fieldText);
    let same = 0;
    while (same < now.length && same < was.length && now[same] === was[same]) same++;
    for (let i = same; i < was.length; i++) queue(1);
    if (same < now.length) queue(now.slice(same).join(''));
    fieldText = field.value;
  });
  // The field's keys are its own: the game hears them through the field, not twice.
  for (const type of ['keydown', 'keypress', 'keyup']) {
    window.addEventListener(type, function (e) {
      if (e.target !== field) return;
      e.stopImmediatePropagation();
      if (type !== 'keydown') return;
      if (e.key === 'Enter') { e.preventDefault(); queue(2); }
      else if (e.key === 'Escape') { e.preventDefault(); queue(0); }
    }, true);
  }

  // --- the browser's back: one history entry a step the back key can take (the screen and the
  // popups in front of it), so browser back and the back gesture are the back key; Quit leaves ---
  // Entries carry their place: 0 the page's own, 1 the game's first step, and so on. `at` is the one
  // shown, `steps` what the game said last.
  let steps = 0, at = 0, moving = false, leaving = false, recheck = 0;
  // The fragment last taken as a link, and one an entry of the page's own brought back: each entry
  // keeps the address it was made at, a mix link's fragment included, and showing it again is no
  // new link.
  let hashSeen = location.hash, ownHash = null;
  function ownHashChange() {
    const own = ownHash !== null && location.hash === ownHash;
    ownHash = null;
    hashSeen = location.hash;
    return own;
  }
  const placeOf = function (state) { return state && typeof state.looproom === 'number' ? state.looproom : -1; };
  function started() {
    history.replaceState({ looproom: 0 }, '');
    window.addEventListener('popstate', popped);
    follow();
  }
  function backSteps(n) {
    steps = n;
    clearTimeout(recheck);
    follow();
  }
  // One entry above the page's own for each step: new ones pushed, those the game left gone back over.
  function follow() {
    if (leaving || moving) return;
    const want = steps + 1;
    while (at < want) history.pushState({ looproom: ++at }, '');
    if (at > want) { moving = true; history.go(want - at); }
  }
  function popped(e) {
    const to = placeOf(e.state);
    // A mix link's fragment makes entries of its own (no place): moving between those is the link's.
    if (to < 0 || leaving) return;
    if (location.hash !== hashSeen) ownHash = location.hash;
    const was = at;
    at = to;
    if (moving) { moving = false; follow(); return; }
    if (to > was) { moving = true; history.go(was - to); return; }  // forward: the game has no way there
    if (to === was) return;
    looproom.back();
    // The game says where the press led; a press that changed nothing (during a fade, a popup that
    // cannot be dismissed) gets its entry back.
    clearTimeout(recheck);
    recheck = setTimeout(follow, 1500);
  }
  const leaveNote = document.getElementById('leave');
  function quit() {
    // Back to the page before the game when there is one; a window of its own may close.
    leaving = true;
    if (history.length > at + 1) history.go(-(at + 1));
    else window.close();
    setTimeout(function () {
      if (document.visibilityState === 'hidden') return;
      leaving = false;
      leaveNote.classList.add('shown');
      setTimeout(function () { leaveNote.classList.remove('shown'); }, 4000);
    }, 500);
  }
  // The art baked for this screen: the game is drawn for 1080x1920 (either way round) and the
  // canvas is the whole window; from about 0.6 of that size on, the full-size art (BAKED_ART.md).
  const dpr = window.devicePixelRatio || 1;
  const longSide = Math.max(window.innerWidth, window.innerHeight) * dpr, shortSide = Math.min(window.innerWidth, window.innerHeight) * dpr;
  // Each package is named by its content (scripts/web_offline.py writes the names in).
  const ART = /*ART*/{ "small": "art-small.js", "large": "art-large.js" }/*ART*/;
  const artSize = Math.max(shortSide / 1080, longSide / 1920) > 0.595 ? 'large' : 'small';
  const art = ART[artSize];
  looproom.art = art;
  window.Module.lrArtSize = artSize;
  for (const src of [art, 'looproom.js']) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;  // in this order: the art registers its download before the game starts
    script.onerror = function () { fail('The game could not be downloaded. Please check the connection and reload.'); };
    document.body.appendChild(script);
  }
  // WebGL last: making a context takes a while (more on a slow phone), and the downloads are on
  // their way meanwhile. Without it the game does not start.
  const probe = document.createElement('canvas');
  const gl = probe.getContext('webgl2') || probe.getContext('webgl');
  if (!gl) {
    window.Module.noInitialRun = true;
    fail('WebGL is turned off or not available in this browser, and Looproom draws with it. Please turn on hardware acceleration or try another browser.');
  } else {
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
  }
})();

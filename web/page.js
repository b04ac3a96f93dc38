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
    const probe = document.createElement('canvas');
    if (!(probe.getContext('webgl2') || probe.getContext('webgl')))
      return 'WebGL is turned off or not available in this browser, and Looproom draws with it. Please turn on hardware acceleration or try another browser.';
    if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated)
      return 'This page was served without cross-origin isolation, which Looproom needs for its threads (serve it with bash scripts/web.sh serve).';
    return '';
  }
  const why = missing();
  if (why) { fail(why); return; }

  // The browser's gestures stay off the game: no pinch or double-tap zoom, no pull-to-refresh.
  const stop = function (e) { e.preventDefault(); };
  document.addEventListener('touchmove', stop, { passive: false });
  document.addEventListener('gesturestart', stop, { passive: false });
  document.addEventListener('dblclick', stop, { passive: false });
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  let total = 0;
  window.Module = {
    canvas: document.getElementById('canvas'),
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the game's files arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) {
        progress(Number(m[1]) / Number(m[2]));
        status.textContent = 'Loading ' + Math.round(Number(m[2]) / 1048576) + ' MB…';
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
    lrFirstFrame: function () { cover.classList.add('gone'); },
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
    // Services settings laid over the game's own, as a native run's --services file: only a script
    // that runs before this one can set them (the browser test points remote configuration at
    // its own list this way).
    lrServices: window.looproomServices,
  };
  window.addEventListener('error', function (e) { looproom.errors.push(String(e.message || e)); });
  // The art baked for this screen: the canvas is the page's height, at most 9:16 wide, and the
  // game is drawn for 1080x1920; from about 0.6 of that size on, the full-size art (BAKED_ART.md).
  const h = window.innerHeight, w = Math.min(window.innerWidth, h * 9 / 16), dpr = window.devicePixelRatio || 1;
  const art = Math.max(w * dpr / 1080, h * dpr / 1920) > 0.595 ? 'art-large.js' : 'art-small.js';
  looproom.art = art;
  window.Module.lrArtSize = art === 'art-large.js' ? 'large' : 'small';
  for (const src of [art, 'looproom.js']) {
    const script = document.createElement('script');
    script.src = src;
    script.async = false;  // in this order: the art registers its download before the game starts
    script.onerror = function () { fail('The game could not be downloaded. Please check the connection and reload.'); };
    document.body.appendChild(script);
  }
})();

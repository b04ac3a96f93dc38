// The page's half of ContentPacks: packs.json (made with the page) lists each pack's file, one per
// art size, and where each of its files lies in it; a pack is fetched once, its files written into
// the page's file system, and the answer goes back to the game. The file names carry a hash of
// their content, so the browser's cache serves a later visit without asking.
mergeInto(LibraryManager.library, {
  $lrPacks: {
    list: null,  // promise of packs.json
    loads: {},   // pack name -> promise, dropped again on failure so a retry fetches afresh
    // Packs fetched ahead of need come one at a time, and only while no player waits for one, so
    // the level wanted now has the connection to itself.
    queue: [],
    busy: false,
    waiting: 0,

    pump: function () {
      if (lrPacks.busy || lrPacks.waiting > 0 || lrPacks.queue.length === 0) return;
      const job = lrPacks.queue.shift();
      lrPacks.busy = true;
      lrPacks.load(job.name).then(job.ok, job.failed).then(function () {
        lrPacks.busy = false;
        lrPacks.pump();
      });
    },

    manifest: function () {
      if (!lrPacks.list) {
        lrPacks.list = fetch('packs.json').then(function (r) {
          if (!r.ok) throw new Error('packs.json: HTTP ' + r.status);
          return r.json();
        });
        lrPacks.list.catch(function () { lrPacks.list = null; });
      }
      return lrPacks.list;
    },

    load: function (name) {
      if (lrPacks.loads[name]) return lrPacks.loads[name];
      const p = lrPacks.manifest().then(function (all) {
        const variants = all[name];
        if (!variants) return;  // not a pack here: its files came with the page
        const pack = variants[Module.lrArtSize] || variants[Object.keys(variants)[0]];
        return fetch(pack.url).then(function (r) {
          if (!r.ok) throw new Error(pack.url + ': HTTP ' + r.status);
          return r.arrayBuffer();
        }).then(function (data) {
          if (data.byteLength !== pack.bytes)
            throw new Error(pack.url + ': ' + data.byteLength + ' bytes arrived, ' + pack.bytes + ' expected');
          for (const f of pack.files) {
            FS.mkdirTree(f[0].substring(0, f[0].lastIndexOf('/')));
            FS.writeFile(f[0], new Uint8Array(data, f[1], f[2] - f[1]));
          }
          if (Module.lrKeep) Module.lrKeep(pack.url);  // for a visit without the internet
        });
      });
      lrPacks.loads[name] = p;
      p.catch(function () { delete lrPacks.loads[name]; });
      return p;
    },
  },

  lr_pack_fetch__deps: ['$lrPacks', 'malloc', 'free'],
  lr_pack_fetch: function (token, namePtr, wanted) {
    const name = UTF8ToString(namePtr);
    const answer = function (ok, why) {
      const n = stringToNewUTF8(name), w = stringToNewUTF8(why || '');
      _lr_pack_done(token, n, ok ? 1 : 0, w);
      _free(n);
      _free(w);
    };
    // The page shows a player who waits what is happening (Module.lrPackState), and on a failure
    // offers to try again or to give up, which is when the game hears of it.
    const show = function (state, why, retry, giveUp) {
      if (wanted && Module.lrPackState) Module.lrPackState(name, state, why, retry, giveUp);
    };
    if (Module.lrPacksInPlace) {  // a run in a worker: its host put every pack in place
      answer(true);
      return;
    }
    const failed = function (e) {
      const why = String((e && e.message) || e);
      err('content pack ' + name + ': ' + why);
      if (wanted && Module.lrPackState) show('failed', why, attempt, function () { show('done'); answer(false, why); });
      else answer(false, why);
    };
    const attempt = function () {
      if (!wanted) {
        lrPacks.queue.push({ name: name, ok: function () { answer(true); }, failed: failed });
        lrPacks.pump();
        return;
      }
      show('loading');
      lrPacks.waiting++;
      const settled = function () { lrPacks.waiting--; lrPacks.pump(); };
      lrPacks.load(name).then(function () {
        settled();
        show('done');
        answer(true);
      }, function (e) {
        settled();
        failed(e);
      });
    };
    attempt();
  },
});

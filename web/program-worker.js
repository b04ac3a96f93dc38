// The game's module run as a command in a Web Worker (ChildProcessBrowser.cpp): the page sends the
// arguments and the files they name; the worker sends back standard output and error line by line
// and, at the end, the exit code with the files the run made.
'use strict';
self.onmessage = function (e) {
  const job = e.data;
  self.onmessage = null;  // one run a worker
  self.Module = {
    arguments: job.args,
    // The module's threads load the game's script, not this one.
    mainScriptUrlOrBlob: 'looproom.js',
    print: function (line) { postMessage({ type: 'out', line: line }); },
    printErr: function (line) { postMessage({ type: 'err', line: line }); },
    preRun: [function () {
      const folderOf = function (p) { return p.substring(0, p.lastIndexOf('/')) || '/'; };
      for (const f of job.files) {
        Module.FS.mkdirTree(folderOf(f.path));
        Module.FS.writeFile(f.path, f.bytes);
      }
      // The folders the run is to write into, as on the page.
      for (const p of job.outputs) Module.FS.mkdirTree(folderOf(p));
      // A run counts its frames and cannot wait for a level's content: every level's pack is put
      // in place before it starts (the page has fetched them already, so the cache answers).
      Module.addRunDependency('level packs');
      const get = function (url, as) {
        return fetch(url).then(function (r) {
          if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
          return r[as]();
        });
      };
      get('packs.json', 'json').then(function (all) {
        return Promise.all(Object.keys(all).map(function (name) {
          const pack = all[name].small || all[name][Object.keys(all[name])[0]];
          return get(pack.url, 'arrayBuffer').then(function (data) {
            for (const f of pack.files) {
              Module.FS.mkdirTree(folderOf(f[0]));
              Module.FS.writeFile(f[0], new Uint8Array(data, f[1], f[2] - f[1]));
            }
          });
        }));
      }).then(function () {
        Module.lrPacksInPlace = true;
        Module.removeRunDependency('level packs');
      }, function (e) {
        postMessage({ type: 'err', line: 'looproom: the levels could not be downloaded: ' + e.message });
        postMessage({ type: 'exit', code: -1, files: [] });
      });
    }],
    lrProgramExit: function (code) {
      const files = [];
      for (const path of job.outputs) {
        if (!Module.FS.analyzePath(path).exists) continue;
        const bytes = Module.FS.readFile(path);
        Module.FS.unlink(path);
        files.push({ path: path, bytes: bytes.buffer });
      }
      postMessage({ type: 'exit', code: code, files: files }, files.map(function (f) { return f.bytes; }));
    },
    onAbort: function (what) {
      postMessage({ type: 'err', line: 'looproom: the run stopped: ' + what });
      postMessage({ type: 'exit', code: -1, files: [] });
    },
  };
  // The smaller art: a render draws at most the video's frames. Named by its content
  // (scripts/web_offline.py writes the names in).
  const ART = /*ART*/{ "small": "art-small.js", "large": "art-large.js" }/*ART*/;
  importScripts(ART.small, 'looproom.js');
};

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
  // The smaller art: a render draws at most the video's frames.
  importScripts('art-small.js', 'looproom.js');
};

// The page's half of the browser's VideoDecoder (VideoDecoderBrowser.cpp). Each video is an
// offscreen, muted <video> playing the file's bytes from a Blob URL; each picture it presents is
// drawn into a canvas of the video's size and read into the game's buffer. Reading a picture back
// from the browser's decoder costs 10-20 ms for 640x360 with software drawing, so a worker does it
// on a VideoFrame of the picture (a frame later); where there are no VideoFrames or workers, the
// main thread does it. Everything else is on the main thread, and nothing here blocks: the game
// polls a video's state every frame, and a probe's answer calls back into the game from the page's
// event loop, between two frames.
mergeInto(LibraryManager.library, {
  $lrVideo: {
    players: {},

    // The element for a file's bytes. The bytes are copied: a Blob cannot take shared memory.
    element: function (ptr, length) {
      const bytes = HEAPU8.slice(ptr, ptr + length);
      // The container from its first bytes (Safari wants a type; Chrome sniffs anyway).
      let type = '';
      if (length >= 8 && String.fromCharCode(bytes[4], bytes[5], bytes[6], bytes[7]) === 'ftyp') type = 'video/mp4';
      else if (length >= 4 && bytes[0] === 0x1a && bytes[1] === 0x45 && bytes[2] === 0xdf && bytes[3] === 0xa3) type = 'video/webm';
      const video = document.createElement('video');
      video.muted = true;  // the game's videos play without sound, and muted ones may start unasked
      video.defaultMuted = true;
      video.playsInline = true;
      video.preload = 'auto';
      const url = URL.createObjectURL(new Blob([bytes], { type: type }));
      video.src = url;
      return { video: video, url: url };
    },

    release: function (e) {
      if (!e.url) return;
      e.video.pause();
      e.video.removeAttribute('src');
      e.video.load();  // lets the browser drop its decoder now
      URL.revokeObjectURL(e.url);
      e.url = null;
    },

    // "" or why the frames cannot be used, in the desktop decoder's words.
    sizeProblem: function (video, maxWidth, maxHeight) {
      const w = video.videoWidth, h = video.videoHeight;
      if (!w || !h) return 'no video stream';
      if (w > maxWidth || h > maxHeight) return 'frames of ' + w + 'x' + h + ' are larger than ' + maxWidth + 'x' + maxHeight;
      return '';
    },

    // The worker that reads pictures back: null until first wanted, false where there is none.
    reader: null,
    startReader: function () {
      if (lrVideo.reader !== null) return lrVideo.reader;
      lrVideo.reader = false;
      if (typeof VideoFrame === 'undefined' || typeof OffscreenCanvas === 'undefined') return false;
      const code = 'let ctx = null;\n' +
        'onmessage = function (e) {\n' +
        '  const m = e.data;\n' +
        '  if (!ctx || ctx.canvas.width !== m.width || ctx.canvas.height !== m.height)\n' +
        '    ctx = new OffscreenCanvas(m.width, m.height).getContext("2d", { willReadFrequently: true });\n' +
        '  ctx.drawImage(m.frame, 0, 0, m.width, m.height);\n' +
        '  m.frame.close();\n' +
        '  const pixels = ctx.getImageData(0, 0, m.width, m.height).data.buffer;\n' +
        '  postMessage({ token: m.token, time: m.time, pixels: pixels }, [pixels]);\n' +
        '};\n';
      try {
        const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
        const worker = new Worker(url);
        URL.revokeObjectURL(url);
        worker.onmessage = function (e) {
          const p = lrVideo.players[e.data.token];
          if (!p) return;  // closed meanwhile
          p.inFlight = false;
          p.read = e.data;
          lrVideo.pump(p);  // a picture presented meanwhile
        };
        // A worker that fails leaves the reading to the main thread.
        worker.onerror = function () {
          lrVideo.reader = false;
          for (const token in lrVideo.players) lrVideo.players[token].inFlight = false;
        };
        lrVideo.reader = worker;
      } catch (e) {
        lrVideo.reader = false;
      }
      return lrVideo.reader;
    },

    // Hands the worker the picture the element shows, unless it is busy or has read that one.
    pump: function (p) {
      const video = p.video;
      if (!lrVideo.reader || p.mainThread || p.inFlight || p.state !== 1 || video.readyState < 2) return;
      if (p.presented === null && p.copiedAt >= 0) return;
      let frame = null;
      try {
        frame = new VideoFrame(video);
      } catch (err) {
        p.mainThread = true;  // a browser that makes no frames of this element: read here
        return;
      }
      const time = p.presented !== null ? p.presented : video.currentTime;
      p.presented = null;
      p.copiedAt = video.currentTime;
      p.inFlight = true;
      lrVideo.reader.postMessage({ token: p.token, time: time, width: p.width, height: p.height, frame: frame }, [frame]);
    },

    errorText: function (video) {
      const e = video.error;
      const kinds = { 1: 'loading was aborted', 2: 'the file could not be read', 3: 'the browser cannot decode it',
                      4: 'the browser cannot play this format' };
      if (!e) return 'the browser cannot play it';
      return (kinds[e.code] || 'the browser cannot play it') + (e.message ? ' (' + e.message + ')' : '');
    },
  },

  lr_video_probe__deps: ['$lrVideo', 'malloc', 'free'],
  lr_video_probe: function (token, ptr, length, maxWidth, maxHeight, timeoutMs) {
    const e = lrVideo.element(ptr, length);
    const video = e.video;
    let answered = false, timer = 0;
    const answer = function (why) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      lrVideo.release(e);
      const text = stringToNewUTF8(why);
      _lr_video_probe_done(token, why ? 0 : 1, text);
      _free(text);
    };
    video.addEventListener('loadedmetadata', function () {
      const why = lrVideo.sizeProblem(video, maxWidth, maxHeight);
      if (why) answer(why);
    });
    // The first picture should be there now; a file with an index and no pictures also gets here,
    // and draws nothing (a decoded picture is opaque). Browsers that announce the data before the
    // picture get one more look once a seek to the start has settled.
    const picture = function () {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 1;
      const ctx = canvas.getContext('2d', { willReadFrequently: true });
      ctx.drawImage(video, 0, 0, 1, 1);
      return ctx.getImageData(0, 0, 1, 1).data[3] === 255;
    };
    let looked = false;
    const look = function () {
      const why = lrVideo.sizeProblem(video, maxWidth, maxHeight);
      if (why || picture()) return answer(why);
      if (looked) return answer('no picture could be decoded');
      looked = true;
      video.currentTime = 0;
    };
    video.addEventListener('loadeddata', look);
    video.addEventListener('seeked', look);
    video.addEventListener('error', function () { answer(lrVideo.errorText(video)); });
    timer = setTimeout(function () { answer('no picture came within ' + timeoutMs / 1000 + ' s'); }, timeoutMs);
  },

  // States: 0 loading, 1 playing (size known), 2 failed for good.
  lr_video_open__deps: ['$lrVideo'],
  lr_video_open: function (token, ptr, length, maxWidth, maxHeight) {
    const e = lrVideo.element(ptr, length);
    const video = e.video;
    video.loop = true;
    const p = { e: e, video: video, state: 0, error: '', width: 0, height: 0, duration: 0, ctx: null,
                presented: null, copiedAt: -1, lastSeconds: NaN, lastSeek: -Infinity, inFlight: false, read: null };
    p.token = token;
    lrVideo.players[token] = p;
    const fail = function (why) {
      if (p.state === 2) return;
      p.state = 2;
      p.error = why;
      lrVideo.release(e);
    };
    p.fail = fail;
    video.addEventListener('loadedmetadata', function () {
      const why = lrVideo.sizeProblem(video, maxWidth, maxHeight);
      if (why) return fail(why);
      p.width = video.videoWidth;
      p.height = video.videoHeight;
      p.duration = isFinite(video.duration) && video.duration > 0 ? video.duration : 0;
      const canvas = document.createElement('canvas');
      canvas.width = p.width;
      canvas.height = p.height;
      p.ctx = canvas.getContext('2d', { willReadFrequently: true });
      if (!p.ctx) return fail('the page has no canvas to copy the pictures with');
      p.state = 1;
    });
    // A stream may change its frame size midway: drawn at the first size, refused beyond the cap.
    video.addEventListener('resize', function () {
      if (p.state === 1 && lrVideo.sizeProblem(video, maxWidth, maxHeight)) fail(lrVideo.sizeProblem(video, maxWidth, maxHeight));
    });
    video.addEventListener('error', function () { fail(lrVideo.errorText(video)); });
    if ('requestVideoFrameCallback' in video) {
      const presented = function (now, meta) {
        if (p.state === 2) return;
        p.presented = meta.mediaTime;
        lrVideo.pump(p);
        video.requestVideoFrameCallback(presented);
      };
      video.requestVideoFrameCallback(presented);
    }
  },

  lr_video_state__deps: ['$lrVideo'],
  lr_video_state: function (token, out) {
    const p = lrVideo.players[token];
    if (!p) return 2;
    HEAPF64[out >> 3] = p.width;
    HEAPF64[(out >> 3) + 1] = p.height;
    HEAPF64[(out >> 3) + 2] = p.duration;
    return p.state;
  },

  lr_video_error__deps: ['$lrVideo', 'malloc'],
  lr_video_error: function (token) {
    const p = lrVideo.players[token];
    return stringToNewUTF8(p ? p.error : 'closed');
  },

  // Keeps the element playing along with `seconds` of game time and copies the picture it shows
  // when it is a new one. Returns that picture's time within the pass, or -1 when nothing new.
  lr_video_frame__deps: ['$lrVideo'],
  lr_video_frame: function (token, seconds, buffer, bytes) {
    const p = lrVideo.players[token];
    if (!p || p.state !== 1) return -1;
    const video = p.video;
    const length = p.duration;
    const target = length > 0 ? seconds - Math.floor(seconds / length) * length : seconds;
    const moving = seconds !== p.lastSeconds;
    p.lastSeconds = seconds;
    if (!moving) {
      if (!video.paused) video.pause();  // the game is paused
    } else {
      let drift = target - video.currentTime;
      if (length > 0) {
        if (drift > length / 2) drift -= length;
        else if (drift < -length / 2) drift += length;
      }
      const now = performance.now();
      if (Math.abs(drift) > 0.5) {
        // Far off (a restart, a jump, a tab back from the background): seek, once a second at most
        // so that a slow seek is not started over and over.
        if (!video.seeking && now - p.lastSeek > 1000) {
          video.currentTime = target;
          p.lastSeek = now;
        }
      } else {
        // Near: catch up or fall back smoothly instead of jumping.
        const rate = Math.abs(drift) < 0.04 ? 1 : Math.min(1.1, Math.max(0.9, 1 + drift));
        if (Math.abs(video.playbackRate - rate) > 0.01) video.playbackRate = rate;
      }
      if (video.paused) {
        video.play().catch(function (err) {
          // A pause() of the next frame interrupts play(): that is not a failure.
          if (err && err.name !== 'AbortError') p.fail('the browser did not let the video play (' + err.name + ')');
        });
      }
    }
    if (bytes < p.width * p.height * 4) return -1;
    let time = -1;
    if (!p.mainThread && lrVideo.startReader()) {
      // The newest picture the worker has read back; each presented picture keeps it busy.
      if (p.read) {
        if (p.read.pixels.byteLength === p.width * p.height * 4) {
          HEAPU8.set(new Uint8Array(p.read.pixels), buffer);
          time = p.read.time;
        }
        p.read = null;
      }
      if (p.copiedAt < 0) lrVideo.pump(p);  // the first picture, shown before any is presented
      if (lrVideo.reader && !p.mainThread) return time;
    }
    if (video.readyState < 2) return time;
    if (p.presented !== null) time = p.presented;
    else if (p.copiedAt < 0 || (!('requestVideoFrameCallback' in video) && video.currentTime !== p.copiedAt)) time = video.currentTime;
    else return time;
    p.presented = null;
    p.copiedAt = video.currentTime;
    p.ctx.drawImage(video, 0, 0, p.width, p.height);
    HEAPU8.set(p.ctx.getImageData(0, 0, p.width, p.height).data, buffer);
    return time;
  },

  lr_video_close__deps: ['$lrVideo'],
  lr_video_close: function (token) {
    const p = lrVideo.players[token];
    if (!p) return;
    p.state = 2;
    lrVideo.release(p.e);
    delete lrVideo.players[token];
  },
});

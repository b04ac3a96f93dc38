// The game's sound on the browser's audio thread: plays the frames the mixer's thread leaves in a
// ring in the module's shared memory (src/platform/audio/WorkletOutput.h has the layout), so the
// page's main thread never stands between the mix and the speakers.
'use strict';
const WRITTEN = 0, READ = 1, MISSING = 2, FLUSH = 3, HEADER_BYTES = 32;

class LooproomMixer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.header = new Int32Array(o.memory.buffer, o.ring, HEADER_BYTES / 4);
    this.frames = new Float32Array(o.memory.buffer, o.ring + HEADER_BYTES, o.capacity * 2);
    this.capacity = o.capacity;
    this.start = o.start;  // frames queued before playing starts (or starts again)
    this.playing = false;
  }

  process(inputs, outputs) {
    const h = this.header, out = outputs[0], left = out[0], right = out[1] || out[0], n = left.length;
    if (Atomics.load(h, FLUSH)) {
      // The mix went on without us (we were suspended): what waits here is old.
      Atomics.store(h, READ, Atomics.load(h, WRITTEN));
      Atomics.store(h, FLUSH, 0);
      this.playing = false;
    }
    let read = Atomics.load(h, READ);
    const queued = (Atomics.load(h, WRITTEN) - read) | 0;
    if (!this.playing && queued < this.start) return true;  // silence while the ring fills
    this.playing = true;
    const take = Math.min(n, queued);
    for (let i = 0; i < take; i++) {
      const at = ((read + i) & (this.capacity - 1)) * 2;
      left[i] = this.frames[at];
      right[i] = this.frames[at + 1];
    }
    for (let i = take; i < n; i++) left[i] = right[i] = 0;
    if (take < n) {
      Atomics.add(h, MISSING, n - take);
      this.playing = false;
    }
    Atomics.store(h, READ, (read + take) | 0);
    return true;
  }
}

registerProcessor('looproom-mixer', LooproomMixer);

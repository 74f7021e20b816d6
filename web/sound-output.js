// The page's sound output: the frames each tick of the module mixes (interleaved stereo at
// 44.1 kHz) go into a ring that an audio worklet (web/sound-worklet.js) plays from.
//
// Three ways, the best the page allows:
// - "shared": a cross-origin isolated page shares the ring with the worklet; a tick's frames
//   are copied in and nothing is allocated;
// - "messages": a secure page that is not isolated posts each tick's frames to the worklet in
//   a buffer from a pool, transferred there and back;
// - "buffers": a page without audio worklets (an insecure address) schedules one buffer per
//   tick, back to back, as browsers without worklets allow.
// `?sound=messages` or `?sound=buffers` picks a lesser way for tests and measurements.
//
// The module reads how many frames the output has taken and the output's latency, and from
// them what is being heard: the runner shows a tick's picture when its sound is heard.
'use strict';

window.createCourseSound = function createCourseSound({ rate, prefer }) {
  const CAPACITY = 32768;  // frames in the ring: 0.74 s, far beyond the lead the module keeps
  const WRITE = 0, READ = 1, UNDERRUNS = 2, SHORT_QUANTA = 3, CONTROL_WORDS = 4;  // as in the worklet
  const HEADER_BYTES = 48;
  const MESSAGE_FRAMES = 4096;  // a pooled buffer holds one tick at any frame rate above 11 a second

  let latency = 0, latencyReadAt = -Infinity;
  const sound = {
    context: null,
    output: null,
    mode: 'none',
    written: 0,   // frames queued since the output started, in all
    dropped: 0,   // of them, frames that found the ring full
    prepare,
    unlock,
    ready() { return !!this.context && this.context.state === 'running' && this.mode !== 'none'; },
    queue(heap, at, frames) {},
    taken() { return 0; },
    // Read from the context twice a second at most: the getter may wait on the audio thread.
    latencyFrames() {
      if (!this.context) return 0;
      const now = performance.now();
      if (now - latencyReadAt > 500) {
        latencyReadAt = now;
        latency = ((this.context.outputLatency || 0) + (this.context.baseLatency || 0)) * rate;
      }
      return latency;
    },
    counters() { return { underruns: 0, shortQuanta: 0 }; },
    // Frames the ring had no room for count as taken at once, so the module's count of what is
    // ahead of the listener stays true and its ticks go on.
    overflow(frames, kept) {
      this.written += frames;
      this.dropped += frames - kept;
    },
    // What tests and measurements read (window.courseAudioStats()).
    stats() {
      const taken = this.taken();
      return { mode: this.mode, queued: this.written, taken: Math.round(taken), buffered: Math.round(this.written - taken),
               latencyMs: this.latencyFrames() / rate * 1000, dropped: this.dropped, ...this.counters() };
    },
    close() {
      if (this.context) this.context.close().catch(() => {});
    },
  };

  function pickMode(context) {
    const worklets = !!(context.audioWorklet && window.AudioWorkletNode);
    const shared = worklets && window.crossOriginIsolated && typeof SharedArrayBuffer === 'function';
    const best = shared ? 'shared' : worklets ? 'messages' : 'buffers';
    const order = ['shared', 'messages', 'buffers'];
    return order.indexOf(prefer) > order.indexOf(best) ? prefer : best;
  }

  // The worklet's module, fetched and started while the context may still be suspended.
  // The context and its worklet, made ahead of the learner's tap while the page loads (a
  // browser keeps such a context suspended until a gesture resumes it), so that the tap only
  // resumes it.
  let connected = null;
  function prepare() {
    if (connected) return connected;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return (connected = Promise.resolve());
    try {
      sound.context = new Context({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (e) {
      sound.context = new Context();
    }
    sound.output = sound.context.createGain();
    sound.output.connect(sound.context.destination);
    return (connected = connect(sound.context, pickMode(sound.context)));
  }

  function unlock() {
    const ready = prepare();
    if (!sound.context) return ready;
    // A browser that never lets sound start leaves the course silent, paced by the clock.
    const resumed = sound.context.resume().catch(() => {});
    return Promise.all([Promise.race([resumed, new Promise((r) => setTimeout(r, 1000))]), ready]);
  }

  async function connect(context, mode) {
    if (mode === 'buffers') {
      useBuffers(context);
      return;
    }
    try {
      await context.audioWorklet.addModule('sound-worklet.js');
    } catch (e) {
      console.warn('the sound worklet could not be loaded (' + e.message + '): one buffer a tick instead');
      useBuffers(context);
      return;
    }
    const options = { capacity: CAPACITY, rate };
    let control = null, data = null;
    if (mode === 'shared') {
      control = new Int32Array(new SharedArrayBuffer(CONTROL_WORDS * 4));
      data = new Float32Array(new SharedArrayBuffer(CAPACITY * 2 * 4));
      options.control = control.buffer;
      options.data = data.buffer;
    }
    const node = new AudioWorkletNode(context, 'course-output',
      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: options });
    node.connect(sound.output);
    if (mode === 'shared') useSharedRing(control, data);
    else useMessages(node.port);
  }

  function useSharedRing(control, data) {
    const mask = CAPACITY - 1;
    sound.mode = 'shared';
    sound.queue = function (heap, at, frames) {
      let write = Atomics.load(control, WRITE);
      const room = CAPACITY - ((write - Atomics.load(control, READ)) | 0);
      const n = Math.min(frames, room);
      for (let i = 0; i < n; ++i, ++write) {
        const to = (write & mask) * 2, from = at + 2 * i;
        data[to] = heap[from];
        data[to + 1] = heap[from + 1];
      }
      Atomics.store(control, WRITE, write);
      this.overflow(frames, n);
    };
    sound.taken = function () {
      return this.written - ((Atomics.load(control, WRITE) - Atomics.load(control, READ)) | 0);
    };
    sound.counters = () => ({ underruns: Atomics.load(control, UNDERRUNS), shortQuanta: Atomics.load(control, SHORT_QUANTA) });
  }

  function useMessages(port) {
    const pool = [];
    // What the worklet said when it last returned a buffer: its read index (counted as this
    // page's written frames are), the audio clock then, and its counters.
    const last = { taken: 0, unread: 0, time: 0, underruns: 0, shortQuanta: 0 };
    let sent = 0;  // frames posted, as the worklet's wrapping write index counts them
    port.onmessage = (e) => {
      const header = new Float64Array(e.data, 0, 5);
      // The indices wrap at 32 bits: what is unread is a difference.
      last.taken = Math.max(last.taken, sound.written - ((sent - header[0]) | 0));
      last.unread = (header[4] - header[0]) | 0;
      last.time = header[1];
      last.underruns = header[2];
      last.shortQuanta = header[3];
      pool.push(e.data);
    };
    sound.mode = 'messages';
    sound.queue = function (heap, at, frames) {
      const n = Math.min(frames, MESSAGE_FRAMES);
      const buffer = pool.pop() || new ArrayBuffer(HEADER_BYTES + MESSAGE_FRAMES * 2 * 4);
      new Float64Array(buffer, 0, 1)[0] = n;
      new Float32Array(buffer, HEADER_BYTES, n * 2).set(heap.subarray(at, at + n * 2));
      port.postMessage(buffer, [buffer]);
      sent = (sent + n) | 0;
      this.overflow(frames, n);
    };
    // Between returns the worklet plays on at the audio clock's pace, as far as it had frames.
    sound.taken = function () {
      const since = Math.max(0, this.context.currentTime - last.time) * rate;
      return last.taken + Math.min(last.unread, since);
    };
    sound.counters = () => ({ underruns: last.underruns, shortQuanta: last.shortQuanta });
  }

  function useBuffers(context) {
    let nextTime = 0, underruns = 0, shortQuanta = 0;
    sound.mode = 'buffers';
    sound.queue = function (heap, at, frames) {
      if (frames <= 0) return;
      const buffer = context.createBuffer(2, frames, rate);
      const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      for (let i = 0; i < frames; ++i) {
        left[i] = heap[at + 2 * i];
        right[i] = heap[at + 2 * i + 1];
      }
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(sound.output);
      // After a gap the sound starts again a little ahead of now.
      if (nextTime < context.currentTime + 0.01) {
        if (this.written > 0) {
          underruns++;
          shortQuanta += Math.ceil((context.currentTime + 0.01 - nextTime) * context.sampleRate / 128);
        }
        nextTime = context.currentTime + 0.01;
      }
      source.start(nextTime);
      nextTime += frames / rate;
      this.written += frames;
    };
    sound.taken = function () {
      return this.written - Math.max(0, nextTime - context.currentTime) * rate;
    };
    sound.counters = () => ({ underruns, shortQuanta });
  }

  return sound;
};

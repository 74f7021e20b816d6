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
//
// The page calls `play()` at the end of every step. Each way plays nothing before the first
// one, and after a gap nothing before the next one: a run starts, and sound comes back after
// a gap, with the whole lead the step queued, even when that step's picture (a run's first,
// the slowest to draw) kept the page busy for longer than the lead.
'use strict';

window.createCourseSound = function createCourseSound({ rate, prefer }) {
  const CAPACITY = 32768;  // frames in the ring: 0.74 s, far beyond the lead the module keeps
  const WRITE = 0, READ = 1, UNDERRUNS = 2, SHORT_QUANTA = 3, ARMED = 4, CONTROL_WORDS = 5;  // as in the worklet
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
    play() {},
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
    sound.play = () => Atomics.store(control, ARMED, 1);
    sound.taken = function () {
      return this.written - ((Atomics.load(control, WRITE) - Atomics.load(control, READ)) | 0);
    };
    sound.counters = () => ({ underruns: Atomics.load(control, UNDERRUNS), shortQuanta: Atomics.load(control, SHORT_QUANTA) });
  }

  function useMessages(port) {
    const pool = [];
    // What the worklet said when it last returned a buffer: its read index (counted as this
    // page's written frames are), the audio clock then, its counters, and whether it played.
    const last = { taken: 0, unread: 0, time: 0, underruns: 0, shortQuanta: 0, armed: false };
    let sent = 0;  // frames posted, as the worklet's wrapping write index counts them
    let postedSinceArming = false;
    port.onmessage = (e) => {
      const header = new Float64Array(e.data, 0, 6);
      // The indices wrap at 32 bits: what is unread is a difference.
      last.taken = Math.max(last.taken, sound.written - ((sent - header[0]) | 0));
      last.unread = (header[4] - header[0]) | 0;
      last.time = header[1];
      last.underruns = header[2];
      last.shortQuanta = header[3];
      last.armed = header[5] === 1;
      pool.push(e.data);
    };
    sound.mode = 'messages';
    sound.queue = function (heap, at, frames) {
      const n = Math.min(frames, MESSAGE_FRAMES);
      post(n, false, heap, at);
      sent = (sent + n) | 0;
      postedSinceArming = true;
      this.overflow(frames, n);
    };
    // A pooled buffer of `frames` from the module's heap, or one that only arms the worklet,
    // which returns it at once and so tells when it started playing.
    function post(frames, arm, heap, at) {
      const buffer = pool.pop() || new ArrayBuffer(HEADER_BYTES + MESSAGE_FRAMES * 2 * 4);
      const header = new Float64Array(buffer, 0, 6);
      header[0] = frames;
      header[5] = arm ? 1 : 0;
      if (frames) new Float32Array(buffer, HEADER_BYTES, frames * 2).set(heap.subarray(at, at + frames * 2));
      port.postMessage(buffer, [buffer]);
    }
    // A step that posted nothing leaves a worklet that ran dry disarmed until frames come.
    sound.play = () => {
      if (!postedSinceArming) return;
      post(0, true, null, 0);
      postedSinceArming = false;
    };
    // Between returns the worklet plays on at the audio clock's pace, as far as it had frames,
    // if it was playing.
    sound.taken = function () {
      const since = last.armed ? Math.max(0, this.context.currentTime - last.time) * rate : 0;
      return last.taken + Math.min(last.unread, since);
    };
    sound.counters = () => ({ underruns: last.underruns, shortQuanta: last.shortQuanta });
  }

  // Buffers queued while the output is not playing (before the first step ended, or after a
  // gap) wait, and are scheduled when the step ends.
  function useBuffers(context) {
    let nextTime = 0, underruns = 0, shortQuanta = 0, playing = false, started = false;
    const waiting = [];
    let waitingFrames = 0;
    sound.mode = 'buffers';
    sound.queue = function (heap, at, frames) {
      if (frames <= 0) return;
      const buffer = context.createBuffer(2, frames, rate);
      const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      for (let i = 0; i < frames; ++i) {
        left[i] = heap[at + 2 * i];
        right[i] = heap[at + 2 * i + 1];
      }
      this.written += frames;
      if (playing && nextTime < context.currentTime + 0.01) playing = false;  // it ran dry: a gap
      if (playing) {
        schedule(buffer);
      } else {
        waiting.push(buffer);
        waitingFrames += frames;
      }
    };
    function schedule(buffer) {
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(sound.output);
      source.start(nextTime);
      nextTime += buffer.length / rate;
    }
    // The sound starts, or starts again after a gap, a little ahead of now.
    sound.play = function () {
      if (playing || !waiting.length) return;
      const now = context.currentTime + 0.01;
      if (started && nextTime < now) {
        underruns++;
        shortQuanta += Math.ceil((now - nextTime) * context.sampleRate / 128);
      }
      nextTime = Math.max(nextTime, now);
      for (const buffer of waiting) schedule(buffer);
      waiting.length = 0;
      waitingFrames = 0;
      playing = started = true;
    };
    // What is ahead of the listener: what is scheduled, or, while the buffers wait, all of them
    // and the little start `play` will give them, so that the count never goes back when they start.
    sound.taken = function () {
      const now = context.currentTime;
      const ahead = playing ? Math.max(0, nextTime - now) : Math.max(nextTime, now + 0.01) - now + waitingFrames / rate;
      return this.written - ahead * rate;
    };
    sound.counters = () => ({ underruns, shortQuanta });
  }

  return sound;
};

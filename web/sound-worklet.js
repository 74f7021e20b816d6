// The course's sound output, on the audio rendering thread: it plays, 128 frames at a time, the
// stereo frames at 44.1 kHz the module queued into a ring (web/sound-output.js writes it).
//
// The ring is shared memory where the page is cross-origin isolated: the page writes frames
// and moves the write index, this processor reads them and moves the read index, and neither
// waits for the other. Elsewhere the ring lives here, and the page posts each tick's frames in
// a pooled buffer that comes back, emptied, carrying the read index and the counters.
//
// An underrun is a render quantum that found fewer frames than it needed after sound had
// started: the listener hears a gap. The counters say how many gaps and how many quanta
// were short, for tests and measurements.
//
// The processor plays only while the page has armed it, which the page does at the end of
// every step, once the step's frames are queued and its picture drawn. It starts disarmed,
// and a gap disarms it: so a run starts, and sound comes back after a gap, with all the lead
// the step queued ahead, rather than with its first tick while the same step goes on to draw
// (the first picture of a run is the slowest to draw).
'use strict';

// Indices of the control words (Int32, wrapping), shared with web/sound-output.js.
const WRITE = 0, READ = 1, UNDERRUNS = 2, SHORT_QUANTA = 3, ARMED = 4, CONTROL_WORDS = 5;
// A posted buffer: six doubles (frames in; read index, time, underruns, short quanta, write
// index, armed back; a buffer posted with armed set arms the processor), then the
// interleaved samples.
const HEADER_BYTES = 48;

class CourseOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.capacity = o.capacity;  // frames, a power of two
    this.mask = o.capacity - 1;
    this.shared = !!o.control;
    this.control = this.shared ? new Int32Array(o.control) : new Int32Array(CONTROL_WORDS);
    this.data = this.shared ? new Float32Array(o.data) : new Float32Array(o.capacity * 2);
    // Source frames per output frame: the context may run at another rate than the course.
    this.step = o.rate / sampleRate;
    this.position = 0;  // the fraction of a source frame already played past the read index
    this.started = false;
    this.starved = false;
    if (!this.shared) this.port.onmessage = (e) => this.receive(e.data);
  }

  // Message mode: copies a posted tick into the ring and returns the buffer with the counters.
  receive(buffer) {
    const header = new Float64Array(buffer, 0, 6);
    const frames = header[0];
    const samples = new Float32Array(buffer, HEADER_BYTES, frames * 2);
    const c = this.control;
    let write = c[WRITE];
    // A ring too full for the tick (never, while the page keeps its lead) lets its oldest
    // frames go, counted as played, so the page's count of what is ahead stays true.
    const over = ((write - c[READ]) | 0) + frames - this.capacity;
    if (over > 0) c[READ] = (c[READ] + over) | 0;
    for (let i = 0; i < frames; ++i, ++write) {
      const at = (write & this.mask) * 2;
      this.data[at] = samples[2 * i];
      this.data[at + 1] = samples[2 * i + 1];
    }
    c[WRITE] = write;
    header[0] = c[READ];
    header[1] = currentTime;
    header[2] = c[UNDERRUNS];
    header[3] = c[SHORT_QUANTA];
    if (header[5] === 1) c[ARMED] = 1;
    header[4] = c[WRITE];
    header[5] = c[ARMED];
    this.port.postMessage(buffer, [buffer]);
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const armed = this.load(ARMED) === 1;
    let read = this.load(READ);
    const available = armed ? (this.load(WRITE) - read) | 0 : 0;
    if (available > 0) this.started = true;
    const played = this.step === 1 ? this.copy(left, right, read, available) : this.resample(left, right, read, available);
    read = (read + played) | 0;
    this.store(READ, read);
    const short = played < this.needed(left.length);
    this.countShortfall(short);
    if (short && armed && this.started) this.store(ARMED, 0);
    return true;
  }

  load(word) { return this.shared ? Atomics.load(this.control, word) : this.control[word]; }

  store(word, value) {
    if (this.shared) Atomics.store(this.control, word, value);
    else this.control[word] = value;
  }

  needed(frames) { return this.step === 1 ? frames : Math.floor(this.position + frames * this.step) + 1; }

  countShortfall(short) {
    if (!this.started) return;
    if (short) {
      if (!this.starved) this.bump(UNDERRUNS);
      this.bump(SHORT_QUANTA);
    }
    this.starved = short;
  }

  bump(word) {
    if (this.shared) Atomics.add(this.control, word, 1);
    else this.control[word]++;
  }

  // Same rate: the frames as they are, silence after the last one queued. Returns the frames used.
  copy(left, right, read, available) {
    const n = Math.min(left.length, available);
    const data = this.data, mask = this.mask;
    for (let i = 0; i < n; ++i) {
      const at = ((read + i) & mask) * 2;
      left[i] = data[at];
      right[i] = data[at + 1];
    }
    for (let i = n; i < left.length; ++i) left[i] = right[i] = 0;
    return n;
  }

  // Another rate: linear interpolation between source frames. Returns the source frames used up.
  resample(left, right, read, available) {
    const data = this.data, mask = this.mask;
    let i = 0, t = this.position;
    for (; i < left.length; ++i, t += this.step) {
      const k = Math.floor(t);
      if (k + 1 >= available) break;
      const f = t - k, a = ((read + k) & mask) * 2, b = ((read + k + 1) & mask) * 2;
      left[i] = data[a] + (data[b] - data[a]) * f;
      right[i] = data[a + 1] + (data[b + 1] - data[a + 1]) * f;
    }
    for (let j = i; j < left.length; ++j) left[j] = right[j] = 0;
    const used = Math.floor(t);
    this.position = i === left.length ? t - used : 0;
    return i === left.length ? used : Math.max(0, Math.min(available, used));
  }
}

registerProcessor('course-output', CourseOutput);

// The page around the course module: it fetches the module and the course bundle (one
// manifest, then the files it names) with a progress bar, waits for the learner's first tap
// (which enters full screen and unlocks sound), then steps the module on every animation
// frame. Every browser object the module needs lives here: the audio output and the
// microphone, the hidden input element that carries the on-screen keyboard, the screen wake
// lock, the history entry that catches the back navigation.
//
// `?automation` runs the course on the virtual clock instead and offers
// window.courseSim(script); `?bundle=NAME` loads another bundle folder beside the page.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const automation = params.has('automation');
  const bundleName = (params.get('bundle') || 'course').replace(/[^A-Za-z0-9_-]/g, '');
  const SOUND_RATE = 44100;  // the course's mixer and microphone rate

  const canvas = document.getElementById('course');
  const typing = document.getElementById('typing');
  const screens = {
    loading: document.getElementById('loading'),
    start: document.getElementById('start'),
    ended: document.getElementById('ended'),
  };
  const progressBar = document.getElementById('progress');
  const progressText = document.getElementById('progress-text');

  // What tests and the measurements read: the phase, the audio graph's output node, and the
  // animation frames run (steps).
  const status = { phase: 'loading', error: null, firstFrameAt: null, steps: 0 };
  window.coursePage = status;

  let stage = { width: 1, height: 1 };
  let running = false;

  function show(name) {
    status.phase = name;
    for (const [key, element] of Object.entries(screens)) element.hidden = key !== name;
  }

  function fail(message) {
    status.error = message;
    console.error(message);
    screens.loading.firstElementChild.textContent = 'The course could not be loaded: ' + message;
    show('loading');
  }

  // ---- loading ------------------------------------------------------------------------------

  // The files a manifest names, by the bundle format's rules (atlas levels lie beside level 0).
  function filesOf(manifest) {
    const files = [];
    for (const atlas of manifest.atlases || []) {
      files.push(atlas.file);
      const dot = atlas.file.lastIndexOf('.');
      for (let level = 1; level < (atlas.levels || 1); ++level)
        files.push(atlas.file.slice(0, dot) + '.' + level + atlas.file.slice(dot));
    }
    for (const group of ['fonts', 'sounds'])
      for (const entry of Object.values(manifest[group] || {})) files.push(entry.file);
    if (manifest.icon) files.push(manifest.icon);  // the loader decodes it with the rest
    return [...new Set(files)];
  }

  // Decoded size of a file without fetching it: our server names it beside a compressed body.
  async function sizeOf(url) {
    const response = await fetch(url, { method: 'HEAD' });
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return Number(response.headers.get('X-Decoded-Length') || response.headers.get('Content-Length') || 0);
  }

  async function fetchBytes(url, onBytes, init) {
    const response = await fetch(url, init);
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    if (!response.body) {
      const whole = new Uint8Array(await response.arrayBuffer());
      onBytes(whole.length);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // Runs `work` over `items`, a few at a time.
  async function inParallel(items, limit, work) {
    const results = new Array(items.length);
    let next = 0;
    async function lane() {
      while (next < items.length) {
        const i = next++;
        results[i] = await work(items[i], i);
      }
    }
    await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
    return results;
  }

  function megabytes(n) { return (n / 1048576).toFixed(1) + ' MB'; }

  async function load() {
    // The manifest is revalidated every time; the files it names come from the cache when
    // the server says they are unchanged.
    let loaded = 0, total = 0;
    const progress = (n) => {
      loaded += n;
      progressBar.value = total ? Math.min(1, loaded / total) : 0;
      progressText.textContent = megabytes(loaded) + ' of ' + megabytes(total);
    };
    const manifestBytes = await fetchBytes(bundleName + '/manifest.json', () => {}, { cache: 'no-cache' });
    const manifestText = new TextDecoder().decode(manifestBytes);
    let manifest;
    try {
      manifest = JSON.parse(manifestText);
    } catch (e) {
      throw new Error(bundleName + '/manifest.json: ' + e.message);
    }
    stage = { width: manifest.width || 1, height: manifest.height || 1 };
    status.stage = stage;
    const urls = ['course.js', 'course.wasm', ...filesOf(manifest).map((f) => bundleName + '/' + f)];
    const sizes = await inParallel(urls, 8, sizeOf);
    total = sizes.reduce((a, b) => a + b, 0);
    progress(0);
    const bodies = await inParallel(urls, 6, (url) => fetchBytes(url, progress, { cache: 'no-cache' }));

    await startModule(bodies[0], bodies[1]);
    // The bundle's files go to the module by the names the manifest gives them.
    const hand = (name, bytes) => {
      const at = Module._malloc(Math.max(1, bytes.length));
      Module.HEAPU8.set(bytes, at);
      Module.ccall('course_add_file', null, ['string', 'number', 'number'], [name, at, bytes.length]);
      Module._free(at);
    };
    hand('manifest.json', manifestBytes);
    urls.slice(2).forEach((url, i) => {
      hand(url.slice(bundleName.length + 1), bodies[i + 2]);
      bodies[i + 2] = null;  // the module holds its own copy now
    });
  }

  function startModule(script, wasm) {
    return new Promise((resolve, reject) => {
      window.Module = {
        wasmBinary: wasm,
        coursePage: pageServices,
        onRuntimeInitialized: resolve,
        onAbort: (what) => reject(new Error('the module stopped: ' + what)),
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      };
      const element = document.createElement('script');
      element.src = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
      element.onerror = () => reject(new Error('course.js could not be started'));
      document.body.appendChild(element);
    });
  }

  // ---- sound out ----------------------------------------------------------------------------

  // A ring played by an audio worklet, or the best the page allows (web/sound-output.js).
  const sound = window.createCourseSound({ rate: SOUND_RATE, prefer: params.get('sound') });
  window.courseAudioStats = () => sound.stats();

  // ---- microphone ---------------------------------------------------------------------------

  const microphone = {
    permission: 'prompt',
    stream: null,
    nodes: null,
    pending: [],
    phase: 0,      // resampling position carried between blocks
    last: 0,
    watchPermission() {
      if (!navigator.permissions || !navigator.permissions.query) return;
      navigator.permissions.query({ name: 'microphone' }).then((p) => {
        this.permission = p.state;
        p.onchange = () => { this.permission = p.state; };
      }).catch(() => {});
    },
    request() {
      return navigator.mediaDevices.getUserMedia({
        audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false, channelCount: 1 },
      }).then((stream) => {
        this.permission = 'granted';
        return stream;
      }, (e) => {
        if (e && e.name === 'NotAllowedError') this.permission = 'denied';
        throw e;
      });
    },
    open() {
      const ctx = sound.context;
      this.request().then((stream) => {
        if (this.stream) stream.getTracks().forEach((t) => t.stop());
        this.stream = stream;
        const source = ctx.createMediaStreamSource(stream);
        const processor = ctx.createScriptProcessor(4096, 1, 1);
        const mute = ctx.createGain();
        mute.gain.value = 0;
        processor.onaudioprocess = (e) => this.push(e.inputBuffer.getChannelData(0), ctx.sampleRate);
        source.connect(processor);
        processor.connect(mute);
        mute.connect(ctx.destination);
        this.nodes = [source, processor, mute];
      }, (e) => this.fail(e && e.message ? e.message : String(e)));
    },
    fail(why) {
      console.warn('no microphone (' + why + '): recordings will be empty');
    },
    // Samples at the context's rate become 44.1 kHz ones (linear interpolation).
    push(block, rate) {
      if (rate === SOUND_RATE) {
        this.pending.push(new Float32Array(block));
        return;
      }
      const step = rate / SOUND_RATE;
      const out = [];
      let t = this.phase;
      for (; t < block.length; t += step) {
        const i = Math.floor(t), f = t - i;
        const a = i === 0 ? this.last : block[i - 1], b = block[i];
        out.push(a + (b - a) * f);
      }
      this.phase = t - block.length;
      this.last = block[block.length - 1];
      this.pending.push(Float32Array.from(out));
    },
    take(into) {
      let n = 0;
      while (this.pending.length && n < into.length) {
        const head = this.pending[0];
        const count = Math.min(head.length, into.length - n);
        into.set(head.subarray(0, count), n);
        n += count;
        if (count === head.length) this.pending.shift();
        else this.pending[0] = head.subarray(count);
      }
      return n;
    },
    close() {
      if (this.nodes) this.nodes.forEach((node) => node.disconnect());
      if (this.stream) this.stream.getTracks().forEach((t) => t.stop());
      this.nodes = this.stream = null;
      this.pending = [];
    },
  };

  // ---- device services ----------------------------------------------------------------------

  let wakeLock = null, wantAwake = false;
  function acquireWakeLock() {
    if (!wantAwake || wakeLock || !navigator.wakeLock || document.hidden) return;
    navigator.wakeLock.request('screen').then((lock) => {
      wakeLock = lock;
      lock.addEventListener('release', () => { wakeLock = null; });
    }, () => {});
  }

  // Browsers allow it only within a gesture: the start tap enters it; a later request of the
  // course outside one is left alone rather than refused loudly.
  function enterFullScreen() {
    const root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    root.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }

  function end() {
    if (status.phase === 'ended') return;
    running = false;
    typing.blur();
    microphone.close();
    sound.close();
    wantAwake = false;
    if (wakeLock) wakeLock.release().catch(() => {});
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    canvas.style.display = 'none';
    show('ended');
  }

  // What the module calls (src/platform/web/page.h).
  const pageServices = {
    fullScreen(on) {
      if (on) enterFullScreen();
      else if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    },
    keepAwake(on) {
      wantAwake = on;
      if (on) acquireWakeLock();
      else if (wakeLock) wakeLock.release().catch(() => {});
    },
    openUrl(url) { window.open(url, '_blank', 'noopener'); },
    leave() { setTimeout(end, 0); },
    microphonePermission() { return microphone.permission === 'granted'; },
    requestMicrophone() {
      if (!navigator.mediaDevices) return;
      microphone.request().then((s) => s.getTracks().forEach((t) => t.stop()), () => {});
    },
    sound,
    microphone: {
      available: () => !!(sound.context && navigator.mediaDevices && navigator.mediaDevices.getUserMedia),
      open: () => microphone.open(),
      close: () => microphone.close(),
      take: (into) => microphone.take(into),
    },
    textEntry(on, x, y, w, h) {
      textEntryOn = on;
      if (!on) {
        typing.blur();
        return;
      }
      const box = canvas.getBoundingClientRect();
      typing.style.left = box.left + x * box.width + 'px';
      typing.style.top = box.top + y * box.height + 'px';
      typing.style.width = Math.max(1, w * box.width) + 'px';
      typing.style.height = Math.max(1, h * box.height) + 'px';
      typing.value = '';
      typing.focus({ preventScroll: true });
    },
    cursor(kind) { canvas.style.cursor = ['default', 'pointer', 'text'][kind] || 'default'; },
  };

  // ---- the canvas: size, pointer ------------------------------------------------------------

  // Exact fit from the top-left: the canvas covers the viewport, its pixels those of the
  // screen, so text and edges stay sharp on high-density screens.
  function fit() {
    let width, height;
    if (automation) {
      // The design size, pixel for pixel, as the desktop's screenshots are.
      width = stage.width;
      height = stage.height;
      canvas.style.width = width / devicePixelRatio + 'px';
      canvas.style.height = height / devicePixelRatio + 'px';
    } else {
      const cssWidth = window.innerWidth, cssHeight = window.innerHeight;
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssHeight + 'px';
      width = Math.max(1, Math.round(cssWidth * devicePixelRatio));
      height = Math.max(1, Math.round(cssHeight * devicePixelRatio));
    }
    canvas.width = width;
    canvas.height = height;
    if (window.Module && Module._course_resize) Module._course_resize(width, height);
  }

  let pointerId = null, textEntryOn = false;
  function stageFractions(e) {
    const box = canvas.getBoundingClientRect();
    return [(e.clientX - box.left) / Math.max(1, box.width), (e.clientY - box.top) / Math.max(1, box.height)];
  }
  function pointer(phase, e) {
    const [fx, fy] = stageFractions(e);
    Module._course_pointer(phase, fx, fy);
    // A tap on the canvas takes the focus from the hidden input; a field still typing keeps it.
    if (textEntryOn && document.activeElement !== typing) typing.focus({ preventScroll: true });
  }
  function wirePointer() {
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (pointerId !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      pointerId = e.pointerId;   // the first finger is the pointer; others wait until it lifts
      canvas.setPointerCapture(e.pointerId);
      pointer(1, e);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (pointerId === e.pointerId || (pointerId === null && e.pointerType === 'mouse')) pointer(0, e);
    });
    const lift = (e) => {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      pointer(2, e);
    };
    canvas.addEventListener('pointerup', lift);
    canvas.addEventListener('pointercancel', lift);
    for (const type of ['contextmenu', 'touchstart', 'touchmove', 'gesturestart', 'dblclick'])
      canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // ---- keys, text, back, visibility ---------------------------------------------------------

  const EDITING_KEYS = new Set(['Backspace', 'Delete', 'Enter', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End']);
  const key = (name, shift) => Module.ccall('course_key', 'number', ['string', 'number'], [name, shift ? 1 : 0]) === 1;
  const text = (utf8) => Module.ccall('course_text', null, ['string'], [utf8]);

  function wireKeys() {
    window.addEventListener('keydown', (e) => {
      if (e.isComposing || e.keyCode === 229 || e.ctrlKey || e.metaKey || e.altKey) return;
      const cancelled = key(e.key, e.shiftKey);
      // Editing keys act through the engine alone; characters still arrive as text input.
      const editing = EDITING_KEYS.has(e.key) && document.activeElement === typing;
      if (cancelled || editing || e.key === 'Tab') e.preventDefault();
    });
    // What the on-screen keyboard or a paste types, exactly as typed (’ stays ’).
    typing.addEventListener('beforeinput', (e) => {
      const type = e.inputType || '';
      if (type === 'insertCompositionText') return;  // arrives whole at compositionend
      e.preventDefault();
      if (type.startsWith('insert') && type !== 'insertLineBreak' && type !== 'insertParagraph') {
        const data = e.data != null ? e.data : e.dataTransfer ? e.dataTransfer.getData('text/plain') : '';
        if (data) text(data.replace(/\r/g, ''));
      } else if (type === 'deleteContentBackward') {
        key('Backspace', false);
      } else if (type === 'deleteContentForward') {
        key('Delete', false);
      } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
        key('Enter', false);
      }
    });
    typing.addEventListener('compositionend', (e) => {
      if (e.data) text(e.data);
      typing.value = '';
    });
    // The browser's back navigation is the device's back key: a history entry of our own
    // catches it, and comes back whenever the logic cancels the key.
    history.pushState({ course: true }, '');
    window.addEventListener('popstate', () => {
      if (!running) return;
      if (key('BrowserBack', false)) history.pushState({ course: true }, '');
    });
    document.addEventListener('visibilitychange', () => {
      Module._course_active(document.hidden ? 0 : 1);
      if (!document.hidden) acquireWakeLock();
    });
  }

  // ---- running ------------------------------------------------------------------------------

  function frame() {
    if (!running) return;
    status.steps++;
    if (!Module._course_step()) return;
    requestAnimationFrame(frame);
  }

  function beginCourse() {
    if (!Module._course_start()) {
      fail(Module.UTF8ToString(Module._course_error()));
      return;
    }
    status.firstFrameAt = performance.now();
    show('running');
    running = true;
    wireKeys();
    requestAnimationFrame(frame);
  }

  function waitForTap() {
    status.readyAt = performance.now();
    show('start');
    screens.start.addEventListener('pointerup', function tap() {
      screens.start.removeEventListener('pointerup', tap);
      // Both need the learner's gesture: full screen at once, sound as it resumes.
      enterFullScreen();
      sound.unlock().then(() => {
        status.audio = { context: sound.context, output: sound.output };
        beginCourse();
      });
    });
  }

  function startAutomation() {
    if (!Module._course_start()) {
      fail(Module.UTF8ToString(Module._course_error()));
      return;
    }
    status.firstFrameAt = performance.now();
    window.courseSim = (script) =>
      Promise.resolve(Module.ccall('course_sim', 'string', ['string'], [String(script)]));
    show('automation');
  }

  async function main() {
    microphone.watchPermission();
    try {
      await load();
    } catch (e) {
      fail(e.message || String(e));
      return;
    }
    if (!Module._course_load(automation ? 1 : 0)) {
      fail(Module.UTF8ToString(Module._course_error()));
      return;
    }
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    window.inspectCourse = (path) => JSON.parse(Module.ccall('course_inspect', 'string', ['string'], [path]));
    window.courseStats = () => JSON.parse(Module.UTF8ToString(Module._course_stats()));
    if (automation) {
      startAutomation();
      return;
    }
    wirePointer();
    waitForTap();
  }

  main();
})();

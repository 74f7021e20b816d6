// The page around the course module: it fetches the module and what the course's first
// screens need (the bundle's index and manifest, the fonts, a few pictures) with a progress
// bar, takes the learner's first tap (which enters full screen and unlocks sound) while it
// loads or at its start screen, then steps the module on every animation frame while the rest
// of the bundle follows, and keeps the whole site for offline use (sw.js). Every browser
// object the module needs lives here: the audio output and the microphone, the hidden input
// element that carries the on-screen keyboard, the screen wake lock, the history entry that
// catches the back navigation.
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
  // Not a screen of its own: a small sign over the course while it waits for a file.
  const fetchingSign = document.getElementById('fetching');
  const progressBar = document.getElementById('progress');
  const progressFill = progressBar.firstElementChild;
  const progressText = document.getElementById('progress-text');

  // What tests and the measurements read: the phase, whether the start tap is taken yet
  // (takesTap), the audio graph's output node, the animation frames run (steps) and when each
  // start-up stage ended (marks).
  const status = { phase: 'loading', error: null, firstFrameAt: null, steps: 0, marks: {} };
  const mark = (name) => { status.marks[name] = Math.round(performance.now()); };
  window.coursePage = status;

  let stage = { width: 1, height: 1 };
  let running = false;

  // The canvas's WebGL context, made while the first files are on their way (its making takes
  // a good part of a second on a slow phone); the module asks for it by the same attributes
  // (src/platform/web/main.cpp) and is handed this one.
  function makeContextEarly() {
    mark('context');
    canvas.getContext('webgl', { alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: false });
    mark('made');
  }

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

  // A file's bytes, read whole: one step of the page's own for a file, however many pieces the
  // network brings it in (on a slow phone each step waits its turn behind the module).
  async function fetchBytes(url, onBytes, fetched = fetch(url)) {
    const response = await fetchOk(url, fetched);
    const bytes = new Uint8Array(await response.arrayBuffer());
    onBytes(bytes.length);
    return bytes;
  }

  // The site's files for offline use, kept under the site's version (web/sw.js serves them when
  // the page next opens). Every fetch of the page goes through it: from the store when it is
  // there, else from the network and into the store.
  let storeOpened;
  const store = {
    cache: null,
    writing: [],  // puts of the first files, still going
    opened: new Promise((resolve) => { storeOpened = resolve; }),
    async open(version) {
      try {
        if (window.caches && version) this.cache = await caches.open('course-' + version);
      } catch (e) {
        this.cache = null;  // a private window may refuse storage: the page works without it
      }
      storeOpened();
    },
    // Asked as soon as the index came, while the store still opens, so that the first files
    // are on their way: where the offline copy's worker runs the page it serves the store's
    // copy itself. A store already open is asked first (a visit whose worker has not come).
    async get(url, onBytes) {
      if (this.cache) {
        const kept = await this.cache.match(url).catch(() => null);
        if (kept) {
          const bytes = new Uint8Array(await kept.arrayBuffer());
          onBytes(bytes.length);
          return bytes;
        }
      }
      const bytes = await fetchBytes(url, onBytes);
      // Written while the page goes on: the first frame never waits on the disk.
      this.writing.push(this.opened.then(() => this.cache && this.cache.put(url, new Response(bytes))).catch(() => {}));
      return bytes;
    },
    // A file that follows while the course runs, straight into the module as its body streams:
    // the page holds no whole copy of it (the bytes once in the module stay there for the whole
    // visit). One from the network goes to the store first, as it streams, and then from the
    // store to the module: a body read twice at once (a clone) is held by the page until the
    // slower reader is done with it.
    async handOver(url, name) {
      let response = this.cache ? await this.cache.match(url).catch(() => null) : null;
      if (!response) {
        response = await fetchOk(url);
        if (this.cache && await this.cache.put(url, response).then(() => true, () => false))
          response = (await this.cache.match(url)) || await fetchOk(url);
        else if (response.bodyUsed) response = await fetchOk(url);  // the store refused it midway
      }
      const length = streamedLength(response);
      if (length === null) hand(name, new Uint8Array(await response.arrayBuffer()));
      else await streamInto(name, response.body, length);
    },
  };

  // How many bytes a body streams, when its headers say so: not for a compressed one, whose
  // Content-Length counts what the network carried.
  function streamedLength(response) {
    const length = response.headers.get('Content-Length');
    if (!response.body || length === null || response.headers.get('Content-Encoding')) return null;
    return /^\d+$/.test(length) ? Number(length) : null;
  }

  // Writes a body into the room the module makes for the file, a piece at a time as it comes;
  // the module reads the file only once the last piece is in. A body longer or shorter than
  // its headers said is refused (the file stays on its way, and is fetched again).
  async function streamInto(name, body, length) {
    const at = Module.ccall('course_file_stream', 'number', ['string', 'number'], [name, length]);
    const reader = body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > length) {
        reader.cancel().catch(() => {});
        throw new Error(name + ': longer than the ' + length + ' bytes its headers say');
      }
      // Read again each time: the module's memory may have grown, which replaces the view.
      Module.HEAPU8.set(value, at + filled);
      filled += value.length;
    }
    if (filled !== length) throw new Error(name + ': ' + filled + ' of the ' + length + ' bytes its headers say came');
    Module.ccall('course_file_filled', null, ['string'], [name]);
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

  // Hands one file to the module, by the name the manifest gives it, straight into the room
  // the module makes for it.
  function hand(name, bytes) {
    const at = Module.ccall('course_file_room', 'number', ['string', 'number'], [name, bytes.length]);
    Module.HEAPU8.set(bytes, at);
  }

  // The layout the course is shown in, chosen once, as it loads, by the viewport's size in CSS
  // px: the one whose stage is nearest the viewport's shape, so that the exact fit stretches it
  // least; never the desktop's on a screen under 540 CSS px on its short side (a phone), where
  // its controls come out smaller than a fingertip. Every layout holds the same clips and frames,
  // but the course keeps its layout for the whole visit: turning or resizing the screen refits
  // it and loses no place. `?layout=NAME` asks for one by name.
  function chooseLayout(index, width, height) {
    const layouts = index.layouts ||
      [{ name: 'desktop', manifest: 'manifest.json', width: index.width, height: index.height, first: index.first }];
    const asked = layouts.find((l) => l.name === params.get('layout'));
    if (asked) return asked;
    // The course runs held sideways (upright, the page asks to turn the screen): its long side across.
    const across = Math.max(width, height), down = Math.min(width, height);
    const fitting = layouts.filter((l) => l.name !== 'desktop' || down >= 540);
    const stretch = (l) => Math.abs(Math.log((across / down) / (l.width / l.height)));
    return (fitting.length ? fitting : layouts).reduce((best, l) => (stretch(l) < stretch(best) ? l : best));
  }

  // First the build's index of the bundle (`NAME/index.json`, scripts/web-index.py): the design
  // size, the bundle's files in the order the course meets them, those the first screens draw
  // from (`first`: the fonts and icon the loader reads among them), every file's size, and the
  // site's version, which names the store the site is kept in. The manifest goes to the module
  // unread. Those files come before the course starts; the rest of the bundle follows
  // while it runs (`background`).
  // Resolves once what the course loads from is handed over, with the pictures on their way.
  async function load() {
    let loaded = 0, total = 0;
    const progress = (n) => {
      loaded += n;
      const part = total ? Math.min(1, loaded / total) : 0;
      progressFill.style.transform = 'scaleX(' + part + ')';
      progressBar.setAttribute('aria-valuenow', String(Math.round(part * 100)));
      progressText.textContent = megabytes(loaded) + ' of ' + megabytes(total);
    };
    const indexFetched = fetchBytes(bundleName + '/index.json', () => {}, early.index);
    const compiled = startModule();
    makeContextEarly();
    const indexBytes = await indexFetched;
    mark('index');
    let index;
    try {
      index = JSON.parse(new TextDecoder().decode(indexBytes));
    } catch (e) {
      throw new Error(bundleName + '/index.json: ' + e.message);
    }
    status.version = index.version;
    store.open(index.version).then(() => mark('opened'));
    const layout = chooseLayout(index, window.innerWidth, window.innerHeight);
    stage = { width: layout.width || 1, height: layout.height || 1 };
    status.stage = stage;
    status.layout = layout.name;
    // In automation the whole bundle comes first, so that scripts run as they do headless.
    const all = index.files;
    const first = automation ? all : all.filter((f) => layout.first.includes(f));
    const later = all.filter((f) => !first.includes(f));
    // What the loader reads comes first; the first screens' pictures may follow while the
    // module loads the course (the first frame waits for them).
    const forLoad = automation || !index.load ? first : first.filter((f) => index.load.includes(f));
    const pictures = first.filter((f) => !forLoad.includes(f));
    const url = (f) => bundleName + '/' + f;
    const sizeOf = (urls) => urls.reduce((sum, u) => sum + (index.sizes[u] || 0), 0);
    total = sizeOf(['course.js', 'course.wasm', url(layout.manifest), ...first.map(url)]);
    progress(0);
    compiled.then(() => progress(sizeOf(['course.js', 'course.wasm'])));
    mark('fetching');
    const manifestFetched = store.get(url(layout.manifest), progress);
    const bodies = inParallel(forLoad.map(url), 6, (u) => store.get(u, progress));
    const picturesFetched = inParallel(pictures.map(url), 6, (u) => store.get(u, progress));
    // Made while the files come and the module compiles, when the page has little else to do.
    sound.prepare();
    const manifestBytes = await manifestFetched;
    await compiled;
    mark('compiled');
    hand('manifest.json', manifestBytes);
    for (const name of [...pictures, ...later]) Module.ccall('course_expect_file', null, ['string'], [name]);
    const handAll = (names, fetched) => fetched.forEach((bytes, i) => hand(names[i], bytes));
    handAll(forLoad, await bodies);
    mark('fetched');
    background.queue = later;
    // The pictures, which the course's start waits for; those that did not come are fetched
    // again with the rest, first, and the first frame waits for them.
    return {
      pictures: picturesFetched.then((fetched) => handAll(pictures, fetched), (e) => {
        console.warn(e.message || String(e));
        background.queue.unshift(...pictures);
      }),
    };
  }

  // The rest of the bundle, fetched while the course runs, a file or two at a time. What the
  // course waits for goes first: a sound with the sounds after it (the rest of its lesson), a
  // picture alone.
  let everyFileCame;
  const background = {
    queue: [],
    lanes: 0,
    done: new Promise((resolve) => { everyFileCame = resolve; }),
    need(name) {
      const at = this.queue.indexOf(name);
      if (at <= 0) return;
      const moved = name.endsWith('.ogg') ? this.queue.splice(at) : this.queue.splice(at, 1);
      this.queue.unshift(...moved);
    },
    start() {
      while (this.lanes < 2 && this.queue.length) this.lane();
      this.finish();
    },
    // Once the queue is empty and no lane is still handing a file over.
    finish() {
      if (this.lanes || this.queue.length) return;
      status.allArrivedAt = status.allArrivedAt || performance.now();
      everyFileCame();
    },
    async lane() {
      this.lanes++;
      while (this.queue.length) {
        const name = this.queue.shift();
        try {
          await store.handOver(bundleName + '/' + name, name);
        } catch (e) {
          // Tried again later; the course waits where it needs the file.
          console.warn(e.message || String(e));
          this.queue.push(name);
          await new Promise((r) => setTimeout(r, 2000));
        }
      }
      this.lanes--;
      this.finish();
    },
  };

  // The module: course.js as a script of the page, course.wasm compiled as it streams in
  // (from the network, or from the store by web/sw.js), which also lets the browser keep its
  // compiled code for the next visit. The service worker keeps both for offline use.
  function startModule() {
    return new Promise((resolve, reject) => {
      window.Module = {
        instantiateWasm(imports, receive) {
          instantiate(imports).then((result) => receive(result.instance, result.module), reject);
          return {};
        },
        coursePage: pageServices,
        onRuntimeInitialized: resolve,
        onAbort: (what) => reject(new Error('the module stopped: ' + what)),
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      };
      const element = document.createElement('script');
      element.src = 'course.js';
      element.onerror = () => reject(new Error('course.js could not be started'));
      document.body.appendChild(element);
    });
  }

  // Compiled as it streams in where the browser can (and the server names the wasm type), else
  // compiled whole.
  async function compileModule() {
    if (WebAssembly.compileStreaming) {
      try {
        const response = await fetchOk('course.wasm');
        // Into the store once it is open, so the service worker need not fetch it again.
        const copy = response.clone();
        store.opened.then(() => store.cache && store.cache.match('course.wasm').then((kept) =>
          kept || store.cache.put('course.wasm', copy))).catch(() => {});
        const m = await WebAssembly.compileStreaming(response);
        mark('module');
        return m;
      } catch (e) {
        console.warn('course.wasm could not be compiled as it streamed (' + e.message + '): compiled whole');
      }
    }
    return WebAssembly.compile(await (await fetchOk('course.wasm')).arrayBuffer());
  }

  async function instantiate(imports) {
    const compiled = await early.module;
    return { instance: await WebAssembly.instantiate(compiled, imports), module: compiled };
  }

  // The response to `url` (a fetch already started, or one started now), refused unless ok.
  async function fetchOk(url, fetched = fetch(url)) {
    const response = await fetched;
    if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    return response;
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
    root.requestFullscreen({ navigationUI: 'hide' }).then(lockLandscape, () => {});
  }

  // Where the browser allows it (in full screen, on a phone), the course stays landscape
  // however the phone is held; elsewhere the turn-your-phone screen asks for it.
  function lockLandscape() {
    const orientation = screen.orientation;
    if (orientation && orientation.lock) orientation.lock('landscape').catch(() => {});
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
      keyboard.field = on ? { x, y, w, h } : null;
      if (!on) {
        typing.blur();
        keyboard.place();
        return;
      }
      keyboard.place();
      typing.value = '';
      typing.focus({ preventScroll: true });
    },
    cursor(kind) { canvas.style.cursor = ['default', 'pointer', 'text'][kind] || 'default'; },
    need(name) { background.need(name); },
    waiting(on) {
      status.waiting = on;
      status.waits = (status.waits || 0) + (on ? 1 : 0);
      fetchingSign.hidden = !on;
    },
  };

  // ---- the on-screen keyboard ---------------------------------------------------------------

  // An on-screen keyboard covers the lower part of the screen (the visual viewport shrinks) or
  // shrinks the page itself. Either way the course keeps its size and shape: while a field
  // types, the canvas slides up just enough for the field to show above the keyboard, and back
  // down when typing ends. The hidden input lies over the field, so the browser keeps it too.
  const keyboard = {
    field: null,  // the typing field, in stage fractions
    shift: 0,     // CSS px the canvas is slid up by
    visibleHeight() {
      const view = window.visualViewport;
      return view ? view.height + view.offsetTop : window.innerHeight;
    },
    place() {
      const cssHeight = parseFloat(canvas.style.height) || window.innerHeight;
      const cssWidth = parseFloat(canvas.style.width) || window.innerWidth;
      const f = this.field;
      this.shift = 0;
      if (f) {
        const margin = 8;
        const bottom = (f.y + f.h) * cssHeight + margin;
        this.shift = Math.max(0, Math.min(bottom - this.visibleHeight(), f.y * cssHeight));
      }
      canvas.style.transform = this.shift ? 'translateY(' + -this.shift + 'px)' : '';
      status.keyboardShift = this.shift;
      if (!f) return;
      typing.style.left = f.x * cssWidth + 'px';
      typing.style.top = f.y * cssHeight - this.shift + 'px';
      typing.style.width = Math.max(1, f.w * cssWidth) + 'px';
      typing.style.height = Math.max(1, f.h * cssHeight) + 'px';
    },
    wire() {
      if (window.visualViewport) {
        window.visualViewport.addEventListener('resize', () => this.place());
        window.visualViewport.addEventListener('scroll', () => this.place());
      }
    },
  };

  // ---- the canvas: size, pointer ------------------------------------------------------------

  // Exact fit from the top-left: the canvas covers the viewport, its pixels those of the
  // screen, so text and edges stay sharp on high-density screens. A page shrunk in height
  // alone while a field types is the on-screen keyboard's doing: the canvas keeps its size.
  let fitted = { width: 0, height: 0 };
  function fit() {
    if (!automation && textEntryOn && window.innerWidth === fitted.width && window.innerHeight < fitted.height) {
      keyboard.place();
      return;
    }
    let width, height;
    if (automation) {
      // The design size, pixel for pixel, as the desktop's screenshots are.
      width = stage.width;
      height = stage.height;
      canvas.style.width = width / devicePixelRatio + 'px';
      canvas.style.height = height / devicePixelRatio + 'px';
    } else {
      const cssWidth = window.innerWidth, cssHeight = window.innerHeight;
      fitted = { width: cssWidth, height: cssHeight };
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssHeight + 'px';
      width = Math.max(1, Math.round(cssWidth * devicePixelRatio));
      height = Math.max(1, Math.round(cssHeight * devicePixelRatio));
    }
    canvas.width = width;
    canvas.height = height;
    if (window.Module && Module._course_resize) Module._course_resize(width, height);
    keyboard.place();
  }

  let pointerId = null, textEntryOn = false;
  function stageFractions(e) {
    const box = canvas.getBoundingClientRect();
    return [(e.clientX - box.left) / Math.max(1, box.width), (e.clientY - box.top) / Math.max(1, box.height)];
  }
  // How far around its point a fingertip reaches, in CSS px: a touch this near a control takes it.
  const FINGER_REACH = 22;
  function pointer(phase, e) {
    const [fx, fy] = stageFractions(e);
    const box = canvas.getBoundingClientRect();
    const touch = e.pointerType === 'touch';
    Module._course_pointer(phase, fx, fy, touch ? FINGER_REACH / Math.max(1, box.width) : 0,
                           touch ? FINGER_REACH / Math.max(1, box.height) : 0);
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
    document.addEventListener('visibilitychange', () => Module._course_active(document.hidden ? 0 : 1));
  }

  // ---- coming back from the background ------------------------------------------------------

  // A phone suspends the page's sound while it is hidden, and releases the wake lock: both are
  // taken up again as soon as the page shows and at every tap or key (a browser that refused
  // to resume without a gesture takes it then). A suspended sound also holds the screen: the
  // frame on screen is the one being heard.
  function resumeDevices() {
    if (!running || document.hidden) return;
    const context = sound.context;
    if (context && context.state !== 'running' && context.state !== 'closed') context.resume().catch(() => {});
    acquireWakeLock();
  }
  function wireResume() {
    document.addEventListener('visibilitychange', resumeDevices);
    window.addEventListener('pageshow', resumeDevices);
    for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, resumeDevices, true);
  }

  // ---- running ------------------------------------------------------------------------------

  function frame() {
    if (!running) return;
    status.steps++;
    if (status.firstFrameAt === null && Module._course_drawn() > 0) status.firstFrameAt = performance.now();
    const going = Module._course_step();
    // Once the step's sound is queued and its picture drawn (web/sound-output.js).
    sound.play();
    if (going) requestAnimationFrame(frame);
  }

  function beginCourse() {
    if (!Module._course_start()) {
      fail(Module.UTF8ToString(Module._course_error()));
      return;
    }
    if (Module._course_drawn() > 0) status.firstFrameAt = performance.now();
    show('running');
    running = true;
    wireKeys();
    wireResume();
    background.start();
    keepOffline();
    requestAnimationFrame(frame);
  }

  // Browsers start sound and full screen only within a gesture, so the course starts at the
  // learner's tap. One made while the course still loads is taken as it comes (the loading
  // screen then says the course starts by itself), so that a learner who taps at once waits
  // only for the loading; else the start screen asks for it. A phone held upright shows the
  // turn-your-phone screen over both: a tap there is taken too, and its full screen turns the
  // course landscape where the browser can lock it.
  let startTapped, tapTaken = false;
  const startTap = new Promise((resolve) => { startTapped = resolve; });
  function takeStartTap() {
    const surfaces = [screens.loading, screens.start, document.getElementById('turn')];
    const tap = () => {
      if (status.error) return;
      surfaces.forEach((surface) => surface.removeEventListener('pointerup', tap));
      tapTaken = true;
      enterFullScreen();
      mark('tapped');
      if (status.phase === 'loading')
        screens.loading.firstElementChild.textContent = 'The course starts as soon as it has loaded…';
      sound.unlock().then(() => {
        mark('unlocked');
        startTapped();
      });
    };
    surfaces.forEach((surface) => surface.addEventListener('pointerup', tap));
    status.takesTap = true;
  }

  async function startAtTap() {
    status.readyAt = performance.now();
    if (!tapTaken) show('start');
    await startTap;
    status.audio = { context: sound.context, output: sound.output };
    beginCourse();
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

  // ---- offline ------------------------------------------------------------------------------

  // A newer build's worker waiting to take over does so now, before anything of this visit is
  // loaded, so that the page never mixes files of two builds.
  // Returns whether one did: what was fetched before then came from the old one.
  async function takeNewerWorker() {
    if (!navigator.serviceWorker) return false;
    const registration = await navigator.serviceWorker.getRegistration().catch(() => null);
    if (!registration || !registration.waiting || !navigator.serviceWorker.controller) return false;
    const changed = new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
    registration.waiting.postMessage('take-over');
    await Promise.race([changed, new Promise((r) => setTimeout(r, 3000))]);
    return true;
  }

  // Once the whole bundle came and is in the store, which the worker then need not fetch
  // again. Not before: every file that follows would pass through it, and on a cross-origin
  // isolated page (a host that sends the headers) the worker cannot share the page's renderer
  // and starts one of its own (some 100 MB), which would compete with the first frame.
  function keepOffline() {
    if (!navigator.serviceWorker || automation) return;
    Promise.all([...store.writing, background.done]).then(() => navigator.serviceWorker.register('sw.js'))
      .catch((e) => console.warn('no offline copy: ' + e.message));
  }

  async function main() {
    microphone.watchPermission();
    if (!automation) takeStartTap();
    let pictures;
    try {
      if (await takeNewerWorker()) early = startEarly();
      ({ pictures } = await load());
    } catch (e) {
      fail(e.message || String(e));
      return;
    }
    mark('handed');
    if (!Module._course_load(automation ? 1 : 0)) {
      fail(Module.UTF8ToString(Module._course_error()));
      return;
    }
    mark('loaded');
    // They came while the course loaded.
    await pictures;
    mark('pictures');
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    keyboard.wire();
    window.inspectCourse = (path) => JSON.parse(Module.ccall('course_inspect', 'string', ['string'], [path]));
    window.courseStats = () => JSON.parse(Module.UTF8ToString(Module._course_stats()));
    if (automation) {
      startAutomation();
      return;
    }
    wirePointer();
    startAtTap();
  }

  // The module's download and compiling, and the bundle's index, start before anything else
  // of the page: on a slow phone they are most of the wait for the first frame.
  function startEarly() {
    mark('script');
    const started = { index: fetch(bundleName + '/index.json'), module: compileModule() };
    started.module.catch(() => {});  // reported where the module is instantiated
    return started;
  }
  let early = startEarly();

  main();
})();

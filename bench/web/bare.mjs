// Chromium driven through a bare DevTools pipe, for the memory measurements and the first frame
// as the page alone makes it. The test driver turns the network domain on in every page, and
// the browser then keeps a copy of every response body in the page's renderer for the driver to
// ask for (some 50 MB once the course's narration came): memory a learner's browser never
// holds. Its waits also run in the page: a script of its own compiled there, and a check every
// few ms, on the page's one thread, which the course's start-up needs whole. Here no domain is
// on that the measurement does not use, and a wait checks one short expression at each of the
// page's animation frames (`soon`) or every 50 ms (`until`).
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { findChromium, chromiumArgs } from '../../tests/web/harness.mjs';

async function bareBrowser() {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'bench-bare-'));
  // As the test driver starts it, so that the browser keeps the same processes of its own.
  const asTheDriverDoes = ['--headless', '--no-startup-window', '--hide-scrollbars', '--mute-audio',
    '--disable-field-trial-config', '--disable-extensions', '--disable-component-extensions-with-background-pages',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows', '--disable-renderer-backgrounding',
    '--disable-back-forward-cache', '--disable-dev-shm-usage', '--enable-features=CDPScreenshotNewSurface'];
  const chrome = spawn(findChromium(),
    [...asTheDriverDoes, '--remote-debugging-pipe', '--user-data-dir=' + profile, ...chromiumArgs()],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  let next = 0, buffered = '';
  const replies = new Map(), listeners = new Set();
  chrome.stdio[4].setEncoding('utf8');
  chrome.stdio[4].on('data', (data) => {
    buffered += data;
    for (let end; (end = buffered.indexOf('\0')) >= 0; buffered = buffered.slice(end + 1)) {
      const message = JSON.parse(buffered.slice(0, end));
      const reply = replies.get(message.id);
      if (!reply) for (const listener of listeners) listener(message);
      else if (message.error) reply.reject(new Error(message.error.message));
      else reply.resolve(message.result);
      replies.delete(message.id);
    }
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    replies.set(++next, { resolve, reject });
    chrome.stdio[3].write(JSON.stringify({ id: next, method, params, sessionId }) + '\0');
  });
  const close = async () => {
    const gone = new Promise((resolve) => chrome.once('exit', resolve));
    send('Browser.close').catch(() => {});
    await Promise.race([gone, new Promise((resolve) => setTimeout(resolve, 5000))]);
    chrome.kill();
    rmSync(profile, { recursive: true, force: true });
  };
  return { send, listeners, close };
}

// A trace's events, as the session `sessionId` (the browser's when undefined) records them.
async function traceOf(browser, sessionId) {
  const done = new Promise((resolve) => {
    const listener = (m) => {
      if (m.method !== 'Tracing.tracingComplete' || m.sessionId !== sessionId) return;
      browser.listeners.delete(listener);
      resolve(m.params.stream);
    };
    browser.listeners.add(listener);
  });
  await browser.send('Tracing.start', { traceConfig: { includedCategories: ['__metadata', 'devtools.timeline',
    'disabled-by-default-devtools.timeline'] }, transferMode: 'ReturnAsStream' }, sessionId);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await browser.send('Tracing.end', {}, sessionId);
  const stream = await done;
  let text = '';
  for (;;) {
    const part = await browser.send('IO.read', { handle: stream }, sessionId);
    text += part.base64Encoded ? Buffer.from(part.data, 'base64').toString('utf8') : part.data;
    if (part.eof) break;
  }
  await browser.send('IO.close', { handle: stream }, sessionId);
  const trace = JSON.parse(text);
  return trace.traceEvents || trace;
}

// The page's own trace names the process of each of its frames (in its first event); the
// browser's names every thread of every process, a service worker's among them.
async function processesOfTheVisit(browser, sessionId) {
  const pids = new Set();
  for (const from of [sessionId, undefined]) {
    for (const e of await traceOf(browser, from)) {
      if (e.name === 'TracingStartedInBrowser') for (const f of e.args.data?.frames || []) pids.add(f.processId);
      if (e.name === 'thread_name' && e.args.name === 'ServiceWorker thread') pids.add(e.pid);
    }
  }
  return pids;
}

// The high-water mark of resident memory of the browser's renderer processes, in MB, two ways:
// `all` sums every renderer; `tab` only those of the visit: the processes of the page's frames
// and the one running its service worker. The others are the browser's own whatever page it
// shows (its top-chrome web UI, the spare renderer it keeps ready for the next navigation),
// the same for the course and the empty page. The marks are read before the processes are told
// apart, which takes a moment of tracing.
async function peaks(browser, sessionId) {
  const { processInfo } = await browser.send('SystemInfo.getProcessInfo');
  const marks = new Map();
  for (const p of processInfo.filter((p) => p.type === 'renderer'))
    marks.set(p.id, Number(/VmHWM:\s+(\d+)/.exec(readFileSync('/proc/' + p.id + '/status', 'utf8'))[1]) / 1024);
  const tab = await processesOfTheVisit(browser, sessionId);
  const sum = (pids) => pids.reduce((mb, pid) => mb + marks.get(pid), 0);
  return { all: sum([...marks.keys()]), tab: sum([...marks.keys()].filter((pid) => tab.has(pid))) };
}

// A visit to `url` at 915 x 412 CSS px with the CPU slowed `throttle` times: the course tapped
// to start as soon as `tappable` (an expression in the page) holds, the first frame's time and
// the page's marks, the peaks at the first frame and, for the course, once every file came and
// its service worker runs.
export async function memoryOfVisit(url, { course, throttle, tappable }) {
  const browser = await bareBrowser();
  try {
    const { browserContextId } = await browser.send('Target.createBrowserContext');
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const page = (method, params) => browser.send(method, params, sessionId);
    const until = async (expression) => {
      for (const start = Date.now(); Date.now() - start < 300000;) {
        const { result } = await page('Runtime.evaluate', { expression, returnByValue: true });
        if (result.value) return;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      throw new Error('the page never came to ' + expression);
    };
    const soon = (expression) => page('Runtime.evaluate', { awaitPromise: true, expression:
      `new Promise((resolve) => { const check = () => (${expression}) ? resolve(true) : requestAnimationFrame(check); check(); })` });
    await page('Emulation.setDeviceMetricsOverride', { width: 915, height: 412, deviceScaleFactor: 1, mobile: false });
    await page('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page('Page.navigate', { url });
    if (course) {
      await until('!!window.coursePage');
      await soon(`(${tappable}) || !!window.coursePage.error`);
      for (const type of ['mousePressed', 'mouseReleased'])
        await page('Input.dispatchMouseEvent', { type, x: 10, y: 10, button: 'left', clickCount: 1 });
    }
    await until('!!window.coursePage');
    await soon('window.coursePage.firstFrameAt !== null');
    const { result } = await page('Runtime.evaluate', { returnByValue: true,
      expression: 'JSON.stringify({ at: window.coursePage.firstFrameAt, marks: window.coursePage.marks || {} })' });
    const { at, marks } = JSON.parse(result.value);
    const first = await peaks(browser, sessionId);
    if (!course) return { bareAt: at, bareMarks: marks, peak: first, peakAll: null };
    // The service worker's renderer counts too: read once it runs the page.
    await until('!!window.coursePage.allArrivedAt && !!navigator.serviceWorker.controller');
    return { bareAt: at, bareMarks: marks, peak: first, peakAll: await peaks(browser, sessionId) };
  } finally {
    await browser.close();
  }
}

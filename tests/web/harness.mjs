// What every browser test shares: the site served on a free port of this machine, and
// Chromium (found on PATH or in COURSE_CHROMIUM) headless, with a fake microphone that beeps
// and a fake permission prompt that says yes.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export function findChromium() {
  if (process.env.COURSE_CHROMIUM) return process.env.COURSE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium on PATH (set COURSE_CHROMIUM to its executable)');
}

// The site as a static host serves it, or with `isolated` cross-origin isolated (serve-web.py).
export async function serve({ isolated = false } = {}) {
  const site = path.join(root, 'build/web/site');
  if (!existsSync(path.join(site, 'index.html'))) throw new Error('no browser build: run scripts/build-web.sh');
  const options = ['--port', '0', '--site', site, ...(isolated ? ['--isolated'] : [])];
  const server = spawn('python3', [path.join(root, 'scripts/serve-web.py'), ...options],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const m = /http:\/\/localhost:(\d+)\//.exec(seen);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error('serve-web.py ended with ' + code)));
  });
  return { url, close: () => server.kill() };
}

// What every launch of Chromium for the tests and the benches passes.
export function chromiumArgs() {
  const args = [
    '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    '--autoplay-policy=no-user-gesture-required',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
  ];
  // Chromium refuses to start as root with its sandbox on; the learners' machines never need this.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

export async function launch() {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
}

// The site and one browser for a test file: filled in before its tests, closed after them.
export function servedBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// A page of the course, loaded to its start screen (or, in automation mode, ready for scripts).
// With `touch`, taps are touches, as on a phone.
const touchPages = new WeakSet();
export async function openCourse(browser, url, { query = '', viewport = { width: 1280, height: 720 }, scale = 1, touch = false } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: touch, permissions: ['microphone'] });
  const page = await context.newPage();
  if (touch) touchPages.add(page);
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(url + query);
  await page.waitForFunction(() => window.coursePage && ['start', 'automation', 'loading'].includes(window.coursePage.phase)
    && (window.coursePage.phase !== 'loading' || window.coursePage.error), null, { timeout: 60000 });
  const error = await page.evaluate(() => window.coursePage.error);
  if (error) throw new Error('the page did not load: ' + error);
  return { page, context, problems };
}

export const inspect = (page, clip) => page.evaluate((p) => window.inspectCourse(p), clip);

// Taps (a touch-like pointer press) at the middle of a clip's bounds, where a learner would.
export async function tapClip(page, clip) {
  const state = await inspect(page, clip);
  if (!state.exists) throw new Error('no clip at ' + clip);
  const at = await page.evaluate((b) => {
    const box = document.getElementById('course').getBoundingClientRect();
    const stage = window.coursePage.stage;
    return {
      x: box.left + (b.x + b.w / 2) / stage.width * box.width,
      y: box.top + (b.y + b.h / 2) / stage.height * box.height,
    };
  }, state.bounds);
  if (touchPages.has(page)) await page.touchscreen.tap(at.x, at.y);
  else await page.mouse.click(at.x, at.y);
}

// Waits until a clip's state passes `test`, polling on the page's real clock.
export async function waitForClip(page, clip, test, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const state = await inspect(page, clip);
    if (test(state)) return state;
    if (Date.now() - start > timeout) throw new Error(clip + ' never got there: ' + JSON.stringify(state));
    await page.waitForTimeout(100);
  }
}

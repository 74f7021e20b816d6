// The course on a phone, in headless Chromium: it starts on what its first screens draw and
// fetches the rest as it runs, waits on a line whose narration has not come, starts a second
// time with the server gone, takes its sound back after the background and at a tap, asks an
// upright phone to turn, lets a fingertip reach a small control, and keeps a typing field above
// the on-screen keyboard without squashing the course.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serve, openCourse, inspect, tapClip, waitForClip, servedBrowser } from './harness.mjs';

const phone = { viewport: { width: 915, height: 412 }, scale: 2.6, touch: true };

const shared = servedBrowser();

async function start(page) {
  await page.mouse.click(200, 200);
  await page.waitForFunction(() => window.coursePage.phase === 'running');
  await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing, 30000);
}

const voice = (url) => /\/course\/voice\/.*\.ogg$/.test(url);

describe('starting on what the first screens draw', () => {
  it('fetches no narration before the first frame, each file once, with the CPU throttled 4x', async () => {
    const context = await shared.browser.newContext({ viewport: phone.viewport, hasTouch: true });
    const page = await context.newPage();
    await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const requests = [];
    page.on('request', (r) => requests.push({ method: r.method(), url: r.url(), at: Date.now() }));
    await page.goto(shared.server.url);
    await page.waitForFunction(() => window.coursePage.phase === 'start', null, { timeout: 60000 });
    await page.mouse.click(200, 200);
    await page.waitForFunction(() => window.coursePage.firstFrameAt !== null, null, { timeout: 60000 });
    const firstFrame = requests.length;
    assert.deepEqual(requests.filter((r) => r.method !== 'GET'), [], 'no HEAD requests for sizes');
    assert.deepEqual(requests.slice(0, firstFrame).filter((r) => voice(r.url)), []);
    await page.waitForFunction(() => window.coursePage.allArrivedAt, null, { timeout: 120000, polling: 500 });
    const voices = requests.filter((r) => voice(r.url)).map((r) => r.url);
    assert.ok(voices.length > 300, 'the narration came after the first frame: ' + voices.length);
    assert.equal(new Set(voices).size, voices.length, 'each file fetched once');
    await context.close();
  });

  it('waits on a line whose narration has not come, showing that it loads, and plays it once it came', async () => {
    const context = await shared.browser.newContext({ viewport: phone.viewport });
    let release;
    const released = new Promise((r) => { release = r; });
    await context.route('**/course/voice/line061.ogg', async (route) => {
      await released;
      await route.continue();
    });
    const page = await context.newPage();
    await page.goto(shared.server.url);
    await page.waitForFunction(() => window.coursePage.phase === 'start', null, { timeout: 60000 });
    await start(page);
    await tapClip(page, 'l1/lesson3');
    await page.waitForFunction(() => window.coursePage.waiting === true);
    assert.equal(await page.isVisible('#fetching'), true);
    const held = await inspect(page, 'mysound');
    await page.waitForTimeout(1000);
    assert.equal((await inspect(page, 'mysound')).frame, held.frame, 'the timeline stands while the sound is missing');
    assert.equal((await inspect(page, 'txtcon')).frame, 61);
    release();
    await page.waitForFunction(() => window.coursePage.waiting === false);
    assert.equal(await page.isVisible('#fetching'), false);
    await waitForClip(page, 'mysound', (s) => s.frame > held.frame + 12, 5000);
    await context.close();
  });
});

describe('a second visit with the server gone', () => {
  it('starts from the offline copy and speaks a lesson', async () => {
    const own = await serve();
    const context = await shared.browser.newContext({ viewport: phone.viewport });
    const first = await context.newPage();
    await first.goto(own.url);
    await first.waitForFunction(() => window.coursePage.phase === 'start', null, { timeout: 60000 });
    await start(first);
    await first.waitForFunction(() => window.coursePage.allArrivedAt, null, { timeout: 120000, polling: 500 });
    await first.evaluate(() => navigator.serviceWorker.ready);
    await first.waitForFunction(() => navigator.serviceWorker.controller);
    await first.close();
    own.close();

    const page = await context.newPage();
    await page.goto(own.url);
    await page.waitForFunction(() => window.coursePage.phase === 'start', null, { timeout: 60000 });
    await start(page);
    await tapClip(page, 'l1/lesson3');
    await waitForClip(page, 'txtcon', (s) => s.frame === 61, 5000);
    const line = await waitForClip(page, 'mysound', (s) => s.playing);
    await waitForClip(page, 'mysound', (s) => s.frame > line.frame + 12, 5000);
    assert.equal(await page.evaluate(() => window.coursePage.waits || 0), 0, 'nothing to wait for');
    await context.close();
  });
});

describe('back from the background', () => {
  // A page that can be shown hidden, and a wake lock that counts what it is asked and, as a
  // browser does, lets go when the page is hidden.
  async function phonePage() {
    const context = await shared.browser.newContext({ viewport: phone.viewport, hasTouch: true });
    await context.addInitScript(() => {
      window.wakeRequests = 0;
      const held = [];
      Object.defineProperty(navigator, 'wakeLock', {
        value: {
          request: () => {
            window.wakeRequests++;
            const lock = new EventTarget();
            lock.release = () => Promise.resolve(lock.dispatchEvent(new Event('release')));
            held.push(lock);
            return Promise.resolve(lock);
          },
        },
      });
      let hidden = false;
      Object.defineProperty(document, 'hidden', { get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
      window.setHidden = (h) => {
        hidden = h;
        if (h) held.splice(0).forEach((lock) => lock.release());
        document.dispatchEvent(new Event('visibilitychange'));
      };
    });
    const page = await context.newPage();
    await page.goto(shared.server.url);
    await page.waitForFunction(() => window.coursePage.phase === 'start', null, { timeout: 60000 });
    await start(page);
    return { page, context };
  }
  const soundState = (page) => page.evaluate(() => window.coursePage.audio.context.state);

  it('resumes the sound the browser suspended while hidden, and the wake lock, once the page shows', async () => {
    const { page, context } = await phonePage();
    const locks = await page.evaluate(() => window.wakeRequests);
    await page.evaluate(async () => {
      window.setHidden(true);
      await window.coursePage.audio.context.suspend();
    });
    await page.waitForTimeout(300);
    assert.equal(await soundState(page), 'suspended');
    await page.evaluate(() => window.setHidden(false));
    await page.waitForFunction(() => window.coursePage.audio.context.state === 'running', null, { timeout: 3000 });
    assert.ok(await page.evaluate(() => window.wakeRequests) > locks);
    await context.close();
  });

  it('resumes suspended sound at a tap, and the screen follows the tap', async () => {
    const { page, context } = await phonePage();
    await page.evaluate(() => window.coursePage.audio.context.suspend());
    const drawn = await page.evaluate(() => window.courseStats().drawn);
    await tapClip(page, 'l1/lesson2');
    await page.waitForFunction(() => window.coursePage.audio.context.state === 'running', null, { timeout: 3000 });
    await waitForClip(page, 'txtcon', (s) => s.label === 'l2', 5000);
    // The new line is drawn: a suspended sound no longer holds the screen.
    await page.waitForFunction((d) => window.courseStats().drawn > d, drawn, { timeout: 5000 });
    await context.close();
  });
});

describe('the phone held upright', () => {
  it('shows the turn-your-phone screen instead of a squeezed course, and not when sideways or on a desktop', async () => {
    for (const [viewport, touch, turned] of [[{ width: 412, height: 915 }, true, true], [{ width: 768, height: 1024 }, true, true],
                                             [{ width: 915, height: 412 }, true, false], [{ width: 600, height: 800 }, false, false]]) {
      const { page, context } = await openCourse(shared.browser, shared.server.url, { viewport, scale: 2, touch });
      assert.equal(await page.isVisible('#turn'), turned, JSON.stringify({ viewport, touch }));
      if (turned) {
        await page.touchscreen.tap(200, 400);
        await page.waitForFunction(() => window.coursePage.phase === 'running');
      }
      await context.close();
    }
  });
});

describe('touch on a small screen', () => {
  it('lets a fingertip beside a small control reach it, and only a finger', async () => {
    // The desktop's layout, whose controls come out smaller than a fingertip on a phone (the
    // page shows a phone its compact layout, where none is).
    const { page, context } = await openCourse(shared.browser, shared.server.url, { ...phone, query: '?layout=desktop' });
    await start(page);
    const about = await inspect(page, 'about');
    // 14 CSS px below the control's drawing, in CSS px of the page, and as stage fractions.
    const at = await page.evaluate((b) => {
      const box = document.getElementById('course').getBoundingClientRect();
      const stage = window.coursePage.stage;
      return { x: (b.x + b.w / 2) / stage.width * box.width, y: (b.y + b.h) / stage.height * box.height + 14,
               width: box.width, height: box.height };
    }, about.bounds);
    const target = (reach) => page.evaluate(([x, y, rx, ry]) => Module.ccall('course_touch_target', 'string',
      ['number', 'number', 'number', 'number'], [x, y, rx, ry]), [at.x / at.width, at.y / at.height, reach / at.width, reach / at.height]);
    assert.equal(await target(0), '', 'a mouse there reaches nothing');
    assert.equal(await target(22), '/about');
    await page.touchscreen.tap(at.x, at.y);
    await waitForClip(page, 'aboutt', (s) => s.frame > 1, 3000);
    await context.close();
  });

  it('keeps the quiz\'s answer field above the on-screen keyboard without squashing the course', async () => {
    const { page, context } = await openCourse(shared.browser, shared.server.url, phone);
    await start(page);
    await tapClip(page, 'quizee');
    await waitForClip(page, 'quizehome', (s) => s.frame === 15 && !s.playing);
    await tapClip(page, 'quizehome/levelqiz/input_txt1');
    const canvasBox = () => page.evaluate(() => {
      const c = document.getElementById('course');
      return { height: c.getBoundingClientRect().height, pixels: c.height, field: document.getElementById('typing').getBoundingClientRect().bottom };
    });
    const before = await canvasBox();
    // A keyboard over the page: the visual viewport shrinks to its upper 180 CSS px.
    await page.evaluate(() => {
      const view = window.visualViewport;
      Object.defineProperty(view, 'height', { get: () => 180, configurable: true });
      view.dispatchEvent(new Event('resize'));
    });
    let now = await canvasBox();
    assert.equal(now.height, before.height, 'the course keeps its size');
    assert.ok(now.field <= 180, 'the field shows above the keyboard: ' + now.field);
    // A keyboard that shrinks the page itself.
    await page.evaluate(() => { delete window.visualViewport.height; });
    await page.setViewportSize({ width: 915, height: 200 });
    await page.waitForTimeout(200);
    now = await canvasBox();
    assert.equal(now.pixels, before.pixels, 'the canvas is not squashed');
    assert.ok(now.field <= 200, 'the field shows above the keyboard: ' + now.field);
    await page.keyboard.type('x');
    assert.equal((await inspect(page, 'quizehome/levelqiz/input_txt1')).text, 'x');
    await context.close();
  });
});

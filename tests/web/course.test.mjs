// The course in headless Chromium on the real clock: loading, the start tap, choosing a lesson
// where its button is drawn, a line advancing after its pause, the quiz typed through the
// hidden input, a recording from the fake microphone played back, and the back key.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, openCourse, inspect, tapClip, waitForClip } from './harness.mjs';

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A page tapped past its start screen and waited on until the opening has come to rest.
async function mainScreen(options) {
  const course = await openCourse(browser, server.url, options);
  await course.page.mouse.click(200, 200);
  await course.page.waitForFunction(() => window.coursePage.phase === 'running');
  await waitForClip(course.page, '/', (s) => s.frame === 203 && !s.playing);
  return course;
}

describe('loading and the start tap', () => {
  it('counts every byte of the module and the bundle, then waits for a tap', async () => {
    const { page, context } = await openCourse(browser, server.url);
    const loaded = await page.evaluate(() => ({
      phase: window.coursePage.phase,
      bar: document.getElementById('progress').getAttribute('aria-valuenow'),
      text: document.getElementById('progress-text').textContent,
      canvas: [document.getElementById('course').width, document.getElementById('course').height],
    }));
    assert.equal(loaded.phase, 'start');
    assert.equal(loaded.bar, '100');
    const [done, total] = loaded.text.split(' of ');
    assert.equal(done, total);
    assert.deepEqual(loaded.canvas, [1280, 720]);
    assert.equal(await inspect(page, '/').then((s) => s.exists), false, 'nothing runs before the tap');
    await page.mouse.click(10, 10);
    await page.waitForFunction(() => window.coursePage.phase === 'running');
    assert.equal(await page.evaluate(() => window.coursePage.audio.context.state), 'running');
    assert.equal((await inspect(page, '/')).exists, true);
    await context.close();
  });

  it('enters full screen on the tap and keeps the screen awake while the course runs', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    // A wake lock that records what it is asked: headless Chromium grants none of its own.
    await context.addInitScript(() => {
      window.wakeRequests = [];
      Object.defineProperty(navigator, 'wakeLock', {
        value: { request: (type) => { window.wakeRequests.push(type); return Promise.resolve({ addEventListener() {}, release: () => Promise.resolve() }); } },
      });
    });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.coursePage && window.coursePage.phase === 'start', null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await page.mouse.click(10, 10);
    await page.waitForFunction(() => window.coursePage.phase === 'running');
    assert.equal(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.tagName), 'HTML');
    assert.deepEqual(await page.evaluate(() => window.wakeRequests), ['screen']);
    await context.close();
  });

  it('takes a tap made while it loads and starts as soon as it has loaded, with no start screen', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    // Whether the start screen ever showed.
    await context.addInitScript(() => {
      window.startShown = false;
      document.addEventListener('DOMContentLoaded', () => {
        const start = document.getElementById('start');
        new MutationObserver(() => { window.startShown ||= !start.hidden; }).observe(start, { attributes: true });
      });
    });
    // The manifest is held back until the tap is in, so the course is still loading at it.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await context.route(/\/course\/manifest[^/]*\.json$/, async (route) => { await held; await route.continue(); });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.coursePage && window.coursePage.takesTap, null, { timeout: 60000 });
    await page.mouse.click(10, 10);
    assert.equal(await page.evaluate(() => window.coursePage.phase), 'loading');
    assert.match(await page.textContent('#loading p'), /starts as soon as it has loaded/);
    assert.equal(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.tagName), 'HTML');
    release();
    await page.waitForFunction(() => window.coursePage.phase === 'running', null, { timeout: 60000 });
    await page.waitForFunction(() => window.coursePage.firstFrameAt !== null);
    assert.equal(await page.evaluate(() => window.startShown), false);
    assert.equal(await page.evaluate(() => window.coursePage.audio.context.state), 'running');
    await context.close();
  });

  it('names the file at fault when the bundle cannot be fetched', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(server.url + '?bundle=nosuchcourse');
    await page.waitForFunction(() => window.coursePage && window.coursePage.error);
    const shown = await page.textContent('#loading p');
    assert.match(shown, /The course could not be loaded: nosuchcourse\/index\.json: 404/);
    await context.close();
  });

  it('fills a high-density screen pixel for pixel and follows a rotation', async () => {
    const { page, context } = await openCourse(browser, server.url, { viewport: { width: 640, height: 360 }, scale: 2 });
    assert.deepEqual(await page.evaluate(() => [document.getElementById('course').width, document.getElementById('course').height]), [1280, 720]);
    await page.setViewportSize({ width: 360, height: 640 });
    await page.waitForFunction(() => document.getElementById('course').width === 720);
    assert.equal(await page.evaluate(() => document.getElementById('course').height), 1280);
    await context.close();
  });
});

describe('the conversation on the real clock', () => {
  let course;
  before(async () => { course = await mainScreen(); });
  after(async () => { await course.context.close(); });

  it('chooses the lesson whose button is tapped and shows its line and title', async () => {
    await tapClip(course.page, 'l1/lesson3');
    const line = await waitForClip(course.page, 'txtcon', (s) => s.frame === 61, 5000);
    assert.equal(line.label, 'l3');
    assert.equal((await inspect(course.page, 'lessontitel')).frame, 3);
    assert.equal((await inspect(course.page, 'mysound')).playing, true);
  });

  it('moves to the next line once the line was spoken and its pause ran out', async () => {
    await waitForClip(course.page, 'txtcon', (s) => s.frame === 62, 30000);
  });

  it('does nothing on the browser\'s back navigation, however often', async () => {
    for (let i = 0; i < 2; ++i) {
      await course.page.goBack({ waitUntil: 'commit' }).catch(() => {});
      await course.page.waitForTimeout(200);
      assert.equal(await course.page.evaluate(() => window.coursePage.phase), 'running');
      assert.equal((await inspect(course.page, '/')).exists, true);
    }
    assert.deepEqual(course.problems, []);
  });

  it('opens the website in a new tab that cannot reach back to the course', async () => {
    await course.context.route('https://example.org/**', (route) => route.fulfill({ body: 'the website' }));
    const opened = course.context.waitForEvent('page');
    await tapClip(course.page, 'website');
    const tab = await opened;
    await tab.waitForLoadState();
    assert.equal(tab.url(), 'https://example.org/course');
    assert.equal(await tab.evaluate(() => window.opener), null);
    await tab.close();
    assert.equal(await course.page.evaluate(() => window.coursePage.phase), 'running');
  });

  it('ends the run on the exit control and says the tab may be closed', async () => {
    await tapClip(course.page, 'exitb');
    await course.page.waitForFunction(() => window.coursePage.phase === 'ended');
    assert.equal(await course.page.isVisible('#ended'), true);
    assert.equal(await course.page.textContent('#ended'), '\n  You can close this tab now\n');
    assert.equal(await course.page.isVisible('#course'), false);
    const steps = await course.page.evaluate(() => window.coursePage.steps);
    await course.page.waitForTimeout(300);
    assert.equal(await course.page.evaluate(() => window.coursePage.steps), steps, 'no more steps');
  });
});

describe('the quiz typed through the hidden input', () => {
  it('takes the typographic apostrophe as typed, and marks the answer', async () => {
    // A phone held sideways: touches, a screen of another shape than the stage, twice as dense.
    const { page, context } = await mainScreen({ viewport: { width: 800, height: 400 }, scale: 2, touch: true });
    const pages = 'quizehome/levelqiz/';
    await tapClip(page, 'quizee');
    await waitForClip(page, 'quizehome', (s) => s.frame === 15 && !s.playing);
    for (let i = 0; i < 4; ++i) await tapClip(page, pages + 'nextp');
    await waitForClip(page, 'quizehome/levelqiz', (s) => s.frame === 5);
    await tapClip(page, pages + 'input_txt5');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the on-screen keyboard has its input');
    await page.keyboard.type('didn\u2019t feelx');
    await page.keyboard.press('Backspace');
    assert.equal((await inspect(page, pages + 'input_txt5')).text, 'didn\u2019t feel');
    await tapClip(page, pages + 's5');
    await waitForClip(page, pages + 'ansewer', (s) => s.label === 'w', 2000);
    await context.close();
  });
});

describe('the recorder with the fake microphone', () => {
  it('records and plays back sound that is not silence', async () => {
    const { page, context } = await mainScreen();
    await tapClip(page, 'record');
    await waitForClip(page, 'Recordd/rec_btn', (s) => s.exists && s.visible);
    await page.waitForTimeout(2000);  // the panel's opening run
    await tapClip(page, 'Recordd/rec_btn');
    await page.waitForTimeout(1500);
    await tapClip(page, 'Recordd/rec_btn');
    // An analyser on the page's output hears what the course plays from now on.
    await page.evaluate(() => {
      const { context: ctx, output } = window.coursePage.audio;
      const analyser = ctx.createAnalyser();
      analyser.fftSize = 2048;
      output.connect(analyser);
      const samples = new Float32Array(analyser.fftSize);
      window.loudest = 0;
      setInterval(() => {
        analyser.getFloatTimeDomainData(samples);
        for (const v of samples) window.loudest = Math.max(window.loudest, Math.abs(v));
      }, 20);
    });
    await page.waitForTimeout(300);
    const before = await page.evaluate(() => window.loudest);
    await tapClip(page, 'Recordd/play_btn');
    await page.waitForTimeout(1200);
    const during = await page.evaluate(() => window.loudest);
    assert.ok(before < 0.01, 'silent before playing back: ' + before);
    assert.ok(during > 0.05, 'the recording sounds: ' + during);
    await context.close();
  });
});

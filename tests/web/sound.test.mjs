// The page's sound output in headless Chromium on the real clock: the course's sound through
// each of the output's ways (a ring shared with the audio worklet, buffers posted to it, one
// buffer a tick), the picture shown when its sound is heard, a run's sound starting whole after
// a first step longer than the lead, gaps counted when the main thread stalls, and narration without a gap on a phone-sized page whose CPU is throttled.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser, serve, openCourse, tapClip, waitForClip } from './harness.mjs';

const site = servedBrowser();
// The shared ring needs a cross-origin isolated page: the same site, served with the headers.
let isolated;
before(async () => { isolated = await serve({ isolated: true }); });
after(() => isolated?.close());

const PHONE = { width: 915, height: 412 };

// With `slowFirstStep` ms, the run's first step keeps the page busy that much longer, as the
// first picture of a run does on a slow machine.
async function started(query, { slowFirstStep = 0, server = site.server } = {}) {
  const course = await openCourse(site.browser, server.url, { query, viewport: PHONE });
  if (slowFirstStep) {
    await course.page.evaluate((ms) => {
      const step = window.Module._course_step;
      window.Module._course_step = () => {
        window.Module._course_step = step;
        const going = step();
        const end = performance.now() + ms;
        while (performance.now() < end);
        return going;
      };
    }, slowFirstStep);
  }
  await course.page.mouse.click(10, 10);
  await course.page.waitForFunction(() => window.coursePage.phase === 'running');
  return course;
}

// Samples the course's ticks and the output's counters on every animation frame, right after
// the page's step, for `ms`; returns them all.
function sampleFrames(page, ms) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const samples = [];
    const end = performance.now() + ms;
    requestAnimationFrame(function frame() {
      samples.push({ ...window.courseStats(), ...window.courseAudioStats() });
      if (performance.now() < end) requestAnimationFrame(frame);
      else resolve(samples);
    });
  }), ms);
}

// The picture on screen is never one whose sound is still to come; while the picture changes
// on every tick it is the one being heard (or the one before, the sample coming a little
// after the step).
function assertPictureFollowsSound(samples, { changingEveryTick }) {
  for (const s of samples) {
    assert.ok(s.shownTick <= s.heardTick, `picture of tick ${s.shownTick} shown before its sound (heard: ${s.heardTick})`);
    if (changingEveryTick) assert.ok(s.heardTick - s.shownTick <= 1, `picture of tick ${s.shownTick} left behind its sound (${s.heardTick})`);
  }
}

describe('the sound output', () => {
  // As a static host serves the page, it posts buffers; isolated, it shares the ring.
  for (const [way, query, served] of [['shared', '', () => isolated], ['messages', '', () => site.server], ['buffers', '?sound=buffers', () => site.server]]) {
    it(`plays through ${way}, the picture with its sound, whole after a slow first step, and counts the gap a stall makes`, async () => {
      // Longer than the lead (186 ms): sound that started with the step's first tick would run dry.
      const { page, context, problems } = await started(query, { slowFirstStep: 300, server: served() });
      const { mode, crossOriginIsolated } = await page.evaluate(() => ({ mode: window.courseAudioStats().mode, crossOriginIsolated }));
      assert.equal(mode, way);
      assert.equal(crossOriginIsolated, way === 'shared', 'the page is cross-origin isolated only where the server asks it');
      // The opening animates on every tick for its first four seconds.
      await page.waitForFunction(() => window.courseStats().ticks >= 12);
      const opening = await sampleFrames(page, 2000);
      assertPictureFollowsSound(opening, { changingEveryTick: true });
      const last = opening.at(-1), first = opening[0];
      assert.ok(last.ticks - last.heardTick >= 4, `the lead is some ticks of sound ahead: made ${last.ticks}, heard ${last.heardTick}`);
      const rate = (last.taken - first.taken) / 2;
      assert.ok(rate > 40000 && rate < 48000, 'the output takes 44.1 kHz frames in real time: ' + rate);
      assert.equal(last.underruns, 0);

      // Half a second without a step empties the lead: one gap, many short quanta.
      await page.evaluate(() => { const end = performance.now() + 500; while (performance.now() < end); });
      const after = await sampleFrames(page, 500);
      assert.equal(after.at(-1).underruns, 1);
      assert.ok(after.at(-1).shortQuanta > 10, 'quanta short of sound: ' + after.at(-1).shortQuanta);
      assertPictureFollowsSound(after, { changingEveryTick: false });
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  it('narrates a lesson on a phone-sized page with the CPU throttled 4x without a gap', async () => {
    const { page, context } = await started('');
    await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await tapClip(page, 'l1/lesson1');
    const samples = await sampleFrames(page, 10000);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const first = samples[0], last = samples.at(-1);
    assert.equal(last.underruns, 0, 'gaps in the narration: ' + JSON.stringify(last));
    const ticksPerSecond = (last.ticks - first.ticks) / ((last.taken - first.taken) / 44100);
    assert.ok(Math.abs(ticksPerSecond - 24) < 0.5, 'ticks keep pace with the sound: ' + ticksPerSecond);
    assertPictureFollowsSound(samples, { changingEveryTick: false });
    await context.close();
  });
});

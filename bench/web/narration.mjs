// Lesson 1's narration on the phone's viewport (915 x 412) with the CPU throttled, on the real
// clock: the gaps the listener hears and the longest step of the page's animation frames.
//   node bench/web/narration.mjs [RUNS] [SECONDS] [RATE...]     (after scripts/build-web.sh)
// Defaults: 10 runs of 60 s at 4x and at 6x. Each run is a fresh browser. Prints one line a
// run, then for each rate the runs without a gap and the longest step's min/median/max.
import { serve, launch, openCourse, tapClip, waitForClip } from '../../tests/web/harness.mjs';

const runs = Number(process.argv[2] || 10);
const seconds = Number(process.argv[3] || 60);
const rates = process.argv.length > 4 ? process.argv.slice(4).map(Number) : [4, 6];

const order = (xs) => [...xs].sort((a, b) => a - b);
const spread = (xs) => { const s = order(xs); return `min ${s[0].toFixed(1)}, median ${s[s.length >> 1].toFixed(1)}, max ${s.at(-1).toFixed(1)}`; };

// Times every call of the module's step; the page looks the step up on each animation frame.
function timeSteps() {
  const step = window.Module._course_step;
  window.stepTimes = { longest: 0, overBudget: 0, steps: 0, over: [] };
  window.Module._course_step = () => {
    const t = performance.now();
    const r = step();
    const ms = performance.now() - t;
    const s = window.stepTimes;
    s.steps++;
    if (ms > s.longest) s.longest = ms;
    if (ms > 1000 / 24) {
      s.overBudget++;
      // When, from the lesson's start, and how long: the lesson-start frame, or elsewhere.
      s.over.push(`${ms.toFixed(0)} ms at ${((t - window.lessonChosenAt) / 1000).toFixed(2)} s`);
    }
    return r;
  };
}

async function run(server, rate) {
  const browser = await launch();
  try {
    const { page, context } = await openCourse(browser, server.url, { viewport: { width: 915, height: 412 } });
    await page.mouse.click(10, 10);
    await page.waitForFunction(() => window.coursePage.phase === 'running');
    await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.evaluate(timeSteps);
    const sample = () => page.evaluate(() => ({ ...window.courseStats(), ...window.courseAudioStats(), ...window.stepTimes }));
    const start = await sample();
    await page.evaluate(() => { window.lessonChosenAt = performance.now(); });
    await tapClip(page, 'l1/lesson1');  // the lesson-start frame falls inside the measurement
    await page.waitForTimeout(seconds * 1000);
    const end = await sample();
    return {
      underruns: end.underruns - start.underruns,
      shortQuanta: end.shortQuanta - start.shortQuanta,
      ticksPerSecond: (end.ticks - start.ticks) / ((end.taken - start.taken) / 44100),
      longest: end.longest, overBudget: end.overBudget, over: end.over, mode: end.mode,
    };
  } finally {
    await browser.close();
  }
}

const server = await serve();
try {
  for (const rate of rates) {
    const results = [];
    for (let i = 1; i <= runs; ++i) {
      const r = await run(server, rate);
      results.push(r);
      console.log(`${rate}x run ${i}: ${r.underruns} underruns (${r.shortQuanta} short quanta), ${r.ticksPerSecond.toFixed(2)} ticks a second, ` +
                  `longest step ${r.longest.toFixed(1)} ms, ${r.overBudget} steps over 41.7 ms` +
                  (r.over.length ? ` (${r.over.join(', ')})` : '') + ` (${r.mode})`);
    }
    const clean = results.filter((r) => r.underruns === 0).length;
    console.log(`${rate}x: ${clean} of ${runs} runs of ${seconds} s without a gap; longest step ${spread(results.map((r) => r.longest))} ms`);
  }
} finally {
  server.close();
}

// How quickly the browser version starts, against a page that only creates the same WebGL
// canvas, in one run, with the CPU at full speed and throttled 4x (a mid-range phone):
//   node bench/web/startup.mjs [RUNS] [--tap-at-start]   (after scripts/build-web.sh; default 3 runs)
// For each: the time from navigation to the first frame drawn (the course's start tap made as
// soon as the page takes it, while it loads, as a learner who taps at once; with --tap-at-start,
// as soon as its start screen shows, as one who waits for it), the requests and bytes (as sent,
// compressed) before it, the tab's peak memory then and once the whole course has come (in a
// visit of its own, see bare.mjs), and a second visit with the server gone (the offline copy).
// Figures are medians of the runs; ratios are against the empty page measured in the same run.
import { copyFileSync } from 'node:fs';
import path from 'node:path';
import { root, serve, launch } from '../../tests/web/harness.mjs';
import { memoryOfVisit } from './bare.mjs';

const runs = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) || 3);
const tapAtStart = process.argv.includes('--tap-at-start');
// What the page shows when a learner taps: that it takes the tap, or its start screen.
const tappable = tapAtStart ? "window.coursePage.phase === 'start'" : 'window.coursePage.takesTap';
const site = path.join(root, 'build/web/site');
copyFileSync(path.join(root, 'bench/web/rest-page.html'), path.join(site, 'rest-page.html'));

// Opens `target` in `context` with the CPU slowed `throttle` times; taps the start screen of the
// course. Returns the first frame's time and what was fetched before it.
async function visit(context, url, { course, throttle }) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await page.addInitScript(() => performance.setResourceTimingBufferSize(2000));
  await page.goto(url, { waitUntil: 'commit' });
  if (course) {
    await page.waitForFunction(`window.coursePage && (${tappable} || window.coursePage.error)`,
      null, { timeout: 120000, polling: 10 });
    const error = await page.evaluate(() => window.coursePage.error);
    if (error) throw new Error('the course did not load: ' + error);
    await page.mouse.click(10, 10);
  }
  await page.waitForFunction(() => window.coursePage && window.coursePage.firstFrameAt !== null, null,
    { timeout: 120000, polling: 10 });
  return page.evaluate(() => {
    const at = window.coursePage.firstFrameAt;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .filter((e) => e.startTime < at);
    return { at, requests: entries.length, bytes: entries.reduce((sum, e) => sum + (e.transferSize || 0), 0),
             marks: window.coursePage.marks || {} };
  });
}

// A first visit, then, once the course has fetched all it follows with and its offline copy is
// in place, a second visit with the server gone.
async function measure(target, throttle) {
  const server = await serve();
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 915, height: 412 } });
    const course = target === 'course';
    const url = server.url + (course ? '' : 'rest-page.html?empty');
    const first = await visit(context, url, { course, throttle });
    let offline = null, offlineMarks = null;
    if (course) {
      const [page] = context.pages();
      await page.waitForFunction(() => window.coursePage.allArrivedAt, null, { timeout: 300000, polling: 500 });
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000, polling: 100 });
      await page.close();
      server.close();
      const second = await visit(context, url, { course, throttle });
      offline = second.at;
      offlineMarks = second.marks;
    }
    return { ...first, offline, offlineMarks };
  } finally {
    await browser.close();
    server.close();
  }
}

// The same visit again, for its memory, in a browser the test driver does not watch (bare.mjs).
async function measureMemory(target, throttle) {
  const server = await serve();
  try {
    const course = target === 'course';
    return await memoryOfVisit(server.url + (course ? '' : 'rest-page.html?empty'), { course, throttle, tappable });
  } finally {
    server.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
// min, median and max of the runs' ratios, each against the empty page of the same run.
function range(values) {
  const v = [...values].sort((a, b) => a - b);
  return `${v[0].toFixed(2)} to ${v.at(-1).toFixed(2)} x (median ${median(v).toFixed(2)})`;
}

for (const throttle of [1, 4]) {
  const results = { empty: [], course: [] };
  for (let i = 0; i < runs; ++i)
    for (const target of ['empty', 'course'])
      results[target].push({ ...await measure(target, throttle), ...await measureMemory(target, throttle) });
  const of = (target, key) => median(results[target].map((r) => r[key]));
  const ratios = (key, base = 'at') => results.course.map((r, i) => r[key] / results.empty[i][base]);
  console.log(`CPU ${throttle}x, ${runs} runs, the start tap made ${tapAtStart ? 'at the start screen' : 'at once'} ` +
              '(medians; ratios against the empty page of the same run):');
  console.log(`  first frame: course ${of('course', 'at').toFixed(0)} ms, empty page ${of('empty', 'at').toFixed(0)} ms: ${range(ratios('at'))}`);
  console.log(`  the same, the page alone (bare.mjs): course ${of('course', 'bareAt').toFixed(0)} ms, empty page ` +
              `${of('empty', 'bareAt').toFixed(0)} ms: ${range(ratios('bareAt', 'bareAt'))}`);
  console.log(`  before it: course ${of('course', 'requests')} requests, ${mb(of('course', 'bytes'))}; ` +
              `empty page ${of('empty', 'requests')} requests, ${mb(of('empty', 'bytes'))}`);
  console.log(`  second visit offline: first frame ${of('course', 'offline').toFixed(0)} ms: ${range(ratios('offline'))}`);
  for (const [way, what] of [['tab', "the tab's processes (the page's and its service worker's)"],
                              ['all', 'every renderer process']]) {
    const peakOf = (target, key) => median(results[target].map((r) => r[key][way]));
    const peakRatios = (key) => results.course.map((r, i) => r[key][way] / results.empty[i].peak[way]);
    console.log(`  peak memory of ${what}: empty page ${peakOf('empty', 'peak').toFixed(0)} MB; course at the first ` +
                `frame ${peakOf('course', 'peak').toFixed(0)} MB: ${range(peakRatios('peak'))}; once every file came ` +
                `${peakOf('course', 'peakAll').toFixed(0)} MB: ${range(peakRatios('peakAll'))}`);
  }
  // Where the course's visits spent their time: each stage's end, ms from navigation.
  const stagesOf = (key) => Object.keys(results.course[0][key])
    .map((m) => `${m} ${median(results.course.map((r) => r[key][m]))}`).join(', ');
  console.log('  course page stages (median ms): ' + stagesOf('marks'));
  console.log('  the same, second visit offline: ' + stagesOf('offlineMarks'));
  console.log('  the same, the page alone: ' + stagesOf('bareMarks'));
}

// How quickly the browser version starts, against a page that only creates the same WebGL
// canvas, in one run, with the CPU at full speed and throttled 4x (a mid-range phone):
//   node bench/web/startup.mjs [RUNS]        (after scripts/build-web.sh; default 3 runs each)
// For each: the time from navigation to the first frame drawn (the course's start tap made as
// soon as its start screen shows), the requests and bytes (as sent, compressed) before it, the
// tab's peak memory then and once the whole course has come, and a second visit with the
// server gone (the offline copy). Figures
// are medians of the runs; ratios are against the empty page measured in the same run.
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { root, serve, launch } from '../../tests/web/harness.mjs';

const runs = Number(process.argv[2] || 3);
const site = path.join(root, 'build/web/site');
copyFileSync(path.join(root, 'bench/web/empty-canvas.html'), path.join(site, 'empty-canvas.html'));

// The high-water mark of resident memory of the browser's renderer processes, in MB.
async function tabPeak(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let kb = 0;
  for (const p of processInfo.filter((p) => p.type === 'renderer'))
    kb += Number(/VmHWM:\s+(\d+)/.exec(readFileSync('/proc/' + p.id + '/status', 'utf8'))[1]);
  return kb / 1024;
}

// Opens `target` in `context` with the CPU slowed `throttle` times; taps the start screen of the
// course. Returns the first frame's time and what was fetched before it.
async function visit(context, url, { course, throttle }) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await page.addInitScript(() => performance.setResourceTimingBufferSize(2000));
  await page.goto(url, { waitUntil: 'commit' });
  if (course) {
    await page.waitForFunction(() => window.coursePage && (window.coursePage.phase === 'start' || window.coursePage.error),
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
    return { at, requests: entries.length, bytes: entries.reduce((sum, e) => sum + (e.transferSize || 0), 0) };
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
    const url = server.url + (course ? '' : 'empty-canvas.html');
    const first = await visit(context, url, { course, throttle });
    const peak = await tabPeak(browser);
    let offline = null, peakAll = null;
    if (course) {
      const [page] = context.pages();
      await page.waitForFunction(() => window.coursePage.allArrivedAt, null, { timeout: 300000, polling: 500 });
      peakAll = await tabPeak(browser);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000, polling: 100 });
      await page.close();
      server.close();
      offline = (await visit(context, url, { course, throttle })).at;
    }
    return { ...first, peak, peakAll, offline };
  } finally {
    await browser.close();
    server.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (n) => (n / 1048576).toFixed(2) + ' MB';

for (const throttle of [1, 4]) {
  const results = { empty: [], course: [] };
  for (let i = 0; i < runs; ++i)
    for (const target of ['empty', 'course']) results[target].push(await measure(target, throttle));
  const of = (target, key) => median(results[target].map((r) => r[key]));
  const empty = of('empty', 'at'), course = of('course', 'at'), offline = of('course', 'offline');
  console.log(`CPU ${throttle}x, ${runs} runs, medians:`);
  console.log(`  first frame: course ${course.toFixed(0)} ms, empty page ${empty.toFixed(0)} ms (${(course / empty).toFixed(2)} x)`);
  console.log(`  before it: course ${of('course', 'requests')} requests, ${mb(of('course', 'bytes'))}; ` +
              `empty page ${of('empty', 'requests')} requests, ${mb(of('empty', 'bytes'))}`);
  console.log(`  second visit offline: first frame ${offline.toFixed(0)} ms (${(offline / empty).toFixed(2)} x the empty page)`);
  const emptyPeak = of('empty', 'peak');
  console.log(`  tab peak memory: course ${of('course', 'peak').toFixed(0)} MB at the first frame ` +
              `(${(of('course', 'peak') / emptyPeak).toFixed(2)} x), ${of('course', 'peakAll').toFixed(0)} MB once every file came ` +
              `(${(of('course', 'peakAll') / emptyPeak).toFixed(2)} x); empty page ${emptyPeak.toFixed(0)} MB`);
}

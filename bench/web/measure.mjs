// Measures the browser version against a page doing what the course page does at rest without
// the course (bench/web/rest-page.html: the canvas drawn once, the same sound output fed a
// tick of silence at a time on every animation frame):
//   node bench/web/measure.mjs [SECONDS] [PAIRS]     (after scripts/build-web.sh; 60 s, 5 pairs)
// Prints the module's and the bundle's sizes as served (compressed), then, for PAIRS pairs of
// runs (the rest page and the course, each in a fresh browser, the order swapped every other
// pair): navigation to the first frame, the animation frames run a second and the sound's
// underruns over SECONDS of the rest page, of the course's still main screen and of lesson 1
// narrating, the CPU of the page's own renderer process and of the GPU process over those
// windows, and the peak memory of the same two processes. The summary gives each ratio's
// min, median and max over the pairs.
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { root, serve, launch, openCourse, tapClip, waitForClip } from '../../tests/web/harness.mjs';

const seconds = Number(process.argv[2] || 60);
const pairs = Number(process.argv[3] || 5);
const site = path.join(root, 'build/web/site');
copyFileSync(path.join(root, 'bench/web/rest-page.html'), path.join(site, 'rest-page.html'));

function filesOf(manifest) {
  const files = ['manifest.json'];
  for (const a of manifest.atlases) {
    files.push(a.file);
    for (let l = 1; l < a.levels; ++l) files.push(a.file.replace(/\.png$/, '.' + l + '.png'));
  }
  for (const g of ['fonts', 'sounds']) for (const e of Object.values(manifest[g])) files.push(e.file);
  return files.map((f) => 'course/' + f);
}

async function servedBytes(url, files) {
  let compressed = 0, decoded = 0;
  for (const f of files) {
    const r = await fetch(url + f, { method: 'HEAD', headers: { 'Accept-Encoding': 'gzip' } });
    compressed += Number(r.headers.get('Content-Length'));
    decoded += Number(r.headers.get('X-Decoded-Length'));
  }
  return { compressed, decoded };
}

// The processes that count: the renderer that hosts the page (named by the browser's trace)
// and the GPU process. Other renderers (a spare one the browser keeps ready) are the same with
// or without the course.
async function processesOf(browser, page) {
  await browser.startTracing(page, { categories: ['disabled-by-default-devtools.timeline'] });
  await page.evaluate(() => 0);
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const started = trace.traceEvents.find((e) => e.name === 'TracingStartedInBrowser');
  const main = started.args.data.frames.find((f) => f.isOutermostMainFrame) || started.args.data.frames[0];
  const cdp = await browser.newBrowserCDPSession();
  const gpu = (await cdp.send('SystemInfo.getProcessInfo')).processInfo.find((p) => p.type === 'GPU');
  const pids = [main.processId, ...(gpu ? [gpu.id] : [])];
  return {
    // CPU seconds of the two since they started.
    async cpu() {
      const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
      return processInfo.filter((p) => pids.includes(p.id)).reduce((sum, p) => sum + p.cpuTime, 0);
    },
    // Their peak resident memory, MB.
    peak() {
      let kb = 0;
      for (const pid of pids) kb += Number(/VmHWM:\s+(\d+)/.exec(readFileSync('/proc/' + pid + '/status', 'utf8'))[1]);
      return kb / 1024;
    },
  };
}

// One measured window of `seconds` on the real clock: frames run a second, underruns, CPU
// seconds a minute of the counted processes, and ticks a second where the course runs.
async function window(page, processes) {
  const sample = () => page.evaluate(() => ({
    steps: window.coursePage.steps, at: performance.now(), ...window.courseAudioStats(),
    ticks: window.courseStats ? window.courseStats().ticks : 0,
  }));
  const start = await sample(), cpuStart = await processes.cpu();
  await page.waitForTimeout(seconds * 1000);
  const end = await sample(), cpuEnd = await processes.cpu();
  const elapsed = (end.at - start.at) / 1000;
  return {
    fps: (end.steps - start.steps) / elapsed,
    underruns: end.underruns - start.underruns,
    cpu: (cpuEnd - cpuStart) * 60 / elapsed,
    ticks: (end.ticks - start.ticks) / elapsed,
  };
}

async function restRun(url) {
  const browser = await launch();
  try {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 720 } })).newPage();
    await page.goto(url + 'rest-page.html');
    await page.waitForFunction(() => window.coursePage && window.coursePage.firstFrameAt !== null, null, { timeout: 60000 });
    const firstFrame = await page.evaluate(() => window.coursePage.firstFrameAt);
    const processes = await processesOf(browser, page);
    const rest = await window(page, processes);
    return { firstFrame, rest, peak: processes.peak() };
  } finally {
    await browser.close();
  }
}

async function courseRun(url) {
  const browser = await launch();
  try {
    const { page } = await openCourse(browser, url);
    await page.mouse.click(10, 10);
    await page.waitForFunction(() => window.coursePage.firstFrameAt !== null, null, { timeout: 60000 });
    const firstFrame = await page.evaluate(() => window.coursePage.firstFrameAt);
    const processes = await processesOf(browser, page);
    await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing);
    const still = await window(page, processes);
    await tapClip(page, 'l1/lesson1');
    const narration = await window(page, processes);
    return { firstFrame, still, narration, peak: processes.peak() };
  } finally {
    await browser.close();
  }
}

const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
const f1 = (n) => n.toFixed(1), f2 = (n) => n.toFixed(2);
const describe = (w) => `${f1(w.fps)} frames/s, ${w.underruns} underruns, ${f2(w.cpu)} CPU s/min` + (w.ticks ? `, ${f2(w.ticks)} ticks/s` : '');

const ratios = {};
const note = (name, value) => (ratios[name] ||= []).push(value);
function summary(name, what) {
  const v = [...ratios[name]].sort((a, b) => a - b);
  console.log(`${what}: min ${f2(v[0])}, median ${f2(v[(v.length - 1) >> 1])}, max ${f2(v.at(-1))} (${v.length} pairs)`);
}

const server = await serve();
try {
  const manifest = JSON.parse(readFileSync(path.join(site, 'course/manifest.json'), 'utf8'));
  const module = await servedBytes(server.url, ['course.js', 'course.wasm']);
  const bundle = await servedBytes(server.url, filesOf(manifest));
  console.log(`module as served: ${mb(module.compressed)} (decoded ${mb(module.decoded)})`);
  console.log(`bundle as served: ${mb(bundle.compressed)} (decoded ${mb(bundle.decoded)})`);

  for (let pair = 1; pair <= pairs; ++pair) {
    let rest, course;
    if (pair % 2) {
      course = await courseRun(server.url);
      rest = await restRun(server.url);
    } else {
      rest = await restRun(server.url);
      course = await courseRun(server.url);
    }
    console.log(`pair ${pair}: first frame: course ${course.firstFrame.toFixed(0)} ms (after the tap), rest page ${rest.firstFrame.toFixed(0)} ms`);
    console.log(`pair ${pair}: over ${seconds} s: rest page ${describe(rest.rest)}; course still ${describe(course.still)}; ` +
                `narration ${describe(course.narration)}`);
    console.log(`pair ${pair}: peak memory of the page's renderer and the GPU process: course ${f1(course.peak)} MB, rest page ${f1(rest.peak)} MB`);
    note('start', course.firstFrame / rest.firstFrame);
    note('still', course.still.cpu / rest.rest.cpu);
    note('narration', course.narration.cpu / rest.rest.cpu);
    note('memory', course.peak / rest.peak);
    note('fps-still', course.still.fps / rest.rest.fps);
    note('fps-narration', course.narration.fps / rest.rest.fps);
    note('underruns', course.still.underruns + course.narration.underruns);
  }
  summary('start', 'first frame, course (after the tap) / rest page');
  summary('still', 'CPU of renderer and GPU process, still main screen / rest page');
  summary('narration', 'CPU of renderer and GPU process, narration / rest page');
  summary('fps-still', 'animation frames run, still main screen / rest page');
  summary('fps-narration', 'animation frames run, narration / rest page');
  summary('underruns', 'underruns of the course (still and narration)');
  summary('memory', 'peak memory of renderer and GPU process, course / rest page');
} finally {
  server.close();
}

// Measures the browser version against a page that only creates the same WebGL canvas:
//   node bench/web/measure.mjs [SECONDS]        (after scripts/build-web.sh; default 60)
// Prints the module's and the bundle's sizes as served (compressed), the time from navigation
// to the first drawn frame, the animation frames dropped while a lesson's narration plays, and the tab's peak memory (the renderer process's high-water mark).
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { root, serve, launch, openCourse, tapClip, waitForClip } from '../../tests/web/harness.mjs';

const seconds = Number(process.argv[2] || 60);
const site = path.join(root, 'build/web/site');
copyFileSync(path.join(root, 'bench/web/empty-canvas.html'), path.join(site, 'empty-canvas.html'));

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

// The high-water mark of resident memory of the only renderer process of `browser`.
async function rendererPeak(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const renderers = processInfo.filter((p) => p.type === 'renderer');
  let kb = 0;
  for (const p of renderers) {
    const status = readFileSync('/proc/' + p.id + '/status', 'utf8');
    kb += Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
  }
  return kb / 1024;
}

async function firstFrame(url, query, tap) {
  const browser = await launch();
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 720 } })).newPage();
  await page.goto(url + query);
  if (tap) {
    await page.waitForFunction(() => window.coursePage && window.coursePage.phase === 'start', null, { timeout: 60000 });
    await page.mouse.click(10, 10);
  }
  await page.waitForFunction(() => window.coursePage && window.coursePage.firstFrameAt !== null, null, { timeout: 60000 });
  const { at, ready } = await page.evaluate(() => ({ at: window.coursePage.firstFrameAt, ready: window.coursePage.readyAt }));
  const peak = await rendererPeak(browser);
  await browser.close();
  return { at, ready, peak };
}

const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
const server = await serve();
try {
  const manifest = JSON.parse(readFileSync(path.join(site, 'course/manifest.json'), 'utf8'));
  const module = await servedBytes(server.url, ['course.js', 'course.wasm']);
  const bundle = await servedBytes(server.url, filesOf(manifest));
  console.log(`module as served: ${mb(module.compressed)} (decoded ${mb(module.decoded)})`);
  console.log(`bundle as served: ${mb(bundle.compressed)} (decoded ${mb(bundle.decoded)})`);

  const empty = await firstFrame(server.url, 'empty-canvas.html', false);
  const course = await firstFrame(server.url, '', true);
  console.log(`navigation to first frame: course ${course.at.toFixed(0)} ms (start screen after ${course.ready.toFixed(0)} ms, ` +
              `then the tap), empty canvas ${empty.at.toFixed(0)} ms (${(course.at / empty.at).toFixed(1)} x)`);

  // A lesson's narration for `seconds` on the real clock.
  // The baseline: the empty canvas page's animation frames over the same time.
  const idleBrowser = await launch();
  const idle = await idleBrowser.newPage({ viewport: { width: 1280, height: 720 } });
  await idle.goto(server.url + 'empty-canvas.html');
  const idleAt = () => idle.evaluate(() => ({ steps: window.coursePage.steps, late: window.coursePage.lateFrames }));
  const idleStart = await idleAt();
  await idle.waitForTimeout(seconds * 1000);
  const idleEnd = await idleAt();
  await idleBrowser.close();

  const browser = await launch();
  const { page } = await openCourse(browser, server.url);
  await page.mouse.click(10, 10);
  await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing);
  await tapClip(page, 'l1/lesson1');
  const sample = () => page.evaluate(() => ({ ...window.courseStats(), steps: window.coursePage.steps, late: window.coursePage.lateFrames }));
  const start = await sample();
  await page.waitForTimeout(seconds * 1000);
  const end = await sample();
  const peak = await rendererPeak(browser);
  await browser.close();
  const ticks = end.ticks - start.ticks;
  console.log(`${seconds} s of narration: ${ticks} ticks (${(ticks / seconds).toFixed(2)} a second), ` +
              `${end.drawn - start.drawn} pictures drawn; ${end.steps - start.steps} animation frames run, ` +
              `${end.late - start.late} dropped (the display's frame passed without a step); ` +
              `empty canvas: ${idleEnd.steps - idleStart.steps} run, ${idleEnd.late - idleStart.late} dropped`);
  console.log(`tab peak memory: course ${peak.toFixed(0)} MB (after the narration), first frame ${course.peak.toFixed(0)} MB, ` +
              `empty canvas ${empty.peak.toFixed(0)} MB (${(peak / empty.peak).toFixed(1)} x)`);
} finally {
  server.close();
}

// course-sim's scripts run unchanged through window.courseSim on the page's virtual clock, and
// answer line for line what the desktop's course-sim prints; the page's WebGL screenshot of the
// state they reach matches the desktop renderer's.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { root, serve, launch, openCourse } from './harness.mjs';

const courseSim = path.join(root, 'build/bin/course-sim');
const scripts = [
  ...readdirSync(path.join(root, 'tests/tools/course-sim')).filter((f) => f.endsWith('.script'))
    .map((f) => ({ file: path.join(root, 'tests/tools/course-sim', f), bundle: 'demo' })),
  { file: path.join(root, 'tests/web/scenarios/course.script'), bundle: 'course' },
];

let server, browser, scratch;
before(async () => {
  server = await serve();
  browser = await launch();
  scratch = mkdtempSync(path.join(tmpdir(), 'course-sim-'));
});
after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// What the desktop's course-sim prints for a script, run where its files may land.
function desktop(script) {
  const bundle = path.join(root, 'build', script.bundle);
  try {
    return execFileSync(courseSim, ['--course', bundle, script.file], { cwd: scratch, encoding: 'utf8' });
  } catch (e) {
    return e.stdout;  // a script with errors prints them and exits 1; its lines still count
  }
}

async function inBrowser(script) {
  const course = await openCourse(browser, server.url, { query: '?automation&bundle=' + script.bundle });
  const printed = await course.page.evaluate((text) => window.courseSim(text), readFileSync(script.file, 'utf8'));
  return { ...course, printed };
}

describe('course-sim scripts through window.courseSim', () => {
  for (const script of scripts) {
    it(path.basename(script.file) + ' prints what course-sim prints', async () => {
      const expected = desktop(script);
      const { printed, context } = await inBrowser(script);
      assert.ok(expected.trim().length > 0, 'course-sim printed something');
      assert.deepEqual(printed.split('\n'), expected.split('\n'));
      await context.close();
    });
  }

  it('is not offered outside automation mode', async () => {
    const { page, context } = await openCourse(browser, server.url);
    assert.equal(await page.evaluate(() => typeof window.courseSim), 'undefined');
    await context.close();
  });
});

describe('the page draws what the desktop draws', () => {
  it('matches the desktop screenshot of the main screen within a small tolerance', async () => {
    const script = { file: path.join(root, 'tests/web/scenarios/course.script'), bundle: 'course' };
    desktop(script);
    const native = readFileSync(path.join(scratch, 'screen.png')).toString('base64');
    const { page, context } = await inBrowser(script);
    const compared = await page.evaluate(async (nativePng) => {
      const decode = async (bytes) => {
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = canvas.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const desktopImage = await decode(Uint8Array.from(atob(nativePng), (c) => c.charCodeAt(0)));
      const webImage = await decode(window.Module.FS.readFile('screen.png'));
      if (desktopImage.width !== webImage.width || desktopImage.height !== webImage.height)
        return { size: [webImage.width, webImage.height, desktopImage.width, desktopImage.height] };
      let off = 0, worst = 0;
      for (let i = 0; i < desktopImage.data.length; i += 4) {
        let d = 0;
        for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(desktopImage.data[i + k] - webImage.data[i + k]));
        worst = Math.max(worst, d);
        if (d > 16) ++off;
      }
      return { off: off / (desktopImage.width * desktopImage.height), worst };
    }, native);
    assert.equal(compared.size, undefined, 'same size: ' + compared.size);
    assert.ok(compared.off < 0.005, 'pixels further than 16 of 255 apart: ' + (compared.off * 100).toFixed(3) + '%');
    await context.close();
  });
});

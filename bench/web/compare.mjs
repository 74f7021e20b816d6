// Two builds of the site against each other, for a change's effect on the first frame, which
// varies too much from run to run on a shared machine for two runs of startup.mjs to show it:
//   node bench/web/compare.mjs SITE_A SITE_B [ROUNDS] [THROTTLE]   (default 12 rounds, CPU 4x)
// Each round visits the empty page, then both sites (in turns, which one first), each in a
// browser of its own at 915 x 412 CSS px, tapping the course as soon as the page takes it; it
// prints each course's first frame against that round's empty page, and the medians of those
// ratios and of B's time over A's in the same round.
import { spawn } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import path from 'node:path';
import { launch, root } from '../../tests/web/harness.mjs';

const [siteA, siteB, roundsArg, throttleArg] = process.argv.slice(2);
if (!siteA || !siteB) throw new Error('usage: node bench/web/compare.mjs SITE_A SITE_B [ROUNDS] [THROTTLE]');
const rounds = Number(roundsArg || 12), throttle = Number(throttleArg || 4);

async function serveSite(site) {
  copyFileSync(path.join(root, 'bench/web/rest-page.html'), path.join(site, 'rest-page.html'));
  const server = spawn('python3', [path.join(root, 'scripts/serve-web.py'), '--port', '0', '--site', site],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /http:\/\/localhost:\d+\//.exec(said);
      if (found) resolve(found[0]);
    });
  });
  return { url, close: () => server.kill() };
}

// The first frame's time of one visit; the course is tapped as soon as it takes the tap (a
// build older than that, at its start screen).
async function firstFrame(url, course) {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 915, height: 412 } });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.goto(url + (course ? '' : 'rest-page.html?empty'), { waitUntil: 'commit' });
    if (course) {
      await page.waitForFunction("window.coursePage && (window.coursePage.takesTap || window.coursePage.phase === 'start')",
                                 null, { timeout: 120000, polling: 10 });
      await page.mouse.click(10, 10);
    }
    await page.waitForFunction(() => window.coursePage && window.coursePage.firstFrameAt !== null, null,
                               { timeout: 120000, polling: 10 });
    return await page.evaluate(() => window.coursePage.firstFrameAt);
  } finally {
    await browser.close();
  }
}

const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];
const a = await serveSite(siteA), b = await serveSite(siteB);
try {
  const ratios = { a: [], b: [] }, bOverA = [];
  for (let i = 0; i < rounds; ++i) {
    const empty = await firstFrame(a.url, false);
    const at = {};
    for (const [key, site] of i % 2 ? [['a', a], ['b', b]] : [['b', b], ['a', a]]) at[key] = await firstFrame(site.url, true);
    ratios.a.push(at.a / empty);
    ratios.b.push(at.b / empty);
    bOverA.push(at.b / at.a);
    console.log(`round ${i + 1}: empty page ${empty.toFixed(0)} ms, A ${at.a.toFixed(0)} ms (${(at.a / empty).toFixed(2)} x), ` +
                `B ${at.b.toFixed(0)} ms (${(at.b / empty).toFixed(2)} x)`);
  }
  console.log(`CPU ${throttle}x, ${rounds} rounds: first frame against the empty page, median A ${median(ratios.a).toFixed(2)} x, ` +
              `B ${median(ratios.b).toFixed(2)} x; B's time over A's in the same round, median ${median(bOverA).toFixed(3)}`);
} finally {
  a.close();
  b.close();
}

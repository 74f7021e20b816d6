// What a finger can hit and what an eye can read on a phone and a tablet:
//   node bench/web/touch-areas.mjs               (after scripts/build-web.sh)
// At 915 x 412 and 1024 x 768 CSS px, on the main screen and in each section, every point of the
// canvas (every 2 CSS px) is asked which control a touch there reaches (the fingertip's reach
// included); for each control it prints the largest square of its area, in CSS px, and says
// which fall short of 44 x 44. Then the course's text sizes as shown at that size (the design
// size times the vertical scale), and which fall short of 12 CSS px.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { root, serve, launch, openCourse, tapClip, waitForClip } from '../../tests/web/harness.mjs';

const STEP = 2, REACH = 22, MIN_SIDE = 44, MIN_TEXT = 12;
const screens = [
  ['main screen', null],
  ['quiz', async (page) => { await tapClip(page, 'quizee'); await waitForClip(page, 'quizehome', (s) => s.frame === 15 && !s.playing); }],
];

// The largest square (in grid cells) made only of cells where `grid` holds `value`.
function largestSquare(grid, width, height, value) {
  let best = 0;
  const run = new Array(width * height).fill(0);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = y * width + x;
      if (grid[i] !== value) continue;
      run[i] = x && y ? 1 + Math.min(run[i - 1], run[i - width], run[i - width - 1]) : 1;
      best = Math.max(best, run[i]);
    }
  return best;
}

async function areas(page) {
  return page.evaluate(({ STEP, REACH }) => {
    const box = document.getElementById('course').getBoundingClientRect();
    const width = Math.floor(box.width / STEP), height = Math.floor(box.height / STEP);
    const names = [], grid = new Array(width * height);
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x) {
        const hit = Module.ccall('course_touch_target', 'string', ['number', 'number', 'number', 'number'],
          [(x + 0.5) * STEP / box.width, (y + 0.5) * STEP / box.height, REACH / box.width, REACH / box.height]);
        let at = names.indexOf(hit);
        if (at < 0) at = names.push(hit) - 1;
        grid[y * width + x] = at;
      }
    return { names, grid, width, height };
  }, { STEP, REACH });
}

// Every text of the manifest with the size it is drawn at in design units (placements' own
// scale included, their parents' left out).
function texts(manifest) {
  const found = [];
  for (const [name, symbol] of Object.entries(manifest.symbols)) {
    for (const p of symbol.placements || []) {
      if (!p.text) continue;
      const scale = (p.pose && p.pose.sy) || 1;
      found.push({ where: name, size: (p.text.size || 12) * scale, text: String(p.text.text).slice(0, 30) });
    }
    if (symbol.kind === 'textfield') found.push({ where: name, size: symbol.size || 12, text: '(field)' });
  }
  return found;
}

const manifest = JSON.parse(readFileSync(path.join(root, 'build/web/site/course/manifest.json'), 'utf8'));
const server = await serve();
const browser = await launch();
try {
  for (const viewport of [{ width: 915, height: 412 }, { width: 1024, height: 768 }]) {
    console.log(`${viewport.width} x ${viewport.height} CSS px:`);
    for (const [screen, open] of screens) {
      const { page, context } = await openCourse(browser, server.url, { viewport, touch: true });
      await page.mouse.click(200, 200);
      await page.waitForFunction(() => window.coursePage.phase === 'running');
      await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing, 30000);
      if (open) await open(page);
      const { names, grid, width, height } = await areas(page);
      const rows = names.map((name, i) => ({ name, side: largestSquare(grid, width, height, i) * STEP }))
        .filter((r) => r.name).sort((a, b) => a.side - b.side);
      const short = rows.filter((r) => r.side < MIN_SIDE);
      console.log(`  ${screen}: ${rows.length} controls, ${short.length} below ${MIN_SIDE} x ${MIN_SIDE}` +
                  (short.length ? ': ' + short.map((r) => `${r.name} ${r.side}`).join(', ') : ''));
      await context.close();
    }
    const scale = viewport.height / manifest.height;
    const shown = texts(manifest).map((t) => ({ ...t, css: t.size * scale }));
    const small = shown.filter((t) => t.css < MIN_TEXT);
    const sizes = [...new Set(small.map((t) => t.css.toFixed(1)))].sort((a, b) => a - b);
    console.log(`  text: ${shown.length} texts, ${small.length} below ${MIN_TEXT} CSS px (sizes ${sizes.join(', ') || '-'})`);
  }
} finally {
  await browser.close();
  server.close();
}

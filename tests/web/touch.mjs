// What a finger can hit and what an eye can read, on the page as a phone or a tablet shows it:
// shared by the measurement (bench/web/touch-areas.mjs) and the test (touch.test.mjs).
//
// Hit areas: every point of the canvas (every STEP CSS px, or a coarser step) is asked which control a touch there
// reaches, the fingertip's reach included; a control's area is the largest square of points
// that reach it. Texts: every text of the screen's clips in the layout the page chose, at the
// size it is drawn (its own size times the scales of every placement above it) in CSS px.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { root, openCourse, tapClip, waitForClip } from './harness.mjs';

export const STEP = 2, REACH = 22, MIN_SIDE = 44, MIN_TEXT = 12;
export const viewports = [{ width: 915, height: 412 }, { width: 1024, height: 768 }];

const settled = (clip, timeout = 20000) => (page) => waitForClip(page, clip, (s) => s.exists && !s.playing && s.frame > 1, timeout);
const opened = (control, clip) => async (page) => { await tapClip(page, control); await settled(clip)(page); };

// Each screen: how to open it from the main screen, and the root's children it shows (the
// panels stand over the main screen and take every touch meant for it).
const panels = ['grammar', 'voc', 'quizehome', 'Recordd', 'aboutt'];
export const screens = [
  { name: 'main screen', open: null, clips: null },
  { name: 'quiz', open: opened('quizee', 'quizehome'), clips: ['quizehome'] },
  { name: 'vocabulary', open: opened('vocabulary', 'voc'), clips: ['voc'] },
  { name: 'grammar', open: opened('a1', 'grammar/grammer'), clips: ['grammar'] },
  { name: 'grammar deck', open: async (page) => {
    await opened('a1', 'grammar/grammer')(page);
    await tapClip(page, 'grammar/grammer/movieClip_1');
    await page.waitForTimeout(2500);
  }, clips: ['grammar'] },
  { name: 'recorder', open: opened('record', 'Recordd'), clips: ['Recordd'] },
  { name: 'About', open: opened('about', 'aboutt'), clips: ['aboutt'] },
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

// Every control on the canvas with the side of its largest square, smallest first. The canvas
// is asked a band of rows at a time, each band one short call into the page.
export async function hitAreas(page, step = STEP) {
  const { width, height } = await page.evaluate((STEP) => {
    const box = document.getElementById('course').getBoundingClientRect();
    return { width: Math.floor(box.width / STEP), height: Math.floor(box.height / STEP) };
  }, step);
  const names = [], grid = [];
  for (let top = 0; top < height; top += 32) {
    const band = await page.evaluate(({ STEP, REACH, top, rows, width }) => {
      const box = document.getElementById('course').getBoundingClientRect();
      const hits = [];
      for (let y = top; y < top + rows; ++y)
        for (let x = 0; x < width; ++x)
          hits.push(Module.ccall('course_touch_target', 'string', ['number', 'number', 'number', 'number'],
            [(x + 0.5) * STEP / box.width, (y + 0.5) * STEP / box.height, REACH / box.width, REACH / box.height]));
      return hits;
    }, { STEP: step, REACH, top, rows: Math.min(32, height - top), width });
    for (const hit of band) {
      let at = names.indexOf(hit);
      if (at < 0) at = names.push(hit) - 1;
      grid.push(at);
    }
  }
  return names.map((name, i) => ({ name, side: largestSquare(grid, width, height, i) * step }))
    .filter((r) => r.name).sort((a, b) => a.side - b.side);
}

// The manifest of the layout the page shows.
export function shownManifest(page) {
  return page.evaluate(() => window.coursePage.layout).then((name) => {
    const index = JSON.parse(readFileSync(path.join(root, 'build/web/site/course/index.json'), 'utf8'));
    const layout = (index.layouts || []).find((l) => l.name === name) || { manifest: 'manifest.json' };
    return JSON.parse(readFileSync(path.join(root, 'build/web/site/course', layout.manifest), 'utf8'));
  });
}

// Every text drawn under the root's children `clips` (null: the main screen, every child but
// the panels), each with its size in CSS px at the viewport's height. Invisible ones (an alpha
// of 0, a transparent colour) are left out.
export function shownTexts(manifest, clips, viewport) {
  const css = viewport.height / manifest.height;
  const found = [];
  const transparent = (colour) => typeof colour === 'string' && colour.length === 9 && colour.endsWith('00');
  function visit(name, scale, where, depth) {
    const symbol = manifest.symbols[name];
    if (!symbol || depth > 40) return;
    if (symbol.kind === 'textfield' && !transparent(symbol.color))
      found.push({ where, size: (symbol.size || 12) * scale * css, text: '(field) ' + String(symbol.text || '').slice(0, 24) });
    for (const p of symbol.placements || []) {
      const pose = p.pose || {};
      if (pose.alpha === 0) continue;
      const s = scale * (pose.sy ?? 1);
      if (p.text && !transparent(p.text.color))
        found.push({ where: where + ' ' + name, size: (p.text.size || 12) * s * css, text: String(p.text.text).slice(0, 30) });
      if (p.symbol && (depth > 0 || !clips || clips.includes(p.child)) && (depth > 0 || clips || !panels.includes(p.child)))
        visit(p.symbol, s, depth ? where : p.child, depth + 1);
    }
  }
  visit(manifest.root, 1, '', 0);
  return found;
}

// Opens the course at `viewport` (with the page's `query`) on `screen`, and measures it, its
// hit areas on a grid of `step` CSS px.
export async function measureScreen(browser, url, viewport, screen, { query = '', step = STEP } = {}) {
  const { page, context } = await openCourse(browser, url, { query, viewport, touch: true });
  try {
    await page.mouse.click(200, 200);
    await page.waitForFunction(() => window.coursePage.phase === 'running');
    await waitForClip(page, '/', (s) => s.frame === 203 && !s.playing, 30000);
    if (screen.open) await screen.open(page);
    const areas = await hitAreas(page, step);
    const texts = shownTexts(await shownManifest(page), screen.clips, viewport);
    const layout = await page.evaluate(() => window.coursePage.layout);
    return {
      layout,
      areas,
      smallAreas: areas.filter((r) => r.side < MIN_SIDE),
      texts,
      smallTexts: texts.filter((t) => t.size < MIN_TEXT - 1e-6),
    };
  } finally {
    await context.close();
  }
}

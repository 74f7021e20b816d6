// What a finger can hit and what an eye can read on a phone and a tablet:
//   node bench/web/touch-areas.mjs [LAYOUT]      (after scripts/build-web.sh)
// At 915 x 412 and 1024 x 768 CSS px, on every screen, in the layout the page chooses there:
// for each control the largest square of its hit area in CSS px (the fingertip's reach
// included), and which fall short of 44 x 44; then the texts the screen draws at their shown
// size in CSS px, and which fall short of 12 (tests/web/touch.mjs measures both). LAYOUT (say
// `desktop`) shows that layout at every viewport instead, for a figure to compare with.
import { serve, launch } from '../../tests/web/harness.mjs';
import { screens, viewports, measureScreen, MIN_SIDE, MIN_TEXT } from '../../tests/web/touch.mjs';

const query = process.argv[2] ? '?layout=' + encodeURIComponent(process.argv[2]) : '';
const server = await serve();
const browser = await launch();
try {
  for (const viewport of viewports) {
    console.log(`${viewport.width} x ${viewport.height} CSS px:`);
    for (const screen of screens) {
      const m = await measureScreen(browser, server.url, viewport, screen, { query });
      const sizes = [...new Set(m.smallTexts.map((t) => t.size.toFixed(1)))].sort((a, b) => a - b);
      console.log(`  ${screen.name} (${m.layout} layout): ${m.areas.length} controls, ${m.smallAreas.length} below ${MIN_SIDE} x ${MIN_SIDE}` +
                  (m.smallAreas.length ? ': ' + m.smallAreas.map((r) => `${r.name} ${r.side}`).join(', ') : '') +
                  `; ${m.texts.length} texts, ${m.smallTexts.length} below ${MIN_TEXT} CSS px` + (sizes.length ? ` (sizes ${sizes.join(', ')})` : ''));
    }
  }
} finally {
  await browser.close();
  server.close();
}

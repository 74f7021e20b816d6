// On a phone held sideways (915 x 412 CSS px) and a tablet (1024 x 768), in the layout the page
// chooses there: every control of every screen takes a fingertip (a hit area of at least
// 44 x 44 CSS px) and every text it draws is at least 12 CSS px high.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser } from './harness.mjs';
import { screens, viewports, measureScreen, MIN_SIDE, MIN_TEXT } from './touch.mjs';

const shared = servedBrowser();

for (const viewport of viewports) {
  describe(`at ${viewport.width} x ${viewport.height} CSS px`, () => {
    for (const screen of screens) {
      it(`the ${screen.name}: controls of ${MIN_SIDE} x ${MIN_SIDE} CSS px, texts of ${MIN_TEXT} CSS px`, async () => {
        const m = await measureScreen(shared.browser, shared.server.url, viewport, screen);
        assert.ok(m.areas.length > 0 && m.texts.length > 0, 'the screen shows controls and texts');
        assert.deepEqual(m.smallAreas.map((r) => `${r.name} ${r.side}`), [], 'controls under a fingertip');
        assert.deepEqual(m.smallTexts.map((t) => `${t.where}: "${t.text}" ${t.size.toFixed(1)}`), [], 'texts too small to read');
      });
    }
  });
}

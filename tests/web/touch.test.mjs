// On a phone held sideways (915 x 412 CSS px) and a tablet (1024 x 768), the page shows the
// layout made for it, in which every control of every screen takes a fingertip (a hit area of
// at least 44 x 44 CSS px) and every text it draws is at least 12 CSS px high; a desktop's
// window keeps the desktop's layout.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { servedBrowser, openCourse } from './harness.mjs';
import { screens, viewports, measureScreen, MIN_SIDE, MIN_TEXT } from './touch.mjs';

const shared = servedBrowser();
const layoutAt = (viewport) => (viewport.width / viewport.height > 2 ? 'compact' : 'tablet');

for (const viewport of viewports) {
  describe(`at ${viewport.width} x ${viewport.height} CSS px, the ${layoutAt(viewport)} layout`, () => {
    for (const screen of screens) {
      it(`the ${screen.name}: controls of ${MIN_SIDE} x ${MIN_SIDE} CSS px, texts of ${MIN_TEXT} CSS px`, async () => {
        // A grid of 4 CSS px (the measurement's is 2): a quarter of the points, sides a step coarser.
        const m = await measureScreen(shared.browser, shared.server.url, viewport, screen, { step: 4 });
        assert.equal(m.layout, layoutAt(viewport));
        assert.ok(m.areas.length > 0 && m.texts.length > 0, 'the screen shows controls and texts');
        assert.deepEqual(m.smallAreas.map((r) => `${r.name} ${r.side}`), [], 'controls under a fingertip');
        assert.deepEqual(m.smallTexts.map((t) => `${t.where}: "${t.text}" ${t.size.toFixed(1)}`), [], 'texts too small to read');
      });
    }
  });
}

describe('the layout a page keeps', () => {
  it('is the desktop one in a desktop window, whatever the phone layouts', async () => {
    for (const viewport of [{ width: 1280, height: 720 }, { width: 1920, height: 1080 }]) {
      const { page, context } = await openCourse(shared.browser, shared.server.url, { viewport });
      assert.equal(await page.evaluate(() => window.coursePage.layout), 'desktop', JSON.stringify(viewport));
      assert.deepEqual(await page.evaluate(() => window.coursePage.stage), { width: 1280, height: 720 });
      await context.close();
    }
  });
});

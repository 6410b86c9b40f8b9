// The page on a phone's screen: a full-screen button on the main page (never
// over a level run) that takes the page full screen and then hides itself,
// and a tall phone (390 x 900, 9:20.8) filled with no letterbox bands.
'use strict';

const assert = require('assert');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus, backingPixels, letterbox, LOGICAL } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
const START = { x: 540, y: LOGICAL.height - 150 - 125 };
const BACK = { x: 136, y: 125 };  // the HUD's back button (200 x 150, 36 from the left, 50 from the top)

before(() => h.start());
after(() => h.stop());

test('the full-screen button shows on the main page, not in a run, and goes full screen', TIMEOUT, async () => {
    const { page, errors, context } = await h.open();
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForSelector('#fullscreen', { state: 'visible', timeout: 10000 });
    await new Touch(page).tap(START.x, START.y);
    await waitStatus(page, (s) => s.screen === 'run');
    await page.waitForSelector('#fullscreen', { state: 'hidden', timeout: 10000 });
    // The HUD's back button leaves at once (the back key would ask first).
    await new Touch(page).tap(BACK.x, BACK.y);
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForSelector('#fullscreen', { state: 'visible', timeout: 10000 });
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, undefined,
                               { timeout: 10000 });
    await page.waitForSelector('#fullscreen', { state: 'hidden', timeout: 10000 });
    assert.strictEqual((await page.evaluate(() => window.juicebelt.status())).screen, 'main', 'the tap went to the button');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

test('a tall phone (390 x 900) is filled: the logical screen takes its shape, no bands', TIMEOUT, async () => {
    const context = await h.browser.newContext({ viewport: { width: 390, height: 900 }, deviceScaleFactor: 3,
                                                 hasTouch: true, isMobile: true });
    const { page, errors } = await h.open('', { context });
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForFunction(() => window.juicebelt.timings.mainDrawn !== null);
    await page.waitForTimeout(300);
    assert.deepStrictEqual(await page.evaluate(() => window.juicebelt.logical),
                           { width: 1080, height: Math.round((1080 * 900) / 390) });
    const box = await letterbox(page);
    assert.deepStrictEqual([box.width, box.height], [390 * 2, 900 * 2]);
    const edges = [];
    for (let x = 2; x < box.width; x += 40) edges.push([x, 1], [x, box.height - 2]);
    for (let y = 2; y < box.height; y += 80) edges.push([1, y], [box.width - 2, y]);
    const black = (await backingPixels(page, edges)).filter((p) => p.every((v) => v < 8));
    assert.deepStrictEqual(black, [], 'no band at any edge');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

// The page on a phone's screen: a full-screen button on the main page (never
// over a level run) that takes the page full screen and then hides itself.
'use strict';

const assert = require('assert');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
const START = { x: 540, y: 1920 - 150 - 125 };

before(() => h.start());
after(() => h.stop());

test('the full-screen button shows on the main page, not in a run, and goes full screen', TIMEOUT, async () => {
    const { page, errors, context } = await h.open();
    await waitStatus(page, (s) => s.screen === 'main');
    await page.waitForSelector('#fullscreen', { state: 'visible', timeout: 10000 });
    await new Touch(page).tap(START.x, START.y);
    await waitStatus(page, (s) => s.screen === 'run');
    await page.waitForSelector('#fullscreen', { state: 'hidden', timeout: 10000 });
    await page.keyboard.press('Escape');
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

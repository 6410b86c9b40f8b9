// The page's sound: an AudioWorklet plays the game's mixer after the first
// touch, and after the browser suspends the context (an interruption: a
// call, another app) the next real touch resumes it and the worklet plays on.
'use strict';

const assert = require('assert');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus, LOGICAL } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
const TOUCH_AREA = { x: 540, y: 800 };
const START = { x: 540, y: LOGICAL.height - 150 - 125 };

before(() => h.start());
after(() => h.stop());

async function played(page, more, timeout = 10000) {
    const from = await page.evaluate(() => window.juicebelt.audioPlayed);
    await page.waitForFunction(([f, m]) => window.juicebelt.audioPlayed >= f + m, [from, more],
                               { timeout, polling: 50 });
}

test('the worklet plays the mixer, and a touch after an interruption resumes it', TIMEOUT, async () => {
    const { page, errors, context } = await h.open();
    await waitStatus(page, (s) => s.screen === 'main');
    await new Touch(page).tap(START.x, START.y);
    await waitStatus(page, (s) => s.screen === 'run');
    await page.waitForFunction(() => window.juicebelt.audioPath === 'worklet', undefined, { timeout: 10000 });
    assert.strictEqual(await page.evaluate(() => window.juicebelt.audio), 'running');
    await played(page, 4800);  // a tenth of a second at 48 kHz, queued by the page and played

    await page.evaluate(() => window.juicebelt.audioContext.suspend());
    assert.strictEqual(await page.evaluate(() => window.juicebelt.audio), 'suspended');
    const stalled = await page.evaluate(() => window.juicebelt.audioPlayed);
    await page.waitForTimeout(300);
    assert.ok(await page.evaluate(() => window.juicebelt.audioPlayed) - stalled <= 2048, 'nothing plays while suspended');

    await new Touch(page).tap(TOUCH_AREA.x, TOUCH_AREA.y);
    await page.waitForFunction(() => window.juicebelt.audio === 'running', undefined, { timeout: 10000 });
    await played(page, 4800);
    assert.strictEqual(await page.evaluate(() => window.juicebelt.audioPath), 'worklet');
    assert.deepStrictEqual(errors, []);
    await context.close();
});

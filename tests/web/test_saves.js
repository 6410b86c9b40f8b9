// Saves in the browser that last: one game per origin (a second tab says the
// game is open elsewhere and writes nothing; once the first closes, a reload
// plays with its saves).
'use strict';

const assert = require('assert');
const { test, before, after } = require('node:test');

const { Harness, Touch, waitStatus, status } = require('./harness.js');

const h = new Harness();
const TIMEOUT = { timeout: 120000 };
// "Watch a video: +500" above the main page's start button.
const VIDEO = { x: 540, y: 1403 };

before(() => h.start());
after(() => h.stop());

test('a second tab of the game is refused and writes nothing; after the first closes it plays', TIMEOUT,
     async () => {
    const context = await h.newContext();
    const first = await h.open('', { context });
    await waitStatus(first.page, (s) => s.screen === 'main');
    assert.strictEqual(await first.page.evaluate(() => window.juicebelt.lock), 'held');

    const second = await h.open('', { context });
    await second.page.waitForSelector('#message', { state: 'visible', timeout: 20000 });
    assert.match(await second.page.textContent('#message'), /already open in another tab/);
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.lock), 'refused');
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.ready), false);
    assert.strictEqual((await second.page.evaluate(() => window.juicebelt.status())).frames, 0, 'never started');

    // The first tab earns gold and saves it while the second stays open.
    const before = await status(first.page);
    await new Touch(first.page).tap(VIDEO.x, VIDEO.y);
    const paid = await waitStatus(first.page, (s, gold) => s.gold >= gold + 500 && s.syncRequests > 0, 20000,
                                  before.gold);
    await first.page.waitForTimeout(1000);
    await second.page.waitForTimeout(500);
    assert.deepStrictEqual(first.errors, []);
    assert.deepStrictEqual(second.errors, []);
    await first.page.close();

    await second.page.reload();
    const reloaded = await waitStatus(second.page, (s) => s.screen === 'main');
    assert.strictEqual(reloaded.gold, paid.gold, 'the first tab\'s saves, untouched by the second');
    assert.strictEqual(await second.page.evaluate(() => window.juicebelt.lock), 'held');
    await context.close();
});
